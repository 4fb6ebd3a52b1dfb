#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Prints what a screen reader finds in a running program's windows over AT-SPI: one line per
accessible object, "role<TAB>name<TAB>description". Waits until the program named on the
command line appears on the accessibility bus and its tree holds at least one push button."""
import sys
import time

import pyatspi


def find_app(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == name:
            return app
    return None


def walk(node, depth=0):
    if node is None or depth > 40:
        return
    node.clearCache() if hasattr(node, "clearCache") else None
    yield node
    for i in range(node.childCount):
        yield from walk(node.getChildAtIndex(i), depth + 1)


def main():
    name = sys.argv[1]
    deadline = time.time() + float(sys.argv[2] if len(sys.argv) > 2 else 30)
    while time.time() < deadline:
        try:
            app = find_app(name)
            if app is not None:
                rows = [(n.getRoleName(), n.name or "", n.description or "") for n in walk(app)]
                if any(role == "push button" for role, _, _ in rows):
                    for row in rows:
                        print("\t".join(row))
                    return 0
        except Exception as error:  # the tree may change while it is read; read it again
            print(f"retrying: {error}", file=sys.stderr)
        time.sleep(0.3)
    print(f"no accessible program named {name!r}", file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
