#!/usr/bin/python3
"""A screen reader's ears: records, as one JSON line each, every object event on the AT-SPI bus and what a screen
reader would read of the object it is about (role, name, description, the text it carries, and the window and list
it sits in).

Prints "listening" once it is registered; stops on SIGTERM or SIGINT. Argument: the log file.
"""
import json
import signal
import sys

import pyatspi
from gi.repository import GLib

log = open(sys.argv[1], "w", encoding="utf-8")


def safe(get):
    try:
        return get()
    except Exception:  # an object gone by the time we ask: a screen reader shrugs too
        return None


def window_of(acc):
    for _ in range(50):
        parent = safe(lambda: acc.parent)
        if parent is None or safe(lambda: parent.getRole()) == pyatspi.ROLE_APPLICATION:
            return safe(lambda: acc.name)
        acc = parent
    return None


def on_event(event):
    source = event.source
    record = {
        "type": event.type,
        "role": safe(lambda: source.getRoleName()),
        "name": safe(lambda: source.name),
        "description": safe(lambda: source.description),
        "parent": safe(lambda: source.parent.name),
        "window": window_of(source),
        "data": event.any_data if isinstance(event.any_data, str) else None,
    }
    text = safe(lambda: source.queryText())
    if text is not None:
        record["text"] = safe(lambda: text.getText(0, -1))
    log.write(json.dumps(record) + "\n")
    log.flush()


def stop():
    pyatspi.Registry.stop()
    return GLib.SOURCE_REMOVE


pyatspi.Registry.getDesktop(0)
pyatspi.Registry.registerEventListener(on_event, "object", "window", "focus")
for number in (signal.SIGTERM, signal.SIGINT):
    GLib.unix_signal_add(GLib.PRIORITY_HIGH, number, stop)
GLib.idle_add(lambda: print("listening", flush=True) and False)
pyatspi.Registry.start()
log.close()
