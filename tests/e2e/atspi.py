#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Reads a program's accessibility tree over AT-SPI, as a screen reader does.

  atspi.py tree PID                  every object of the program, one a line:
                                     depth, role, name, description, states,
                                     actions, text
  atspi.py press PID ROLE NAME       runs the Press action of the first shown
                                     object of that role and name
  atspi.py menu PID                  waits for a menu item of the program to
                                     take the focus, then prints each entry
                                     of its menu: "role|name|key binding|index
                                     in parent", the menu's own line first
  atspi.py watch PID                 prints a line for every event of the
                                     program, until killed:
                                     "type|role|name|index in parent|detail1"
  atspi.py events PID                prints a line for each object of the
                                     program that gains the focus
                                     ("focused|role|name|1"), turns enabled or
                                     not ("enabled|role|name|1" or 0) or takes
                                     a new name ("name|role|name|new name"),
                                     until killed

The program is found by its process id among the applications on the
accessibility bus. States are those a screen reader speaks or acts on."""

import sys

import pyatspi
from gi.repository import GLib

STATES = {
    pyatspi.STATE_ACTIVE: "active",
    pyatspi.STATE_ANIMATED: "animated",
    pyatspi.STATE_EDITABLE: "editable",
    pyatspi.STATE_ENABLED: "enabled",
    pyatspi.STATE_FOCUSABLE: "focusable",
    pyatspi.STATE_FOCUSED: "focused",
    pyatspi.STATE_SELECTED: "selected",
    pyatspi.STATE_SENSITIVE: "sensitive",
    pyatspi.STATE_SHOWING: "showing",
    pyatspi.STATE_VISIBLE: "visible",
}


def application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.get_process_id() == pid:
            return app
    sys.exit(f"no application with process {pid} on the accessibility bus")


def walk(node, depth=0):
    yield depth, node
    for child in node:
        if child is not None:
            yield from walk(child, depth + 1)


def states(node):
    have = node.getState()
    return ",".join(name for state, name in STATES.items() if have.contains(state))


def actions(node):
    try:
        action = node.queryAction()
    except NotImplementedError:
        return ""
    return ",".join(action.getName(i) for i in range(action.nActions))


def text(node):
    try:
        content = node.queryText()
    except NotImplementedError:
        return ""
    return content.getText(0, -1)


def line(depth, node):
    fields = [str(depth), node.getRoleName(), node.name, node.description, states(node),
              actions(node), text(node)]
    return "|".join(f.replace("|", "/").replace("\n", " ") for f in fields)


def tree(pid):
    for depth, node in walk(application(pid)):
        if depth > 0:
            try:
                print(line(depth - 1, node))
            except GLib.GError:  # an object that went while the tree was read
                pass


def press(pid, role, name):
    for _, node in walk(application(pid)):
        if node.getRoleName() == role and node.name == name and "showing" in states(node):
            action = node.queryAction()
            for i in range(action.nActions):
                if action.getName(i) == "Press":
                    sys.exit(0 if action.doAction(i) else 1)
    sys.exit(f"no shown {role} named {name!r} with a Press action")


def key_binding(node):
    try:
        action = node.queryAction()
    except NotImplementedError:
        return ""
    for i in range(action.nActions):
        if action.getName(i) == "Press":
            return action.getKeyBinding(i)
    return ""


def menu(pid):
    # An open menu is a window of its own that the application does not
    # list: it is reached through its focused item.
    def seen(event):
        try:
            source = event.source
            if source.get_process_id() != pid or event.detail1 != 1 or \
                    source.getRoleName() != "menu item":
                return
            parent = source.parent
            lines = [f"{parent.getRoleName()}|{parent.name}||{parent.getIndexInParent()}"]
            for entry in parent:
                lines.append("|".join([entry.getRoleName(), entry.name, key_binding(entry),
                                       str(entry.getIndexInParent())]))
        except GLib.GError:  # the menu went before it was read
            return
        print("\n".join(lines), flush=True)
        pyatspi.Registry.stop()

    pyatspi.Registry.registerEventListener(seen, "object:state-changed:focused")
    print("listening", flush=True)
    pyatspi.Registry.start()


def watch(pid):
    def seen(event):
        try:
            source = event.source
            if source.get_process_id() != pid:
                return
            fields = [event.type, source.getRoleName(), source.name,
                      str(source.getIndexInParent()), str(event.detail1)]
        except GLib.GError:  # the object went before its event was read
            return
        print("|".join(f.replace("|", "/").replace("\n", " ") for f in fields), flush=True)

    for kind in ("object", "window", "focus"):
        pyatspi.Registry.registerEventListener(seen, kind)
    print("listening", flush=True)
    pyatspi.Registry.start()


def events(pid):
    def seen(event):
        try:
            told(event)
        except GLib.GError:  # the object went before its event was read
            pass

    def told(event):
        source = event.source
        if source.get_process_id() != pid:
            return
        kind = event.type.split(":")[-1] if "state-changed" in event.type else "name"
        if kind == "focused" and event.detail1 != 1:
            return
        value = source.name if kind == "name" else str(event.detail1)
        print(f"{kind}|{source.getRoleName()}|{source.name}|{value}", flush=True)

    for kind in ("object:state-changed:focused", "object:state-changed:enabled",
                 "object:property-change:accessible-name"):
        pyatspi.Registry.registerEventListener(seen, kind)
    print("listening", flush=True)
    pyatspi.Registry.start()


def main():
    command, pid = sys.argv[1], int(sys.argv[2])
    if command == "tree":
        tree(pid)
    elif command == "press":
        press(pid, sys.argv[3], sys.argv[4])
    elif command == "menu":
        menu(pid)
    elif command == "watch":
        watch(pid)
    elif command == "events":
        events(pid)
    else:
        sys.exit(f"unknown command {command}")


if __name__ == "__main__":
    try:
        main()
    except BrokenPipeError:  # a reader that stopped at the line it wanted
        sys.stderr.close()
