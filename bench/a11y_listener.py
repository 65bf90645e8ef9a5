#!/usr/bin/python3
"""A stand-in for a screen reader: listens for every object event on the AT-SPI bus and, as Orca does, looks at
the object each event is about (its role and name), which makes the program answer for it.

Prints "listening" once it is registered, and on SIGTERM or SIGINT how many events it heard, by kind.
"""
import collections
import signal
import sys

import pyatspi
from gi.repository import GLib

heard = collections.Counter()


def on_event(event):
    heard[event.type] += 1
    try:
        source = event.source
        source.getRole()
        source.name
    except Exception:  # an object gone by the time we ask: a screen reader shrugs too
        pass


def stop():
    pyatspi.Registry.stop()
    return GLib.SOURCE_REMOVE


pyatspi.Registry.getDesktop(0)  # brings up the registry before the program looks for it
pyatspi.Registry.registerEventListener(on_event, "object")
for number in (signal.SIGTERM, signal.SIGINT):
    GLib.unix_signal_add(GLib.PRIORITY_HIGH, number, stop)
GLib.idle_add(lambda: print("listening", flush=True) and False)
pyatspi.Registry.start()
print(f"object events heard: {sum(heard.values())}", flush=True)
for kind, count in heard.most_common(12):
    print(f"  {count:8d}  {kind}", flush=True)
sys.exit(0)
