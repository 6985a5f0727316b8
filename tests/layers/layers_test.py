#!/usr/bin/env python3
"""The include-order check passes on the tree and fails on each planted
upward include (or an unplaced directory) in a copy of it."""
import os
import shutil
import subprocess
import sys
import tempfile

CHECK, SRC = sys.argv[1], sys.argv[2]

# (file to plant in, line planted, text the report must hold)
PLANTS = [
    ("msgs/folder/dates.cpp", '#include "msgs/cmds/pick.h"\n', "msgs/folder includes"),
    ("general/glist.cpp", '#include "shell/cmdtab.h"\n', "general includes"),
    ("msgs/mime/mime_types.h", '#include "msgs/addr/addrs.h"\n', "msgs/mime includes"),
    ("shell/argv.cpp", '#include "msgs/folder/folder_rec.h"\n', "shell includes"),
    ("msgs/folder/hcache.cpp", '#include "msgs/compose/composition.h"\n', "msgs/folder includes"),
    ("msgs/compose/edit_file.cpp", '#include "msgs/cmds/msgs_install.h"\n', "msgs/compose includes"),
    # The terminal front end is linked only by the terminal program: no
    # library of the engine may include it.
    ("msgs/cmds/mail_cmd.cpp", '#include "term/line_input.h"\n', "msgs/cmds includes"),
    ("shell/ask.cpp", '#include "term/term_front_end.h"\n', "shell includes"),
    ("syncstore/sync_scenario.cpp", '#include "term/term_timer.h"\n', "syncstore includes"),
    # Only the toolkit's platform layer includes the window toolkit.
    ("msgs/folder/dates.cpp", "#include <QWidget>\n", "window toolkit"),
    ("shell/front_end.h", "#include <QtCore/QString>\n", "window toolkit"),
    ("term/term_main.cpp", "#  include <QApplication>\n", "window toolkit"),
    ("msgs/newlib/thing.cpp", "int x;\n", "not in the order"),
]


# Plants the check must accept: the toolkit's platform layer includes it.
ACCEPTED = [
    ("platform/qt/qt_window.cpp", "#include <QWidget>\n"),
]


def run(src):
    return subprocess.run([sys.executable, CHECK, src], capture_output=True, text=True)


def main():
    failed = 0
    r = run(SRC)
    if r.returncode != 0:
        print("the tree itself fails the check:\n" + r.stdout)
        failed += 1
    with tempfile.TemporaryDirectory() as tmp:
        for path, line, expect in PLANTS:
            copy = os.path.join(tmp, "src")
            shutil.rmtree(copy, ignore_errors=True)
            shutil.copytree(SRC, copy)
            target = os.path.join(copy, path)
            os.makedirs(os.path.dirname(target), exist_ok=True)
            with open(target, "a") as f:
                f.write(line)
            r = run(copy)
            if r.returncode != 1 or expect not in r.stdout or path not in r.stdout:
                print(f"planted {line.strip()!r} in {path}: status {r.returncode}, "
                      f"output {r.stdout!r}")
                failed += 1
        for path, line in ACCEPTED:
            copy = os.path.join(tmp, "src")
            shutil.rmtree(copy, ignore_errors=True)
            shutil.copytree(SRC, copy)
            target = os.path.join(copy, path)
            os.makedirs(os.path.dirname(target), exist_ok=True)
            with open(target, "a") as f:
                f.write(line)
            r = run(copy)
            if r.returncode != 0:
                print(f"planted {line.strip()!r} in {path}: refused: {r.stdout!r}")
                failed += 1
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
