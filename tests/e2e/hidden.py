#!/usr/bin/python3
"""Drives an exchange with the recipients hidden (single picks, a return, a delete, Auto Pick All) while a screen
reader's ears (reader_log.py) record everything the accessibility bus tells, and checks that nothing there and
nothing on screen links a giver to a recipient. Screenshots of every step go to TINSELPICK_E2E_SHOTS.

Run it through tests/e2e/run.sh with TINSELPICK_E2E_SCRIPT=hidden.py. Arguments: the executable and a scratch
folder.
"""

import json
import os
import shutil
import subprocess
import sys
import time

import pyatspi

from exchange import (NAMES, add_names, check, click, failures, find, finished, gone, key, list_items,
                      message_box, ready, results, shot, start, state, texts, wait_for)

MASK = "\u2022 \u2022 \u2022"
# Where a participant's name may stand while the recipients are hidden: the giver pool (who has still to draw), the
# results' giver column, the Add Names dialog, the pick dialog (the giver is in front of the screen) and the
# questions about deleting a name, which name only that one.
ALLOWED_PARENTS = {"Giver pool", "Results", "Names"}
ALLOWED_WINDOWS = {"Add Names", "Pick a Name!", "Confirm Delete", "Alert"}


def recipient_pool(main):
    return find(main, pyatspi.ROLE_LIST, "Recipient pool")


def masked_everywhere(app, main, step):
    rows = results(app)
    # On screen the bullets, to a screen reader "hidden".
    check(all(r in (MASK, "hidden") for _, r in rows), f"{step}: every recipient in the results is masked: {rows}")
    left = list_items(recipient_pool(main))
    check(len(left) == 1 and "left in the hat" in left[0] and not any(n in left[0] for n in NAMES),
          f"{step}: the recipient pool shows only a count: {left}")
    lists = [acc.name for acc in walk_all(main) if acc.getRole() == pyatspi.ROLE_LIST]
    check(sorted(lists) == ["Giver pool", "Recipient pool"], f"{step}: no other list in the window: {lists}")
    shot(step)


def walk_all(acc):
    for i in range(acc.childCount):
        child = acc.getChildAtIndex(i)
        if child is None:
            continue
        yield child
        yield from walk_all(child)


def popup_showing(app):
    for i in range(app.childCount):
        w = app.getChildAtIndex(i)
        if w is not None and w.name != "Tinselpick" and state(w, pyatspi.STATE_SHOWING):
            return w
    return None


def pick(app, main, index):
    givers = find(main, pyatspi.ROLE_LIST, "Giver pool")
    giver = givers.getChildAtIndex(index).name
    ready(app, "Tinselpick")
    click(givers.getChildAtIndex(index))
    wait_for(lambda: state(givers, pyatspi.STATE_FOCUSED), "the giver pool to have the focus")
    key("Return")
    dialog = ready(app, "Pick a Name!")
    before = list_items(recipient_pool(main))
    click(find(dialog, pyatspi.ROLE_PUSH_BUTTON, "Pick"))
    done = wait_for(lambda: find(dialog, pyatspi.ROLE_PUSH_BUTTON, "Done"), "the Done button")
    wait_for(lambda: "has picked..." in texts(dialog), "the drawn name")
    drawn = [t for t in texts(dialog) if t in NAMES and t != giver]
    shot(f"pick-{giver}-dialog", settle=1)
    after = list_items(recipient_pool(main))
    check(not any(n in " ".join(before + after) for n in NAMES),
          f"while {giver} picks, the recipient pool names nobody: {before} -> {after}")
    click(done)
    wait_for(gone(app, "Pick a Name!"), "the pick dialog to close")
    return giver, drawn[0] if drawn else None


def main():
    executable = sys.argv[1]
    scratch = sys.argv[2]
    heard = os.path.join(scratch, "heard.jsonl")
    listener = subprocess.Popen([sys.executable, "-u", os.path.join(os.path.dirname(__file__), "reader_log.py"),
                                 heard], stdout=subprocess.PIPE, text=True)
    check(listener.stdout.readline().strip() == "listening", "the screen reader's ears are listening")

    process, app, main = start(executable, splash=True)
    try:
        add_names(app, main)
        ready(app, "Tinselpick")
        key("ctrl+h")
        wait_for(lambda: len(list_items(recipient_pool(main))) == 1, "the recipient pool to be masked")
        masked_everywhere(app, main, "hidden-1-names")

        giver, drawn = pick(app, main, 1)
        masked_everywhere(app, main, "hidden-2-after-pick")

        # Return the pair: it goes back without anything showing.
        ready(app, "Tinselpick")
        tree = find(main, name="Results")
        click(tree.queryTable().getAccessibleAt(0, 0))
        click(find(main, name="Edit"))
        # Qt gives the open menu no name and no selected state on the bus: what shows is its items. The command is
        # chosen by its key, as a keyboard user would, so that a menu still settling under load is not missed.
        wait_for(lambda: find(app, pyatspi.ROLE_MENU_ITEM, "Return selected result pair to pools"),
                 "the Edit menu's return command")
        key("s")
        box, shown = message_box(app, "Please Confirm")
        check("Return selected names to the pools?" in shown, f"returning asks as always: {shown}")
        key("Return")
        wait_for(lambda: not results(app), "the pair to return")
        masked_everywhere(app, main, "hidden-3-after-return")

        # A pick, then the drawn name is deleted from the giver pool: that would send its giver back in sight.
        giver, drawn = pick(app, main, 0)
        check(drawn is not None, f"the pick dialog showed {giver} the drawn name")
        givers = find(main, pyatspi.ROLE_LIST, "Giver pool")
        index = list_items(givers).index(drawn)
        ready(app, "Tinselpick")
        click(givers.getChildAtIndex(index))
        key("Delete")
        box, shown = message_box(app, "Confirm Delete")
        key("Return")
        box, shown = message_box(app, "Please Confirm")
        check("This shows a pair. Continue?" in shown, f"deleting a drawn name asks first: {shown}")
        shot("hidden-4-delete-question")
        key("Escape")
        wait_for(gone(app, "Please Confirm"), "the question to close")
        check(len(results(app)) == 1 and drawn in list_items(givers), "declining deletes nothing")
        masked_everywhere(app, main, "hidden-5-delete-declined")

        ready(app, "Tinselpick")
        key("alt+f", "u")
        box, shown = message_box(app, "Please Confirm")
        key("Return")
        wait_for(lambda: len(results(app)) == len(NAMES) and results(app), "every giver's result")
        masked_everywhere(app, main, "hidden-6-auto-pick-all")

        # One key does not show everything: it asks, and Cancel keeps them hidden.
        ready(app, "Tinselpick")
        key("ctrl+h")
        box, shown = message_box(app, "Please Confirm")
        check("This shows every pair. Continue?" in shown, f"showing the recipients asks first: {shown}")
        shot("hidden-7-unhide-question")
        key("Escape")
        wait_for(gone(app, "Please Confirm"), "the question to close")
        masked_everywhere(app, main, "hidden-8-unhide-declined")

        ready(app, "Tinselpick")
        key("alt+f", "e")
        message_box(app, "Please Confirm")
        key("y")
        check(finished(process) == 0, "the program ends")
    finally:
        if process.poll() is None:
            process.kill()
        listener.terminate()
        listener.wait(10)

    if os.environ.get("TINSELPICK_E2E_SHOTS"):
        shutil.copy(heard, os.path.join(os.environ["TINSELPICK_E2E_SHOTS"], "heard.jsonl"))
    leaks = []
    count = 0
    with open(heard, encoding="utf-8") as lines:
        for line in lines:
            event = json.loads(line)
            count += 1
            # An object's end is not read out: the pick dialog's drawn name, torn down once the dialog has gone,
            # reaches the bus one last time without a window, and tells nobody anything.
            if event.get("type") == "object:state-changed:defunct":
                continue
            said = " ".join(str(event.get(k) or "") for k in ("name", "description", "data", "text"))
            if any(n in said.split() for n in NAMES) and event.get("parent") not in ALLOWED_PARENTS \
                    and event.get("window") not in ALLOWED_WINDOWS and event.get("role") != "application":
                leaks.append(event)
    print(f"events heard: {count}", flush=True)
    check(not leaks, f"no name is told outside the giver pool, the results' giver column and the dialogs: "
          f"{leaks[:5]}")
    if failures:
        print(f"{len(failures)} check(s) failed", flush=True)
        return 1
    print("hidden exchange passed", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
