"""The Wayland walk: the real program on Qt's Wayland platform under a headless sway, in the
lab, driven by a virtual keyboard (wtype; a headless compositor has no pointer). What a person
would see is read from the compositor's tree (which windows it maps, which has the focus, where
they stand) and from the program's accessibility tree (the controls and the list rows).
    wayland_walk.py FENWICK CFG_FOLDER RUNTIME_FOLDER
Runs as an ordinary user inside the lab (FENWICK_LAB_SWITCHES), within a D-Bus session."""

import glob
import json
import os
import subprocess
import sys
import time

from desktop import STATE_FOCUSED, Program, WalkFailure, check, run, step, wait_for

FENWICK, CFG, RUNTIME = sys.argv[1:4]
FIRST = os.environ["FENWICK_LAB_SWITCHES"].split()[0]
# A window's request to be activated is honoured, as desktops do for a valid token; sway's
# default only marks the window urgent.
SWAY_CONFIG = """output HEADLESS-1 resolution 1280x1024
xwayland disable
focus_on_window_activation focus
"""


class SwayCannotRun(Exception):
    """sway ended at its start: this machine cannot run it (its log says why)."""


def sway(*command):
    return run("swaymsg", *command)


def views():
    """The windows the compositor maps: their nodes in its tree."""
    found = []

    def walk(node):
        if node.get("pid") is not None and node.get("visible"):
            found.append(node)
        for child in node.get("nodes", []) + node.get("floating_nodes", []):
            walk(child)
    walk(json.loads(sway("-t", "get_tree")))
    return found


def titles():
    return [node["name"] for node in views()]


def view(title):
    return wait_for(f"the compositor to map {title!r}",
                    lambda: next((v for v in views() if v["name"] == title), None), limit=10)


def focused_view():
    return next((v["name"] for v in views() if v["focused"]), None)


def wait_focused(title):
    seen = []

    def has_focus():
        seen[:] = [focused_view()]
        return seen[0] == title
    wait_for(lambda: f"{title!r} to have the focus, not {seen[0]!r}", has_focus, limit=5)


def key(name):
    run("wtype", "-k", name)


def focus(window, name, role):
    """Moves the keyboard focus with Tab to the control `name` of `window`."""
    control = window.get(name, role)
    for _ in range(40):
        if control.has_state(STATE_FOCUSED):
            return control
        key("Tab")
        time.sleep(0.05)
    raise WalkFailure(f"Tab does not reach {name!r}")


def press(window, name):
    focus(window, name, "push button")
    key("space")


def choose(window, list_name, text):
    """Selects the first row of the list, which shows `text`."""
    rows = window.get(list_name, "tree")
    wait_for(f"{text} in the {list_name}", lambda: rows.find(text), limit=8)
    focus(window, list_name, "tree")
    key("space")


def close(title):
    """Closes the window as its close box does: the compositor asks the program to close it."""
    sway(f"[con_id={view(title)['id']}]", "kill")
    wait_for(f"{title!r} to close", lambda: title not in titles(), limit=5)


def start_sway():
    with open(os.path.join(RUNTIME, "sway.conf"), "w") as out:
        out.write(SWAY_CONFIG)
    env = dict(os.environ, WLR_BACKENDS="headless", WLR_LIBINPUT_NO_DEVICES="1",
               WLR_RENDERER="pixman")
    log = open(os.path.join(RUNTIME, "sway.log"), "w")
    process = subprocess.Popen(["sway", "-c", os.path.join(RUNTIME, "sway.conf")], env=env,
                               stdout=log, stderr=subprocess.STDOUT)

    def started():
        if process.poll() is not None:
            raise SwayCannotRun()
        return glob.glob(os.path.join(RUNTIME, "sway-ipc.*.sock"))
    socket = wait_for("sway's command socket", started, limit=10)
    os.environ["SWAYSOCK"] = socket[0]
    display = wait_for("sway's Wayland display",
                       lambda: [p for p in glob.glob(os.path.join(RUNTIME, "wayland-*"))
                                if not p.endswith(".lock")], limit=10)
    os.environ["WAYLAND_DISPLAY"] = os.path.basename(display[0])
    return process


def walk():
    compositor = start_sway()
    # A virtual keyboard held for the whole walk (wtype reading what it types from a pipe that
    # stays open): the program binds the seat's keyboard once, at its start. A keyboard that
    # came and went with each key could lose the key to the program still binding it.
    keyboard = subprocess.Popen(["wtype", "-"], stdin=subprocess.PIPE)
    log = open(os.path.join(RUNTIME, "fenwick.log"), "w")
    env = dict(os.environ, QT_QPA_PLATFORM="wayland", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    process = subprocess.Popen([FENWICK, "--config-dir", CFG], env=env, stdout=log,
                               stderr=subprocess.STDOUT)
    try:
        try:
            walk_windows(Program("Fenwick"))
        except WalkFailure:
            print(f"   mapped: {titles()}", file=sys.stderr, flush=True)
            raise
        step("Exit ends the program")
        status = process.wait(timeout=10)
        check(status == 0, f"the program ended with {status}")
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
        keyboard.stdin.close()
        keyboard.wait()
        compositor.terminate()
        compositor.wait()


def walk_windows(program):
    step("the main window is mapped on the output, with the focus")
    node = view("Fenwick")
    check(node["app_id"] == "fenwick", f"the main window's app id is {node['app_id']!r}")
    wait_focused("Fenwick")
    main = program.window("Fenwick", containing="Discovery")

    step("Discovery fills the Discovery List; a row goes to the Monitor List")
    press(main, "Discovery")
    choose(main, "Discovery List", FIRST)
    press(main, "Add to monitor list")
    choose(main, "Monitor List", FIRST)

    step("Configuration setting opens over the main window; its close request closes it")
    press(main, "Configuration setting")
    dialog = view("Configuration setting")
    wait_focused("Configuration setting")
    check(dialog["type"] == "floating_con", "the dialog is tiled beside the main window")
    outer, inner = view("Fenwick")["rect"], dialog["rect"]
    check(outer["x"] <= inner["x"] and inner["x"] + inner["width"] <= outer["x"] + outer["width"]
          and outer["y"] <= inner["y"]
          and inner["y"] + inner["height"] <= outer["y"] + outer["height"],
          f"the dialog {inner} does not stand over the main window {outer}")
    close("Configuration setting")
    wait_focused("Fenwick")

    step("Firmware upgrade, pressed again, brings its open window back to the focus")
    press(main, "Firmware upgrade")
    wait_focused("Firmware Upgrade")
    sway(f"[con_id={view('Fenwick')['id']}]", "focus")
    wait_focused("Fenwick")
    press(main, "Firmware upgrade")
    wait_focused("Firmware Upgrade")
    check(titles().count("Firmware Upgrade") == 1,
          "a second upgrade window opened")
    close("Firmware Upgrade")

    press(main, "Exit")


if __name__ == "__main__":
    try:
        walk()
    except WalkFailure as failure:
        print(f"FAILED: {failure}", file=sys.stderr, flush=True)
        sys.exit(1)
    except SwayCannotRun:
        sys.exit(77)
    print("the Wayland walk passed", flush=True)
