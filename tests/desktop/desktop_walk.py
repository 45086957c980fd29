"""The desktop walk: the real program on an X display with a window manager, in the lab, used
as a person uses it. Every window is opened from the main window with a click, typed into,
its buttons clicked, its boxes answered, and closed; after each step the walk checks what a
person would see (the window in front and active, a box over the window that raised it, the
typed characters in the field, the lists, the upgrade's bar and Start) and what the
switches and files say happened.
    desktop_walk.py FENWICK CFG_FOLDER WORK_FOLDER
Runs inside the lab (FENWICK_LAB_* variables), on DISPLAY, within a D-Bus session."""

import os
import subprocess
import sys
import time

from desktop import (STATE_ENABLED, STATE_FOCUSED, STATE_SHOWING, Program, WalkFailure,
                     active_window, check, click, close_box, key, owner_of, stacking, step,
                     type_text, wait_for, window_geometry, window_name)

FENWICK, CFG, WORK = sys.argv[1:4]
SWITCH_TOOL = os.environ["FENWICK_LAB_SWITCH_TOOL"]
CONTROL = os.environ["FENWICK_LAB_CONTROL"]
SWITCHES = os.environ["FENWICK_LAB_SWITCHES"].split()
FIRST = SWITCHES[0]
REMOTE = "10.77.1.200"  # no switch there, so the Discovery List does not hold it
PASSWORD = "admin"  # every generated switch's


def switch(*words):
    return subprocess.run([SWITCH_TOOL, "--control", CONTROL, *words], check=True,
                          capture_output=True, text=True).stdout


def switch_setting(ip, key_name):
    block = switch("list").split(f"ip = {ip}\n", 1)[1].split("[switch]", 1)[0]
    for line in block.splitlines():
        name, _, value = line.partition(" = ")
        if name.strip() == key_name:
            return value.strip()
    return None


def describe(window):
    if window == 0:
        return "no window"
    try:
        return f"{window_name(window)!r} {window_geometry(window)}"
    except subprocess.CalledProcessError:
        return f"window {window:#x}, gone"


def front(window, owner=None):
    """Checks that `window` (an accessible top-level window) is the active X window and on top
    of every other; with `owner`, that it belongs to that X window. Returns its X id."""
    title = window.name() or "Fenwick"  # Qt names an untitled window after the program
    _, _, width, height = window.extents()

    seen = []

    def is_active():
        active = active_window()
        if active == 0:
            return 0
        _, _, w, h = window_geometry(active)
        seen[:] = [window_name(active), w, h]
        return active if seen == [title, width, height] else 0

    x_id = wait_for(lambda: f"{title!r} ({width}x{height}) to be the active window, not {seen}",
                    is_active, limit=5)
    top = stacking()[-1]
    check(top == x_id, f"{title!r} is active but {window_name(top)!r} is in front of it")
    if owner is not None:
        check(owner_of(x_id) == owner,
              f"{title!r} does not belong to {window_name(owner)!r} but to "
              f"{describe(owner_of(x_id))}")
    return x_id


def focused(window, name):
    wait_for(f"the focus on {name!r} in {window.name()!r}",
             lambda: window.find(name, ("text", "password text", "push button")).has_state(
                 STATE_FOCUSED), limit=3)


def type_into(window, name, text, password=False):
    """Clicks into the field `name`, types `text` over what it held, and checks that the field
    shows it; a `password` field's text reads empty whatever was typed, so there the check is
    that it holds as many characters as were typed."""
    field = window.get(name, ("text", "password text"))
    field.click()
    key("ctrl+a")
    type_text(text)
    if password:
        wait_for(lambda: f"{name!r} to hold {len(text)} characters, not "
                         f"{field.character_count()}",
                 lambda: field.character_count() == len(text), limit=3)
    else:
        wait_for(lambda: f"{name!r} to show {text!r}, not {field.text()!r}",
                 lambda: field.text() == text, limit=3)


def type_address(window, name, address):
    """Types an address into an address control: its first octet field, then dots."""
    first = window.get(f"{name} octet 1", ("text",))
    first.click()
    key("ctrl+a")
    type_text(address)
    octets = address.split(".")
    wait_for(f"{name!r} to show {address}",
             lambda: [window.find(f"{name} octet {i}", ("text",)).text()
                      for i in range(1, 5)] == octets,
             limit=3)


def answer_box(program, caption, text, owner, by_click=False, limit=10):
    """The box `caption` saying `text` stands over `owner` (an X id), active; Enter or a click
    on its button answers it, and the focus returns to the owner."""
    box = program.window(caption, containing=text, limit=limit)
    front(box, owner=owner)
    if by_click:
        box.get("OK", "push button").click()
    else:
        key("Return")
    program.gone(caption)
    wait_for(f"{window_name(owner)!r} to be active again", lambda: active_window() == owner,
             limit=3)


def shown(control, showing=True):
    """Waits until `control` (a menu entry, say) is shown on the screen, or no longer is."""
    wait_for(f"{control!r} to be {'shown' if showing else 'hidden'}",
             lambda: control.has_state(STATE_SHOWING) == showing, limit=3)
    return control


def close_with_box(program, window, x_id):
    title = window.name()
    click(*close_box(x_id))
    wait_for(f"{title!r} to close by its close box",
             lambda: all(w != window for w in program.windows()))


def fnv1a64(data):
    digest = 0xcbf29ce484222325
    for byte in data:
        digest = (digest ^ byte) * 0x100000001b3 % (1 << 64)
    return f"{digest:016x}"


def row(view, text):
    """The cell of `view` that shows `text`, once it is there."""
    return wait_for(f"a row with {text} in {view.name()!r}", lambda: view.find(text), limit=8)


def walk():
    log = open(os.path.join(WORK, "fenwick.log"), "w")
    env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    process = subprocess.Popen([FENWICK, "--config-dir", CFG], env=env, stdout=log,
                               stderr=subprocess.STDOUT)
    try:
        program = Program("Fenwick")
        try:
            walk_windows(program)
        except WalkFailure:
            for window in program.windows():
                labels = [c.name() for c in window.children() if c.role() == "label"]
                print(f"   shown: {window!r} {labels}", file=sys.stderr, flush=True)
            raise
        step("Exit ends the program")
        status = process.wait(timeout=10)
        check(status == 0, f"the program ended with {status}")
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()


def walk_windows(program):
    step("the main window opens in front and active")
    main = program.window("Fenwick", containing="Discovery")
    main_id = front(main)
    x, y, w, h = main.extents()
    check(x >= 0 and y >= 0 and x + w <= 1280 and y + h <= 1024, "the main window is off screen")

    step("Discovery fills the Discovery List; a row goes to the Monitor List")
    main.get("Discovery", "push button").click()
    discovery = main.get("Discovery List", "tree")
    monitor = main.get("Monitor List", "tree")
    row(discovery, FIRST).click()
    main.get("Add to monitor list", "push button").click()
    row(monitor, FIRST).click()

    step("Alt opens the File menu by its mnemonic; Escape closes it")
    key("alt+f")
    shown(main.get("Monitor save", "menu item"))
    key("Escape")
    shown(main.get("Monitor save", "menu item"), False)

    step("Configuration setting: a failed check's box stands over the dialog")
    main.get("Configuration setting", "push button").click()
    dialog = program.window("Configuration setting", containing="System name")
    dialog_id = front(dialog, owner=main_id)
    focused(dialog, "IP Address octet 1")
    type_into(dialog, "System name", "desk-walk")
    dialog.get("Set", "push button").click()
    answer_box(program, "Error", "Password lengths between 1-20", dialog_id)
    type_into(dialog, "Password", PASSWORD, password=True)
    dialog.get("Set", "push button").click()
    program.gone("Configuration setting")
    answer_box(program, "Information", "Set Successful", main_id, by_click=True)
    wait_for("the switch to take the new system name",
             lambda: switch_setting(FIRST, "name") == "desk-walk")

    step("Password change: a mismatch's box stands over the dialog; the close box closes it")
    row(monitor, FIRST).click()
    main.get("Password change", "push button").click()
    dialog = program.window("", containing="Original password")
    dialog_id = front(dialog, owner=main_id)
    focused(dialog, "Original password")
    type_into(dialog, "Original password", PASSWORD, password=True)
    type_into(dialog, "New password", "secret", password=True)
    type_into(dialog, "Confirm password", "secreT", password=True)
    dialog.get("Set", "push button").click()
    answer_box(program, "Error", "Confirm password fail", dialog_id, by_click=True)
    close_with_box(program, dialog, dialog_id)
    check(switch_setting(FIRST, "password") == PASSWORD, "the closed dialog changed the password")

    step("Remote IP: the close box adds nothing; Apply adds the address")
    main.get("Add item", "push button").click()
    dialog = program.window("Remote IP", containing="Apply")
    dialog_id = front(dialog, owner=main_id)
    focused(dialog, "IP Address octet 1")
    type_address(dialog, "IP Address", REMOTE)
    close_with_box(program, dialog, dialog_id)
    check(monitor.find(REMOTE) is None, "the closed Remote IP window added a device")
    main.get("Add item", "push button").click()
    dialog = program.window("Remote IP", containing="Apply")
    front(dialog, owner=main_id)
    type_address(dialog, "IP Address", REMOTE)
    dialog.get("Apply", "push button").click()
    program.gone("Remote IP")
    row(monitor, REMOTE)

    step("Trap information: a trap is listed, clicked, cleared; the close box closes it")
    switch("trap", FIRST, "walk-trap")
    time.sleep(1)
    main.get("View trap", "push button").click()
    dialog = program.window("Trap information", containing="Clear all")
    dialog_id = front(dialog, owner=main_id)
    traps = dialog.get("Trap list", "tree")
    row(traps, "walk-trap").click()
    dialog.get("Clear all", "push button").click()
    wait_for("the trap list to empty", lambda: traps.find("walk-trap") is None, limit=3)
    close_with_box(program, dialog, dialog_id)

    step("Firmware upgrade: typed characters appear; Cancel closes it")
    image = os.path.join(WORK, "walk.hex")
    with open(image, "wb") as out:
        out.write(bytes(range(256)) * 200)
    row(monitor, FIRST).click()
    main.get("Firmware upgrade", "push button").click()
    upgrade = program.window("Firmware Upgrade", containing="Start")
    front(upgrade)
    focused(upgrade, "Cancel")
    type_into(upgrade, "Password", "typed", password=True)
    upgrade.get("Cancel", "push button").click()
    program.gone("Firmware Upgrade")

    step("Firmware upgrade: Start waits, fails on a wrong password, and is enabled again")
    row(monitor, FIRST).click()
    main.get("Firmware upgrade", "push button").click()
    upgrade = program.window("Firmware Upgrade", containing="Start")
    upgrade_id = front(upgrade)
    type_into(upgrade, "Firmware Path", image + ".missing")
    type_into(upgrade, "Password", "wrong", password=True)
    start = upgrade.get("Start", "push button")
    start.click()
    answer_box(program, "Error", "Firmware file not found", upgrade_id)
    type_into(upgrade, "Firmware Path", image)
    start.click()
    wait_for("Start to be disabled during the trigger wait",
             lambda: not start.has_state(STATE_ENABLED), limit=2)
    # The switch refuses the trigger; the main window tells why.
    answer_box(program, "Error", "Device return : password error", main_id)
    state = upgrade.get("Upgrade State", ("text",))
    wait_for(lambda: f"'Trigger fail' in the Upgrade State, not {state.text()!r}",
             lambda: state.text() == "Trigger fail", limit=5)
    wait_for("Start to be enabled again", lambda: start.has_state(STATE_ENABLED), limit=2)

    step("Firmware upgrade: the bar moves on while Start is disabled; the result is confirmed")
    # A few lost packets slow the transfer enough to watch it; the seed makes them the same
    # packets on every run.
    switch("loss", FIRST, "2", "7")
    type_into(upgrade, "Password", PASSWORD, password=True)
    start.click()
    bar = upgrade.get("Upgrade progress")
    seen = []

    def midway():
        value, maximum = bar.value()
        seen[:] = [value, maximum, bar.description()]
        return 0 < value < maximum and not start.has_state(STATE_ENABLED)
    wait_for(lambda: f"the bar to move on during the transfer, with Start disabled: {seen}",
             midway, limit=20)
    wait_for("the transfer to end and its window to close",
             lambda: all(w.name() != "Firmware Upgrade" for w in program.windows()), limit=60)
    # The switch restarts, and is looked for 17 s after the last block.
    answer_box(program, "information", "Upgrade successful", main_id, limit=30)
    check(f"image {os.path.getsize(image)} bytes" in switch("image", FIRST),
          "the switch did not receive the whole image")

    step("About opens from the Help menu; Enter closes it")
    main.get("Help", "menu item").click()
    shown(main.get("About", "menu item")).click()
    about = program.window("About", containing="OK")
    front(about, owner=main_id)
    key("Return")
    program.gone("About")

    step("Export lists: the save dialog opens over the main window and writes the file")
    main.get("File", "menu item").click()
    shown(main.get("Export lists...", "menu item")).click()
    save = program.window("Save As")
    front(save, owner=main_id)
    exported = os.path.join(WORK, "walk-export.csv")
    type_text(exported)
    key("Return")
    program.gone("Save As")
    wait_for("the exported file", lambda: os.path.exists(exported), limit=3)
    with open(exported, encoding="latin-1") as text:
        check(FIRST in text.read(), "the exported lists lack the monitored device")

    step("Upgrade many switches: three switches checked and upgraded at once")
    many = os.path.join(WORK, "walk-many.hex")
    with open(many, "wb") as out:
        out.write(bytes(range(255, -1, -1)) * 120)
    main.get("Option", "menu item").click()
    shown(main.get("Upgrade many switches...", "menu item")).click()
    fleet = program.window("Upgrade many switches", containing="Start")
    front(fleet)
    devices = fleet.get("Devices")
    for ip in SWITCHES:
        row(devices, ip).click()
        key("space")
    type_into(fleet, "Firmware path", many)
    type_into(fleet, "Password", PASSWORD, password=True)
    start = fleet.get("Start", "push button")
    start.click()
    wait_for("Start to be disabled while the rollout runs",
             lambda: not start.has_state(STATE_ENABLED), limit=5)

    def results():
        return [cell.name() for cell in devices.children()].count("Upgrade successful")
    # Each switch restarts, and is looked for, after its last block.
    wait_for(lambda: f"three rows to say 'Upgrade successful', not {results()}",
             lambda: results() == len(SWITCHES), limit=90)
    wait_for("Start to be enabled again", lambda: start.has_state(STATE_ENABLED), limit=5)
    with open(many, "rb") as data:
        expected = f"image {os.path.getsize(many)} bytes fnv1a-64 {fnv1a64(data.read())}"
    for ip in SWITCHES:
        check(expected in switch("image", ip), f"the switch {ip} did not store the image")
    fleet.get("Close", "push button").click()
    program.gone("Upgrade many switches")

    step("a blocked main window cannot be brought over its dialog")
    main.get("View trap", "push button").click()
    dialog = program.window("Trap information", containing="Clear all")
    dialog_id = front(dialog, owner=main_id)
    main.get("Discovery", "push button").click()
    time.sleep(0.5)
    check(stacking()[-1] == dialog_id, "a click on the main window put it over its dialog")
    dialog.get("OK", "push button").click()
    program.gone("Trap information")

    main.get("Exit", "push button").click()


if __name__ == "__main__":
    try:
        walk()
    except WalkFailure as failure:
        print(f"FAILED: {failure}", file=sys.stderr, flush=True)
        sys.exit(1)
    print("the desktop walk passed", flush=True)
