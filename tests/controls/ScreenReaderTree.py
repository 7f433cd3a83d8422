#!/usr/bin/python3
# What a screen reader reads of one program: its accessibility tree through at-spi (pyatspi), as
# JSON on stdout, one object per node in depth-first order:
#   {"parent": index or -1, "role": "push button", "name": "Burn", "states": [...],
#    "extents": [x, y, width, height] on the screen}
#   ScreenReaderTree.py PID
# Exit 2 when no application of that process is on the accessibility bus.
import json
import sys

import pyatspi


def application_of(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:
            continue
    return None


def walk(node, parent, nodes):
    try:
        states = [pyatspi.stateToString(s) for s in node.getState().getStates()]
    except Exception:
        states = []
    try:
        box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        extents = [box.x, box.y, box.width, box.height]
    except Exception:
        extents = []
    index = len(nodes)
    nodes.append({"parent": parent, "role": node.getRoleName(), "name": node.name or "",
                  "states": states, "extents": extents})
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            walk(child, index, nodes)


def main():
    app = application_of(int(sys.argv[1]))
    if app is None:
        return 2
    nodes = []
    walk(app, -1, nodes)
    json.dump(nodes, sys.stdout)
    return 0


if __name__ == "__main__":
    sys.exit(main())
