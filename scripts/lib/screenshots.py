"""The pictures of the README: the real program on an X display with a window manager, in the
lab, driven with real X input as the desktop walk drives it; each window is taken as it stands
on the screen (ImageMagick's import).
    screenshots.py FENWICK CFG_FOLDER OUTPUT_FOLDER
Runs inside the lab (FENWICK_LAB_* variables), on DISPLAY, within a D-Bus session."""

import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                "tests", "desktop"))
from desktop import (STATE_ENABLED, Program, WalkFailure, active_window, click,  # noqa: E402
                     close_box, frame_extents, key, type_text, wait_for, window_geometry,
                     window_name)

FENWICK, CFG, OUT = sys.argv[1:4]
SWITCH_TOOL = os.environ["FENWICK_LAB_SWITCH_TOOL"]
CONTROL = os.environ["FENWICK_LAB_CONTROL"]
SWITCHES = os.environ["FENWICK_LAB_SWITCHES"].split()
MONITORED = SWITCHES[:4]
PASSWORD = "admin"  # every generated switch's
TRAPS = [(SWITCHES[1], "Port 3 link up"), (SWITCHES[2], "Port 7 link down"),
         (SWITCHES[1], "Port 3 link down"), (SWITCHES[3], "Cold start")]


def switch(*words):
    subprocess.run([SWITCH_TOOL, "--control", CONTROL, *words], check=True,
                   capture_output=True)


def take(title, name):
    """Saves the active window with its frame, once it is the one titled `title`, as
    OUT/name.png."""
    window = wait_for(f"{title!r} to be the active window",
                      lambda: (lambda w: w if w and window_name(w) == title else 0)(
                          active_window()), limit=5)
    time.sleep(0.5)  # the last paint
    x, y, width, height = window_geometry(window)
    left, right, top, bottom = frame_extents(window)
    frame = f"{width + left + right}x{height + top + bottom}+{x - left}+{y - top}"
    subprocess.run(["import", "-window", "root", "-crop", frame, "+repage",
                    os.path.join(OUT, f"{name}.png")], check=True)
    print(f"-- {name}.png", flush=True)
    return window


def row(view, text):
    return wait_for(f"{text} in {view.name()!r}", lambda: view.find(text), limit=8)


def pictures(program):
    main = program.window("Fenwick", containing="Discovery")
    main.get("Discovery", "push button").click()
    discovery = main.get("Discovery List", "tree")
    monitor = main.get("Monitor List", "tree")
    row(discovery, SWITCHES[-1])
    time.sleep(1)  # the stragglers
    for ip in MONITORED:
        row(discovery, ip).click()
        main.get("Add to monitor list", "push button").click()
        row(monitor, ip)
    time.sleep(3)  # the first liveness answers
    row(monitor, MONITORED[0]).click()
    take("Fenwick", "main-window")

    row(monitor, MONITORED[0]).click()
    main.get("Configuration setting", "push button").click()
    window = take("Configuration setting", "configuration")
    click(*close_box(window))
    program.gone("Configuration setting")

    for ip, text in TRAPS:
        switch("trap", ip, text)
        time.sleep(1.1)  # a second apart, as traps come
    main.get("View trap", "push button").click()
    traps = program.window("Trap information", containing="Clear all")
    row(traps.get("Trap list", "tree"), TRAPS[-1][1])
    window = take("Trap information", "traps")
    click(*close_box(window))
    program.gone("Trap information")

    # Deep enough that the path's end, which the field shows, is the same on every run.
    folder = os.path.join(OUT, "firmware", "lab-switch", "releases")
    os.makedirs(folder)
    image = os.path.join(folder, "lab-switch-2.002.hex")
    with open(image, "wb") as out:
        out.write(bytes(range(256)) * 400)
    # Lost packets slow the transfer enough to catch it midway.
    switch("loss", MONITORED[0], "2", "7")
    row(monitor, MONITORED[0]).click()
    main.get("Firmware upgrade", "push button").click()
    upgrade = program.window("Firmware Upgrade", containing="Start")
    for name, text in (("Firmware Path", image), ("Password", PASSWORD)):
        upgrade.get(name, ("text", "password text")).click()
        key("ctrl+a")
        type_text(text)
    start = upgrade.get("Start", "push button")
    start.click()
    bar = upgrade.get("Upgrade progress")

    def midway():
        value, maximum = bar.value()
        return 0.3 < value / maximum < 0.8 and not start.has_state(STATE_ENABLED)
    wait_for("the upgrade's bar midway", midway, limit=30)
    take("Firmware Upgrade", "upgrade")
    shutil.rmtree(os.path.join(OUT, "firmware"))


def main():
    log = open(os.path.join(OUT, "fenwick.log"), "w")
    env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    process = subprocess.Popen([FENWICK, "--config-dir", CFG], env=env, stdout=log,
                               stderr=subprocess.STDOUT)
    try:
        pictures(Program("Fenwick"))
    finally:
        process.kill()
        process.wait()


if __name__ == "__main__":
    try:
        main()
    except WalkFailure as failure:
        print(f"FAILED: {failure}", file=sys.stderr, flush=True)
        sys.exit(1)
