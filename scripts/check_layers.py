#!/usr/bin/env python3
"""Fails when a source file includes a header of a library above its own.

Each directory of src/ is one library target; the targets stand in the order
below, and a file may include headers of its own directory and of the
directories before it, never of one after it.  A directory that is not in
the order is an error too, so that a new library takes its place on purpose.

A header of the window toolkit (<QWidget>, <QtCore/QString>, ...) may be
included only by the toolkit's own platform layer, QT_LAYER: everything
else reaches the windows through that layer.

Usage: check_layers.py [SRC_DIR]      (default: the src/ beside scripts/)
Prints every offending include as file:line and exits 1 when there is one.
"""
import os
import re
import sys

# Lowest first.  A directory's files see their own directory and every one
# before it in this list.
ORDER = [
    "msgs/encode",
    "general",
    "compat",
    "platform/profile",
    "platform/serial",
    "shell",
    "uidefs",
    "platform/sockets",
    "msgs/mime",
    "msgs/addr",
    "msgs/folder",
    "msgs/compose",
    "msgs/send",
    "msgs/cmds",
    "custom",
    "uisupp",
    "syncstore",
    "term",
    "platform/qt",
    "platform/spell",
    "wingui/items",
    "wingui/frames",
    "wingui/windows",
    "app",
]

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
TOOLKIT_INCLUDE = re.compile(r'^\s*#\s*include\s+<(Q[A-Za-z0-9_]*|Qt[A-Za-z0-9_]*/[^>]*)>')
QT_LAYER = "platform/qt"


def target_of(rel_path):
    """The entry of ORDER that holds `rel_path` (a path below src/), the
    longest that matches; None when none does."""
    best = None
    for t in ORDER:
        if rel_path == t or rel_path.startswith(t + "/"):
            if best is None or len(t) > len(best):
                best = t
    return best


def check(src):
    rank = {t: i for i, t in enumerate(ORDER)}
    faults = []
    for root, _dirs, files in os.walk(src):
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(root, name)
            rel = os.path.relpath(path, src)
            own = target_of(os.path.dirname(rel))
            if own is None:
                faults.append(f"{rel}: its directory is not in the order of targets "
                              f"(scripts/check_layers.py)")
                continue
            with open(path, encoding="utf-8", errors="replace") as f:
                for lineno, line in enumerate(f, 1):
                    q = TOOLKIT_INCLUDE.match(line)
                    if q and own != QT_LAYER:
                        faults.append(f"{rel}:{lineno}: includes <{q.group(1)}>, a header of "
                                      f"the window toolkit, which only {QT_LAYER} may include")
                        continue
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    inc = m.group(1)
                    if "/" not in inc:
                        continue
                    dep = target_of(os.path.dirname(inc))
                    if dep is None:
                        faults.append(f"{rel}:{lineno}: includes \"{inc}\", "
                                      f"which is in no library of the order")
                    elif rank[dep] > rank[own]:
                        faults.append(f"{rel}:{lineno}: {own} includes \"{inc}\" "
                                      f"of {dep}, which stands above it")
    return faults


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    src = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "src")
    faults = check(src)
    for f in faults:
        print(f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
