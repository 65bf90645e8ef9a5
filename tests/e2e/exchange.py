#!/usr/bin/python3
"""Drives a whole exchange in the installed Tinselpick with real keyboard and mouse events (xdotool) and reads
what the windows show through the accessibility bus, as a screen reader would.

Run it through tests/e2e/run.sh, which provides the display, the window manager, the session bus and a throwaway
home folder. Arguments: the installed executable and a scratch folder for the results file.
"""

import os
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


def wait_for(probe, what, timeout=15.0):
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


def shot(name):
    """With TINSELPICK_E2E_SHOTS set to a folder, keeps a screenshot of the display there, for a person to look at."""
    folder = os.environ.get("TINSELPICK_E2E_SHOTS")
    if folder:
        subprocess.run(["import", "-window", "root", os.path.join(folder, name + ".png")], check=False)


def xdotool(*args):
    subprocess.run(["xdotool", *args], check=True)


def key(*keys):
    for k in keys:
        xdotool("key", "--clearmodifiers", k)
        time.sleep(0.15)


def type_text(text):
    xdotool("type", "--delay", "30", text)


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
    time.sleep(0.2)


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
    box = wait_for(window(app, caption), "message box " + repr(caption))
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


def start(executable, splash):
    """Starts the program and waits for its main window. With `splash`, the start-up screen must come first: the
    check asks it not to come back (the setting lives in the throwaway home) and closes it with Enter."""
    desktop = pyatspi.Registry.getDesktop(0)  # brings up the registry before the program looks for it
    process = subprocess.Popen([executable])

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
        box = find(welcome, pyatspi.ROLE_CHECK_BOX)
        if box.getState().contains(pyatspi.STATE_CHECKED):
            click(box)
        wait_for(lambda: not box.getState().contains(pyatspi.STATE_CHECKED), "the box to clear")
        key("Return")  # OK, the default button
    main = wait_for(window(app, "Tinselpick"), "the main window")
    # The window manager gives new windows the focus; wait until the program has it.
    wait_for(lambda: focused(app), "the keyboard focus")
    return process, app, main


def finished(process, timeout=10):
    try:
        return process.wait(timeout)
    except subprocess.TimeoutExpired:
        return None


def add_names(app, main):
    key("alt+f", "a")  # File > Add names..., by its access keys
    dialog = wait_for(window(app, "Add Names"), "the Add Names dialog")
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
    click(find(main, pyatspi.ROLE_LIST, "Giver pool"))
    seen = []
    for _ in range(len(TAB_ORDER)):
        seen.append(wait_for(lambda: focused(app), "focus").name)
        key("Tab")
    seen.append(wait_for(lambda: focused(app), "focus").name)
    check(seen == TAB_ORDER + TAB_ORDER[:1], f"Tab walks the main window in order: {seen}")


def ceremonial_pick(app, main):
    givers = find(main, pyatspi.ROLE_LIST, "Giver pool")
    giver = givers.getChildAtIndex(1).name
    click(givers.getChildAtIndex(1))
    key("Return")  # Enter in a pool runs Pick, the window's default button
    dialog = wait_for(window(app, "Pick a Name!"), "the pick dialog")
    check_names(dialog, "the pick dialog")
    check(giver in texts(dialog), f"the pick dialog names the giver {giver}")
    click(find(dialog, pyatspi.ROLE_PUSH_BUTTON, "Pick"))
    done = wait_for(lambda: find(dialog, pyatspi.ROLE_PUSH_BUTTON, "Done"), "the Done button")
    # The note with the drawn name flies out of the hat during the animation.
    wait_for(lambda: "has picked..." in texts(dialog), "the drawn name")
    shown = [t for t in texts(dialog) if t not in (giver, "has picked...")]
    time.sleep(1)  # the rest of the animation
    shot("pick")
    click(done)
    wait_for(gone(app, "Pick a Name!"), "the pick dialog to close")
    rows = results(app)
    check(len(rows) == 1 and rows[0][0] == giver, f"the results hold the pick of {giver}: {rows}")
    check(rows and [rows[0][1]] == shown, f"the dialog showed the drawn name {shown}")
    check(giver not in list_items(givers), "the giver left the giver pool")


def auto_pick_all(app, main):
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
    key("alt+f", "s")
    dialog = wait_for(window(app, "Select file name..."), "the Save dialog")
    check_names(dialog, "the Save dialog")
    shot("save-dialog")
    path = os.path.join(folder, "results.txt")
    key("ctrl+a")
    type_text(path)
    key("Return")
    wait_for(window_showing(app, "Create the file?"), "the question before creating the file")
    key("Return")  # Yes
    wait_for(window_showing(app, "File saved successfully."), "the saved message")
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
    key("alt+f", "e")  # File > Exit
    box, shown = message_box(app, "Please Confirm")
    check(EXIT_QUESTION in shown, "leaving unsaved results asks first")
    shot("exit-question")
    key("n")  # No: stay
    wait_for(gone(app, "Please Confirm"), "the question to close")
    check(finished(process, 1) is None and window(app, "Tinselpick")() is not None, "No keeps the window open")
    key("alt+F4")  # the window manager's close
    message_box(app, "Please Confirm")
    key("y")
    check(finished(process) == 0, "Yes ends the program")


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

    # A third: nothing drawn, nothing to ask.
    process, app, main = start(executable, splash=False)
    try:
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
