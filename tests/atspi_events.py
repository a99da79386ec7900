#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# What a screen reader hears of the running window, through the accessibility bus as Orca listens
# to it: the events of a tick, of the end of an export and of the folder controls' Press action,
# and the names in the tree. Run by check_atspi_events.sh with the window already started on a
# folder of three notes ("Note 0" to "Note 2") and an empty destination.
# Exits 0 when all is as expected, 1 with the reasons otherwise.
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

failures = []
events = []


def fail(message):
    failures.append(message)
    print("FAIL: " + message, file=sys.stderr)


def on_event(event):
    try:
        source = event.source
        events.append((event.type, source.get_role(), source.get_name() or "", source.get_description() or "",
                       event.detail1, time.monotonic()))
    except GLib.Error:
        events.append((event.type, None, "", "", event.detail1, time.monotonic()))


listener = Atspi.EventListener.new(on_event)
for kind in ("object:state-changed:checked", "object:property-change:accessible-description",
             "object:state-changed:showing", "object:state-changed:focused", "window:activate"):
    listener.register(kind)


def pump(seconds):
    end = time.monotonic() + seconds
    context = GLib.MainContext.default()
    while time.monotonic() < end:
        while context.iteration(False):
            pass
        time.sleep(0.02)


def wait_for(condition, seconds):
    end = time.monotonic() + seconds
    context = GLib.MainContext.default()
    while time.monotonic() < end:
        while context.iteration(False):
            pass
        found = condition()
        if found:
            return found
        time.sleep(0.02)
    return None


def walk(node, depth=0):
    yield node, depth
    for i in range(node.get_child_count()):
        child = node.get_child_at_index(i)
        if child is not None and depth < 12:
            yield from walk(child, depth + 1)


def find_application():
    desktop = Atspi.get_desktop(0)
    for i in range(desktop.get_child_count()):
        app = desktop.get_child_at_index(i)
        if app is not None and (app.get_name() or "").lower() == "quillmere":
            return app
    return None


def find(root, role, name=None, contains=None):
    for node, _ in walk(root):
        if node.get_role() != role:
            continue
        label = node.get_name() or ""
        if (name is None or label == name) and (contains is None or contains in label):
            return node
    return None


def do_action(node, wanted):
    actions = node.get_action_iface()
    if actions is None:
        return False
    for i in range(actions.get_n_actions()):
        if actions.get_action_name(i) == wanted:
            return actions.do_action(i)
    return False


def events_since(start, kind):
    return [e for e in events if e[5] >= start and e[0].startswith(kind)]


def press_key(name):
    # As typed on the keyboard, into the window that has the input focus.
    subprocess.run(["xdotool", "key", "--clearmodifiers", name], check=True, timeout=10)
    pump(0.2)


def activate_window():
    # What a window manager does for a window the user clicks; Xvfb has none.
    subprocess.run(["xdotool", "search", "--name", "^Quillmere$", "windowfocus", "--sync"], check=True, timeout=10)
    pump(0.5)


def main():
    app = wait_for(find_application, 20)
    if app is None:
        fail("the window never appeared on the accessibility bus")
        return
    window = wait_for(lambda: find(app, Atspi.Role.FRAME), 10)
    table = wait_for(lambda: find(window, Atspi.Role.TABLE), 10)
    if table is None:
        fail("no table in the window")
        return
    # The load ends with the three notes listed.
    if not wait_for(lambda: table.get_table_iface().get_n_rows() == 3, 15):
        fail("the list never showed the three notes")
        return

    # Every control's name holds the words it shows; the hint and the status line are in the tree,
    # the status line takes the focus.
    tree = list(walk(window))
    for node, _ in tree:
        role = node.get_role()
        if role in (Atspi.Role.PUSH_BUTTON, Atspi.Role.CHECK_BOX, Atspi.Role.TOGGLE_BUTTON) and not node.get_name():
            fail("a %s without a name" % node.get_role_name())
    open_folder = find(window, Atspi.Role.PUSH_BUTTON, contains="Open Folder")
    clear = [n for n, _ in tree if n.get_role() == Atspi.Role.PUSH_BUTTON and "Clear" in (n.get_name() or "")]
    if not clear:
        fail("the filter's clear button has no name: %s" % [(n.get_role_name(), n.get_name()) for n, _ in tree
                                                             if n.get_role() == Atspi.Role.PUSH_BUTTON])
    hint = [n for n, _ in tree if "Tick the notes" in (n.get_name() or "") + (n.get_text_iface() and
                                                                           n.get_text_iface().get_text(0, -1) or "")]
    if not hint:
        fail("the hint over the list is not in the tree")
    status = [n for n, _ in tree if "items selected" in (n.get_name() or "")]
    if not status or not status[0].get_state_set().contains(Atspi.StateType.FOCUSABLE):
        fail("the status line is not in the tree or cannot take the focus")
    source = [n for n, _ in tree if n.get_role() == Atspi.Role.PUSH_BUTTON
              and (n.get_name() or "").startswith("Source folder")]
    destination = [n for n, _ in tree if n.get_role() == Atspi.Role.PUSH_BUTTON
                   and (n.get_name() or "").startswith("Destination folder")]
    if not source or "notes" not in source[0].get_name():
        fail("the source control's name does not hold the folder it shows: %s"
             % [n.get_name() for n in source])

    # A tick with Space on the first row (Tab from the filter into the list, Down to its first row):
    # a state change on the row's check cell, and its new status.
    activate_window()
    do_action(find(window, Atspi.Role.TEXT, name="Filter"), "SetFocus")
    pump(0.3)
    press_key("Tab")
    press_key("Down")
    start = time.monotonic()
    press_key("space")
    checked = wait_for(lambda: [e for e in events_since(start, "object:state-changed:checked")
                                if e[1] == Atspi.Role.TABLE_CELL and e[2].startswith("Note ") and e[4] == 1], 5)
    if not checked:
        fail("ticking a row sent no checked-state event on its cell: %s" % events_since(start, ""))
    described = wait_for(lambda: [e for e in events_since(start, "object:property-change:accessible-description")
                                  if e[1] == Atspi.Role.TABLE_CELL and e[3].startswith("Selected")], 5)
    if not described:
        fail("ticking a row did not announce its new status: %s" % events_since(start, ""))

    # The export, by its key typed in the filter field (where X11's key scheme would have Ctrl+E
    # move the cursor): its end is a notification that shows, with the report's counts.
    do_action(find(window, Atspi.Role.TEXT, name="Filter"), "SetFocus")
    pump(0.3)
    start = time.monotonic()
    press_key("ctrl+e")
    report = wait_for(lambda: [e for e in events_since(start, "object:state-changed:showing")
                               if e[1] == Atspi.Role.NOTIFICATION and e[4] == 1 and "1 written" in e[2]], 15)
    if not report:
        fail("the end of the export was not announced: %s" % events_since(start, ""))
    else:
        print("the export's report was announced %.3f s after its key" % (report[0][5] - start))
    if open_folder is None and find(window, Atspi.Role.PUSH_BUTTON, contains="Open Folder") is None:
        fail("no control is named Open Folder")

    # The Press action on a folder control returns at once; the chooser opens after it.
    if not destination:
        fail("no control named Destination folder")
    else:
        start = time.monotonic()
        do_action(destination[0], "Press")
        took = time.monotonic() - start
        print("the destination control's Press action returned after %.3f s" % took)
        if took > 1.0:
            fail("the destination control's Press action took %.1f s to return" % took)
        chooser = wait_for(lambda: find(app, Atspi.Role.DIALOG), 10)
        if chooser is None:
            fail("the destination control's Press action opened no chooser: %s"
                 % [(app.get_child_at_index(i).get_role_name(), app.get_child_at_index(i).get_name())
                    for i in range(app.get_child_count())])
        else:
            cancel = find(chooser, Atspi.Role.PUSH_BUTTON, name="Cancel")
            if cancel is not None:
                do_action(cancel, "Press")


main()
listener.deregister("object:state-changed:checked")
sys.exit(1 if failures else 0)
