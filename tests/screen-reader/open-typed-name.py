#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026-2027 The Quorvel authors
# SPDX-License-Identifier: GPL-3.0-or-later
"""Open by a typed name, with the name completion list open at Enter, as a
keyboard user does it on a desktop with a window manager: afterwards the
accessibility bus must show the main window active and the focus on the
list's current row, and a running screen reader must have spoken that row.

Run by world.sh, which gives it the X display, the accessibility bus and,
where installed, Orca (SPOKEN names the file its speech goes to).

    open-typed-name.py PROGRAM
"""
import os
import subprocess
import sys
import tempfile
import time

import pyatspi
from gi.repository import GLib

TIMEOUT = 30.0  # seconds any one step may take on a loaded machine


def wait_for(what, test, timeout=TIMEOUT):
    """test() once it gives a true value; the wait ends as soon as it does."""
    end = time.monotonic() + timeout
    while True:
        value = test()
        if value:
            return value
        if time.monotonic() > end:
            raise AssertionError(f"waited {timeout:.0f} s for {what}")
        # The bus's events are handed to their listeners meanwhile.
        context = GLib.MainContext.default()
        pause = time.monotonic() + 0.05
        while time.monotonic() < pause:
            if not context.iteration(False):
                time.sleep(0.01)


def states(obj):
    try:
        return obj.getState()
    except Exception:
        return None


def has(obj, state):
    s = states(obj)
    return s is not None and s.contains(state)


def children(obj):
    try:
        return [obj.getChildAtIndex(i) for i in range(obj.childCount)]
    except Exception:
        return []


def find(obj, test, depth=0):
    """The first object under obj (itself included) that test() accepts."""
    if obj is None or depth > 25:
        return None
    try:
        if test(obj):
            return obj
    except Exception:
        pass
    for child in children(obj):
        found = find(child, test, depth + 1)
        if found is not None:
            return found
    return None


def application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in children(desktop):
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:
            pass
    return None


def describe(obj):
    if obj is None:
        return "nothing"
    try:
        return f"{obj.getRoleName()} '{obj.name}'"
    except Exception:
        return "a vanished object"


def key(*keys):
    subprocess.run(["xdotool", "key", "--clearmodifiers", *keys], check=True)


def spoken():
    path = os.environ.get("SPOKEN")
    if not path:
        return None
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


# What the bus told: (event type, role and name of its object, detail1).
heard = []


def listen(event):
    try:
        heard.append((event.type, event.source.getRole(), event.source.name, event.detail1))
    except Exception:
        heard.append((event.type, None, None, event.detail1))


def told_focus(since):
    """The last object the bus said got the focus after heard[since]."""
    for kind, role, name, detail in reversed(heard[since:]):
        if kind.startswith("object:state-changed:focused") and detail == 1:
            return role, name
    return None


# How the name is given: Enter while the completion list is open, or Esc on
# the list first (it closes, the dialog stays) and then Enter.
CASES = [
    ("Enter with the completion list open", []),
    ("Esc on the completion list, then Enter", ["Escape"]),
]
ROUNDS = 2


def open_by_typed_name(app, frame, table, keys_before_enter):
    key("ctrl+o")
    dialog = wait_for("the open dialog active", lambda: find(
        app, lambda o: o.getRole() == pyatspi.ROLE_DIALOG and has(o, pyatspi.STATE_ACTIVE)))
    wait_for("its name box focused", lambda: find(
        dialog, lambda o: o.getRole() == pyatspi.ROLE_TEXT and has(o, pyatspi.STATE_FOCUSED)))
    # Typed key by key, as a user types; the completion list opens as the
    # letters come in and shows the file.
    subprocess.run(["xdotool", "type", "--delay", "40", "adressen.csv"], check=True)
    wait_for("the completion list showing the file", lambda: find(
        app, lambda o: o.getRole() == pyatspi.ROLE_LIST_ITEM and o.name == "adressen.csv"
        and has(o, pyatspi.STATE_SHOWING)))
    for k in keys_before_enter:
        key(k)
    since, before = len(heard), len(spoken() or "")
    key("Return")

    def back():
        if has(dialog, pyatspi.STATE_SHOWING) or not has(frame, pyatspi.STATE_ACTIVE):
            return None
        cell = find(table, lambda o: o.getRole() == pyatspi.ROLE_TABLE_CELL and has(o, pyatspi.STATE_FOCUSED))
        return cell if cell is not None and told_focus(since) == (pyatspi.ROLE_TABLE_CELL, cell.name) else None
    try:
        cell = wait_for("the main window active and the focus told on the list's current row", back)
    except AssertionError as e:
        focused = find(app, lambda o: has(o, pyatspi.STATE_FOCUSED) and o.getRole() != pyatspi.ROLE_FRAME)
        active = find(app, lambda o: has(o, pyatspi.STATE_ACTIVE))
        last = told_focus(since)
        events = "; ".join(f"{kind} {name} {detail}" for kind, _, name, detail in heard[since:])
        raise AssertionError(f"{e}; active: {describe(active)}, focused: {describe(focused)}, last told focus: "
                             f"{last[1] if last else 'none'}; told since Enter: {events}") from None
    if table.queryTable().getRowAtIndex(cell.getIndexInParent()) != 0 or cell.name != "Alpha":
        raise AssertionError(f"the focus is on {describe(cell)}, not on the first row's name 'Alpha'")
    if spoken() is not None:
        try:
            wait_for("the screen reader saying the row", lambda: "Alpha" in spoken()[before:])
        finally:
            print("  spoken after Enter:", " | ".join(spoken()[before:].split("\n")))


def main():
    program = os.path.abspath(sys.argv[1])
    folder = tempfile.mkdtemp(prefix="quorvel-open-")
    with open(os.path.join(folder, "adressen.csv"), "wb") as f:
        f.write(b"Alpha,A,,,,,,\r\nBeta,B,,,,,,\r\nGamma,C,,,,,,\r\n")
    pyatspi.Registry.registerEventListener(listen, "object:state-changed:focused", "window:activate",
                                           "window:deactivate")
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
    app_process = subprocess.Popen([program], cwd=folder, env=env)
    failures = 0
    try:
        app = wait_for("the program on the accessibility bus", lambda: application(app_process.pid))
        frame = wait_for("its main window active", lambda: find(
            app, lambda o: o.getRole() == pyatspi.ROLE_FRAME and has(o, pyatspi.STATE_ACTIVE)))
        table = wait_for("the list focused", lambda: find(
            frame, lambda o: o.getRole() == pyatspi.ROLE_TABLE and has(o, pyatspi.STATE_FOCUSED)))
        for round in range(ROUNDS):
            for what, keys in CASES:
                print(f"{what} ({round + 1}):", flush=True)
                try:
                    open_by_typed_name(app, frame, table, keys)
                    print("  told the row")
                except AssertionError as e:
                    print("  FAIL:", e, flush=True)
                    failures += 1
                    # A silent window is not given up on: the next case
                    # starts from the keyboard again.
                    subprocess.run(["xdotool", "key", "Escape"], check=False)
    finally:
        app_process.terminate()
        try:
            app_process.wait(10)
        except subprocess.TimeoutExpired:
            app_process.kill()
    print(f"{ROUNDS * len(CASES) - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
