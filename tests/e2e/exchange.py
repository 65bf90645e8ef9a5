#!/usr/bin/python3
"""Drives a whole exchange in the installed Tinselpick with real keyboard and mouse events (xdotool) and reads
what the windows show through the accessibility bus, as a screen reader would.

Run it through tests/e2e/run.sh, which provides the display, the window manager, the session bus and a throwaway
home folder. Arguments: the installed executable and a scratch folder for the results file.
"""

import os
import re
import subprocess
import sys
import time

import pyatspi

NAMES = ["Ann", "Bob", "Cid", "Dee", "Eve", "Fay"]
EXIT_QUESTION = "You have results which have not been saved or printed. Exit anyway?"

# The main window's keyboard order, as accessible names.
TAB_ORDER = ["Giver pool", "Recipient pool", "Add Names", "Pick", "Auto Pick All",
             "Clear All and Start New Session", "Results", "Save to File", "Print"]
# Roles a user operates; every one of them must tell a screen reader what it is.
NAMED_ROLES = {pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_LIST, pyatspi.ROLE_TREE, pyatspi.ROLE_TREE_TABLE,
               pyatspi.ROLE_TABLE, pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY,
               pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_RADIO_BUTTON, pyatspi.ROLE_COMBO_BOX}

failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)
    return condition


def wait_for(probe, what, timeout=60.0):
    deadline = time.monotonic() + timeout
    while True:
        try:
            value = probe()
        except Exception:  # the tree changes under us while windows open and close
            value = None
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(0.1)


def shot(name, settle=0.0):
    """With TINSELPICK_E2E_SHOTS set to a folder, keeps a screenshot of the display there, for a person to look at;
    `settle` gives an animation time to finish first (only then: nothing the check decides waits on it)."""
    folder = os.environ.get("TINSELPICK_E2E_SHOTS")
    if folder:
        time.sleep(settle)
        subprocess.run(["import", "-window", "root", os.path.join(folder, name + ".png")], check=False)


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True)


def key(*keys):
    # The program reads its input in order, so keys need no pause between them: what matters is that the right
    # window has the focus before the first one, which ready() makes sure of.
    for k in keys:
        xdotool("key", "--clearmodifiers", k)


def type_text(text):
    xdotool("type", "--delay", "30", text)


def state(acc, which):
    try:
        return acc.getState().contains(which)
    except Exception:
        return False


def ready(app, title, timeout=60.0):
    """Waits until the window `title` is shown, active and has a control with the keyboard focus, so that keys
    typed now reach it, and returns it."""
    return ready_window(lambda: window(app, title)(), repr(title), timeout)


def ready_window(find_window, what, timeout=60.0):
    def probe():
        win = find_window()
        if win is None or not showing(win) or not state(win, pyatspi.STATE_ACTIVE):
            return None
        return win if focused_in(win) is not None else None
    return wait_for(probe, f"the window {what} to be ready for input", timeout)


def focused_in(win):
    for acc in walk(win):
        if acc.getRole() not in ITEM_ROLES and state(acc, pyatspi.STATE_FOCUSED):
            return acc
    return None


def menu_open(app, name):
    """A pop-up menu of the program that is showing, by its title on the menu bar."""
    def probe():
        for acc in walk(app):
            if acc.getRole() == pyatspi.ROLE_MENU and acc.name == name and state(acc, pyatspi.STATE_SELECTED):
                return acc
        return None
    return probe


def showing(acc):
    try:
        return acc.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def walk(acc, only_showing=True):
    try:
        count = acc.childCount
    except Exception:
        return
    for i in range(count):
        try:
            child = acc.getChildAtIndex(i)
        except Exception:
            continue
        if child is None or (only_showing and not showing(child)):
            continue
        yield child
        yield from walk(child, only_showing)


def find(root, role=None, name=None):
    for acc in walk(root):
        if (role is None or acc.getRole() == role) and (name is None or acc.name == name):
            return acc
    return None


def click(acc):
    ext = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    xdotool("mousemove", "--sync", str(ext.x + ext.width // 2), str(ext.y + ext.height // 2))
    xdotool("click", "1")


ITEM_ROLES = {pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_TABLE_CELL, pyatspi.ROLE_TREE_ITEM}


def focused(app):
    """The control with the keyboard focus (a list rather than its current item)."""
    for acc in walk(app):
        if acc.getRole() not in ITEM_ROLES and acc.getState().contains(pyatspi.STATE_FOCUSED):
            return acc
    return None


def window(app, title):
    """A top-level window of the program, by its caption."""
    def probe():
        for i in range(app.childCount):
            w = app.getChildAtIndex(i)
            if w is not None and w.name == title and showing(w):
                return w
        return None
    return probe


def gone(app, title):
    return lambda: window(app, title)() is None


def texts(win):
    return [acc.name for acc in walk(win) if acc.getRole() == pyatspi.ROLE_LABEL and acc.name]


def message_box(app, caption):
    """Waits for a message box and returns it with the texts it shows."""
    box = ready(app, caption)
    return box, texts(box)


def list_items(lst):
    return [lst.getChildAtIndex(i).name for i in range(lst.childCount)]


def results(app):
    """The result pairs the window shows, read row by row from the results list."""
    tree = find(app, name="Results")
    table = tree.queryTable()
    rows = []
    for r in range(table.nRows):
        rows.append((table.getAccessibleAt(r, 0).name, table.getAccessibleAt(r, 1).name))
    return rows


def check_names(win, what):
    unnamed = [f"{acc.getRoleName()} in {what}" for acc in walk(win)
               if acc.getRole() in NAMED_ROLES and not acc.name.strip()]
    check(not unnamed, f"every control of {what} has an accessible name" + (f" (missing: {unnamed})" if unnamed else ""))


def activated(app, win, title):
    """Waits for the window manager to give a newly opened window the focus; where it does not (a program started
    from a script carries no launch time, and the window manager may then leave the focus where it is), clicks the
    window's title bar, as the user would."""
    try:
        wait_for(lambda: state(win, pyatspi.STATE_ACTIVE), f"{title!r} to get the focus", timeout=10)
        return
    except AssertionError:
        print(f"note: the window manager left {title!r} without the focus; clicking its title bar", flush=True)
    ext = win.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    xdotool("mousemove", "--sync", str(ext.x + ext.width // 2), str(max(ext.y - 8, 0)))
    xdotool("click", "1")


def start(executable, splash):
    """Starts the program and waits for its main window. With `splash`, the start-up screen must come first: the
    check asks it not to come back (the setting lives in the throwaway home) and closes it with Enter."""
    desktop = pyatspi.Registry.getDesktop(0)  # brings up the registry before the program looks for it
    # The program sees no desktop programs at all, so that every link ends in "Oops!" and nothing is started.
    environment = dict(os.environ, XDG_DATA_DIRS=os.path.join(os.environ["HOME"], "no-programs"),
                       XDG_CONFIG_DIRS=os.path.join(os.environ["HOME"], "no-programs"))
    process = subprocess.Popen([executable], env=environment)

    def probe():
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == "Tinselpick" and (window(app, "Tinselpick")()
                                                                 or window(app, "Welcome to...")()):
                return app
        return None
    app = wait_for(probe, "the first window", timeout=30)
    welcome = window(app, "Welcome to...")()
    check(bool(welcome) == splash, "the start-up screen shows" if splash else "no start-up screen")
    if welcome:
        check_names(welcome, "the start-up screen")
        shot("start-up-screen")
        activated(app, welcome, "Welcome to...")
        box = find(welcome, pyatspi.ROLE_CHECK_BOX)
        if box.getState().contains(pyatspi.STATE_CHECKED):
            click(box)
        wait_for(lambda: not box.getState().contains(pyatspi.STATE_CHECKED), "the box to clear")
        ready(app, "Welcome to...")
        key("Return")  # OK, the default button
    main = wait_for(window(app, "Tinselpick"), "the main window")
    activated(app, main, "Tinselpick")
    ready(app, "Tinselpick")
    return process, app, main


def finished(process, timeout=10):
    try:
        return process.wait(timeout)
    except subprocess.TimeoutExpired:
        return None


def add_names(app, main):
    ready(app, "Tinselpick")
    key("alt+f", "a")  # File > Add names..., by its access keys
    dialog = ready(app, "Add Names")
    check_names(dialog, "Add Names")
    check(focused(app).getRole() == pyatspi.ROLE_TEXT, "the name box has the focus when Add Names opens")
    for name in NAMES:
        type_text(name)
        key("Return")
    names = find(dialog, pyatspi.ROLE_LIST, "Names")
    wait_for(lambda: list_items(names) == NAMES, "the typed names in the list")
    shot("add-names")
    check(list_items(names) == NAMES, "Enter adds each typed name to the list")
    click(find(dialog, pyatspi.ROLE_PUSH_BUTTON, "OK"))
    wait_for(gone(app, "Add Names"), "Add Names to close")
    givers = find(main, pyatspi.ROLE_LIST, "Giver pool")
    recipients = find(main, pyatspi.ROLE_LIST, "Recipient pool")
    check(list_items(givers) == NAMES and list_items(recipients) == NAMES, "OK fills both pools in order")


def tab_order(app, main):
    ready(app, "Tinselpick")
    pool = find(main, pyatspi.ROLE_LIST, "Giver pool")
    click(pool)
    wait_for(lambda: state(pool, pyatspi.STATE_FOCUSED), "the giver pool to have the focus")
    seen = []
    for _ in range(len(TAB_ORDER)):
        before = wait_for(lambda: focused(app), "focus")
        seen.append(before.name)
        key("Tab")
        wait_for(lambda: not state(before, pyatspi.STATE_FOCUSED), "the focus to move on")
    seen.append(wait_for(lambda: focused(app), "focus").name)
    check(seen == TAB_ORDER + TAB_ORDER[:1], f"Tab walks the main window in order: {seen}")


def ceremonial_pick(app, main):
    givers = find(main, pyatspi.ROLE_LIST, "Giver pool")
    giver = givers.getChildAtIndex(1).name
    ready(app, "Tinselpick")
    click(givers.getChildAtIndex(1))
    wait_for(lambda: state(givers, pyatspi.STATE_FOCUSED), "the giver pool to have the focus")
    key("Return")  # Enter in a pool runs Pick, the window's default button
    dialog = ready(app, "Pick a Name!")
    check_names(dialog, "the pick dialog")
    check(giver in texts(dialog), f"the pick dialog names the giver {giver}")
    click(find(dialog, pyatspi.ROLE_PUSH_BUTTON, "Pick"))
    done = wait_for(lambda: find(dialog, pyatspi.ROLE_PUSH_BUTTON, "Done"), "the Done button")
    # The note with the drawn name flies out of the hat during the animation.
    wait_for(lambda: "has picked..." in texts(dialog), "the drawn name")
    shown = [t for t in texts(dialog) if t not in (giver, "has picked...")]
    shot("pick", settle=1)  # the rest of the animation
    click(done)
    wait_for(gone(app, "Pick a Name!"), "the pick dialog to close")
    rows = results(app)
    check(len(rows) == 1 and rows[0][0] == giver, f"the results hold the pick of {giver}: {rows}")
    check(rows and [rows[0][1]] == shown, f"the dialog showed the drawn name {shown}")
    check(giver not in list_items(givers), "the giver left the giver pool")


def auto_pick_all(app, main):
    ready(app, "Tinselpick")
    key("alt+f", "u")  # File > Auto pick all names
    box, shown = message_box(app, "Please Confirm")
    check("Automatically pick all names remaining in the list?" in shown, "Auto Pick All asks first")
    key("Return")
    wait_for(gone(app, "Please Confirm"), "the question to close")
    rows = wait_for(lambda: len(results(app)) == len(NAMES) and results(app), "every giver's result")
    givers = [g for g, _ in rows]
    recipients = [r for _, r in rows]
    check(sorted(givers) == sorted(NAMES) and sorted(recipients) == sorted(NAMES),
          "every name gives once and receives once")
    check(all(g != r for g, r in rows), "nobody draws their own name")
    drew = dict(rows)
    check(all(drew[r] != g for g, r in rows), "nobody draws the one who drew them")
    check(not list_items(find(main, pyatspi.ROLE_LIST, "Giver pool")), "the giver pool is empty")
    shot("auto-pick-all")
    return rows


def window_showing(app, text):
    """A top-level window of the program that shows `text` in one of its labels."""
    def probe():
        for i in range(app.childCount):
            w = app.getChildAtIndex(i)
            if w is not None and showing(w) and any(text in t for t in texts(w)):
                return w
        return None
    return probe


def only_main_window(app):
    return not any(showing(app.getChildAtIndex(i)) and app.getChildAtIndex(i).name != "Tinselpick"
                   for i in range(app.childCount))


def save_results(app, main, rows, folder):
    """Saves through File > Save results to file... and compares the file with the window, byte for byte."""
    ready(app, "Tinselpick")
    key("alt+f", "s")
    dialog = ready(app, "Select file name...")
    check_names(dialog, "the Save dialog")
    shot("save-dialog")
    path = os.path.join(folder, "results.txt")
    key("ctrl+a")
    type_text(path)
    key("Return")
    question = wait_for(window_showing(app, "Create the file?"), "the question before creating the file")
    ready_window(lambda: question, "asking to create the file")
    key("Return")  # Yes
    saved = wait_for(window_showing(app, "File saved successfully."), "the saved message")
    ready_window(lambda: saved, "saying the file was saved")
    shot("saved")
    key("Return")
    wait_for(lambda: only_main_window(app), "the message to close")
    expected = ("Tinselpick Results\r\n================\r\nGiver > Recipient\r\n================\r\n\r\n"
                + "".join(f"{g} > {r}\r\n" for g, r in rows)).encode("ascii")
    with open(path, "rb") as f:
        written = f.read()
    check(written == expected, "the results file holds exactly what the window shows")
    check(results(app) == rows, "saving leaves the results as they were")


def exit_with_question(app, process):
    ready(app, "Tinselpick")
    key("alt+f", "e")  # File > Exit
    box, shown = message_box(app, "Please Confirm")
    check(EXIT_QUESTION in shown, "leaving unsaved results asks first")
    shot("exit-question")
    key("n")  # No: stay
    wait_for(gone(app, "Please Confirm"), "the question to close")
    check(finished(process, 1) is None and window(app, "Tinselpick")() is not None, "No keeps the window open")
    ready(app, "Tinselpick")
    key("alt+F4")  # the window manager's close
    message_box(app, "Please Confirm")
    key("y")
    check(finished(process) == 0, "Yes ends the program")


def menu_item_showing(app, name):
    def probe():
        for i in range(app.childCount):
            win = app.getChildAtIndex(i)
            if win is None or not showing(win):
                continue
            for acc in walk(win):
                if acc.getRole() == pyatspi.ROLE_MENU_ITEM and acc.name == name:
                    return acc
        return None
    return probe


def tell_a_friend_oops(app, main):
    """No mail program: "Oops!" comes, the window closes, and the main window has the keyboard again, so that its
    access keys work without a click."""
    ready(app, "Tinselpick")
    key("alt+h")
    click(wait_for(menu_item_showing(app, "Tell friends about Tinselpick..."), "the Help menu"))
    ready(app, "Tell your friends about Tinselpick")
    type_text("ann@example.org")
    key("Return")  # Send
    box, shown = message_box(app, "Oops!")
    check("Could not start your email program." in shown, "without a mail program, Send says so")
    key("Return")
    wait_for(gone(app, "Tell your friends about Tinselpick"), "tell-a-friend to close")
    try:
        ready(app, "Tinselpick", timeout=30)
        back = True
    except AssertionError:
        back = False
    check(back, "after \"Oops!\" the main window has the keyboard focus again")
    if back:
        key("alt+h")
        opened = True
        try:
            wait_for(menu_item_showing(app, "About..."), "the Help menu", timeout=30)
        except AssertionError:
            opened = False
        check(opened, "Alt+H opens the Help menu without a click first")
        key("Escape", "Escape")
        ready(app, "Tinselpick")


def x_window(title):
    """The program's shown X window of that title (Qt keeps a tiny helper window of the program's name too)."""
    ids = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"], capture_output=True,
                         text=True).stdout.split()
    sizes = {i: frame(i) for i in ids}
    big = [i for i in ids if sizes[i][2] > 50 and sizes[i][3] > 50]
    return big[0] if big else None


def frame(window_id):
    """The outer frame of an X window as (x, y, width, height), title bar and borders included."""
    info = subprocess.run(["xwininfo", "-id", window_id], capture_output=True, text=True, check=True).stdout
    value = lambda label: int(re.search(label + r":\s+(-?\d+)", info).group(1))
    extents = subprocess.run(["xprop", "-id", window_id, "_NET_FRAME_EXTENTS"], capture_output=True,
                             text=True).stdout
    found = re.search(r"=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)", extents)
    left, right, top, bottom = (int(n) for n in found.groups()) if found else (0, 0, 0, 0)
    return (value("Absolute upper-left X") - left, value("Absolute upper-left Y") - top,
            value("Width") + left + right, value("Height") + top + bottom)


def docked(main_id, tutorial_id):
    m, t = frame(main_id), frame(tutorial_id)
    return t[0] == m[0] + m[2] and t[1] == m[1]


def drag_title_bar(window_id, by):
    """Drags a window by its title bar with the mouse, in steps, as a person would."""
    x, y, width, _ = frame(window_id)
    top = y + 8
    start_x = x + width // 2
    xdotool("mousemove", "--sync", str(start_x), str(top))
    xdotool("mousedown", "1")
    for step in range(1, 6):
        xdotool("mousemove", "--sync", str(start_x + by[0] * step // 5), str(top + by[1] * step // 5))
    xdotool("mouseup", "1")


def tutorial_docking(app, main):
    """The tutorial against the real window manager: it opens docked once its frame has come, with the focus on
    "Start"; a drag by its title bar does not move it; it follows the main window when that is dragged."""
    ready(app, "Tinselpick")
    key("alt+h", "i")  # Help > Interactive tutorial
    tutorial = ready(app, "Interactive Tutorial")
    start = focused_in(tutorial)
    check(start is not None and start.name == "Start", "the tutorial opens with the focus on Start")
    main_id = wait_for(lambda: x_window("Tinselpick"), "the main window on the display")
    tutorial_id = wait_for(lambda: x_window("Interactive Tutorial"), "the tutorial on the display")
    shot("tutorial")

    def settles_docked(what):
        try:
            wait_for(lambda: docked(main_id, tutorial_id), what, timeout=30)
            return True
        except AssertionError:
            return False
    check(settles_docked("the tutorial to dock"),
          f"the tutorial opens flush against the main window: {frame(main_id)} {frame(tutorial_id)}")

    drag_title_bar(tutorial_id, (150, 100))
    check(settles_docked("the dragged tutorial to go back"),
          f"a drag by the title bar leaves the tutorial docked: {frame(main_id)} {frame(tutorial_id)}")

    before = frame(main_id)
    drag_title_bar(main_id, (-120, 60))
    moved = wait_for(lambda: frame(main_id)[:2] != before[:2] and frame(main_id), "the main window to move",
                     timeout=30)
    check(moved[:2] != before[:2], "the main window can be dragged")
    check(settles_docked("the tutorial to follow"),
          f"the tutorial follows the moved main window: {frame(main_id)} {frame(tutorial_id)}")

    click(find(tutorial, pyatspi.ROLE_PUSH_BUTTON, "Close"))
    wait_for(gone(app, "Interactive Tutorial"), "the tutorial to close")

    # Moved by the window manager itself (not a drag) while the tutorial is closed, then opened twice: each time it
    # docks against the frame where it is now, not where it was.
    before = frame(main_id)
    xdotool("windowmove", "--sync", main_id, str(before[0] + 40), str(before[1] + 30))
    wait_for(lambda: frame(main_id)[:2] != before[:2], "the window manager to move the main window", timeout=30)
    for opening in ("first", "second"):
        ready(app, "Tinselpick")
        key("alt+h", "i")
        tutorial = ready(app, "Interactive Tutorial")
        tutorial_id = wait_for(lambda: x_window("Interactive Tutorial"), "the tutorial on the display")
        check(settles_docked(f"the reopened tutorial to dock ({opening} time)"),
              f"reopened after a window-manager move ({opening} time), the tutorial docks against the main "
              f"window's frame: {frame(main_id)} {frame(tutorial_id)}")
        click(find(tutorial, pyatspi.ROLE_PUSH_BUTTON, "Close"))
        wait_for(gone(app, "Interactive Tutorial"), "the tutorial to close")


def main():
    executable, folder = sys.argv[1], sys.argv[2]

    process, app, main = start(executable, splash=True)
    try:
        check_names(main, "the main window")
        add_names(app, main)
        ceremonial_pick(app, main)
        tab_order(app, main)
        rows = auto_pick_all(app, main)
        save_results(app, main, rows, folder)
        ready(app, "Tinselpick")
        key("alt+f", "e")
        check(finished(process) == 0, "after saving, Exit ends the program without a question")
    finally:
        if process.poll() is None:
            process.kill()

    # A second run: results that were never saved.
    process, app, main = start(executable, splash=False)
    try:
        add_names(app, main)
        auto_pick_all(app, main)
        exit_with_question(app, process)
    finally:
        if process.poll() is None:
            process.kill()

    # A third: the tutorial and a link without a program for it; nothing drawn, nothing to ask.
    process, app, main = start(executable, splash=False)
    try:
        tutorial_docking(app, main)
        tell_a_friend_oops(app, main)
        ready(app, "Tinselpick")
        key("alt+F4")
        check(finished(process) == 0, "with no results the window closes without a question")
    finally:
        if process.poll() is None:
            process.kill()

    if failures:
        print(f"{len(failures)} check(s) failed", flush=True)
        return 1
    print("end-to-end exchange passed", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
