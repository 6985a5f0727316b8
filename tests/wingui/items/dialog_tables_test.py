#!/usr/bin/env python3
"""The dialog template compiler refuses malformed templates with the file,
the line and what is wrong, writes nothing then, and compiles a good one
into the table the program links.

Usage: dialog_tables_test.py scripts/dialog_tables.py
"""
import os
import subprocess
import sys
import tempfile

HEAD = 'DIALOG 150, 100, 40\nCAPTION "Test"\nFONT 8, "Sans Serif"\n'
OK_LINE = 'CONTROL "OK", 1, DEFPUSHBUTTON, WS_TABSTOP, 7, 7, 50, 14\n'

# (what is wrong, file name, text, the message expected after "name:")
BAD = [
    ("a file name without the id", "close.dlg", HEAD + OK_LINE, "close.dlg: error: the file's name"),
    ("an id not the file name's", "151-test.dlg", HEAD + OK_LINE, "151-test.dlg:1: error: the dialog id 150"),
    ("DIALOG not first", "150-test.dlg", 'CAPTION "Test"\n' + HEAD, ":1: error: the first statement must be DIALOG"),
    ("an unknown statement", "150-test.dlg", HEAD + "BUTTON 1\n", ":4: error: unknown statement 'BUTTON'"),
    ("an unknown class", "150-test.dlg", HEAD + 'CONTROL "OK", 1, BUTTN, 0, 7, 7, 50, 14\n',
     ":4: error: unknown class 'BUTTN'"),
    ("a style word of another class", "150-test.dlg",
     HEAD + 'CONTROL "OK", 1, PUSHBUTTON, LBS_SORT, 7, 7, 50, 14\n',
     ":4: error: style word 'LBS_SORT' is not one of PUSHBUTTON's"),
    ("a count of arguments short", "150-test.dlg", HEAD + 'CONTROL "OK", 1, PUSHBUTTON, 0, 7, 7, 50\n',
     ":4: error: CONTROL takes"),
    ("a number that is none", "150-test.dlg", HEAD + 'CONTROL "OK", 1, PUSHBUTTON, 0, 7, seven, 50, 14\n',
     ":4: error: y must be a whole number, not 'seven'"),
    ("a quoted number", "150-test.dlg", HEAD + 'CONTROL "OK", "1", PUSHBUTTON, 0, 7, 7, 50, 14\n',
     ":4: error: the control id must be a whole number"),
    ("a bare text", "150-test.dlg", HEAD + "CONTROL OK, 1, PUSHBUTTON, 0, 7, 7, 50, 14\n",
     ":4: error: the control's text must be a quoted text"),
    ("an open quote", "150-test.dlg", HEAD + 'CONTROL "OK, 1, PUSHBUTTON, 0, 7, 7, 50, 14\n',
     ":4: error: a text without its closing quote"),
    ("a width of nothing", "150-test.dlg", HEAD + 'CONTROL "OK", 1, PUSHBUTTON, 0, 7, 7, 0, 14\n',
     ":4: error: the width 0 is outside"),
    ("an id given twice", "150-test.dlg", HEAD + OK_LINE + 'CONTROL "No", 1, PUSHBUTTON, 0, 7, 25, 50, 14\n',
     ":5: error: control id 1 was given on line 4 too"),
    ("a button without an id", "150-test.dlg", HEAD + 'CONTROL "OK", -1, PUSHBUTTON, 0, 7, 7, 50, 14\n',
     ":4: error: a PUSHBUTTON needs an id"),
    ("no caption", "150-test.dlg", 'DIALOG 150, 100, 40\nFONT 8, ""\n' + OK_LINE, "150-test.dlg: error: no CAPTION"),
    ("no controls", "150-test.dlg", HEAD, "150-test.dlg: error: no CONTROL statement"),
    ("items for a control not yet given", "150-test.dlg", HEAD + 'ITEMS 5, "a"\n' + OK_LINE,
     ":4: error: ITEMS for control 5, which no CONTROL line before it has"),
    ("items for a button", "150-test.dlg", HEAD + OK_LINE + 'ITEMS 1, "a", "b"\n',
     ":5: error: ITEMS for control 1, which is no LISTBOX or COMBOBOX"),
]


def run(compiler, out, paths):
    return subprocess.run([sys.executable, compiler, out] + paths, capture_output=True, text=True)


def main():
    compiler = sys.argv[1]
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "tables.cpp")
        for what, name, text, message in BAD:
            d = os.path.join(tmp, str(len(os.listdir(tmp))))
            os.mkdir(d)
            path = os.path.join(d, name)
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)
            r = run(compiler, out, [path])
            if r.returncode != 1 or message not in r.stderr or not r.stderr.startswith(path):
                failures.append(f"{what}: status {r.returncode}, said {r.stderr.strip()!r}, wanted {message!r}")
            if os.path.exists(out):
                failures.append(f"{what}: a table was written")

        good = os.path.join(tmp, "150-test.dlg")
        with open(good, "w", encoding="utf-8") as f:
            f.write(HEAD.replace('"Test"', '"T\\"e\\\\st \u00e9"') + OK_LINE +
                    'CONTROL "L", 1021, LISTBOX, LBS_NOTIFY|WS_TABSTOP, 7, 25, 50, 10\n'
                    'ITEMS 1021, "One, two", ""\n')
        r = run(compiler, out, [good])
        table = open(out, encoding="utf-8").read() if os.path.exists(out) else ""
        for want in ('{150, "test", "T\\"e\\\\st \\303\\251", "Sans Serif", 8, 100, 40, {',
                     '{"OK", 1, "DEFPUSHBUTTON", 0x10000u, 7, 7, 50, 14, {}},',
                     '{"L", 1021, "LISTBOX", 0x10001u, 7, 25, 50, 10, {"One, two", ""}},'):
            if r.returncode != 0 or want not in table:
                failures.append(f"the good template: status {r.returncode} {r.stderr.strip()!r}, no {want!r}")

        twin_dir = os.path.join(tmp, "twin")
        os.mkdir(twin_dir)
        twin = os.path.join(twin_dir, "150-other.dlg")
        with open(twin, "w", encoding="utf-8") as f:
            f.write(HEAD + OK_LINE)
        r = run(compiler, os.path.join(tmp, "t2.cpp"), [good, twin])
        if r.returncode != 1 or "dialog 150 is also" not in r.stderr:
            failures.append(f"two files of one id: status {r.returncode}, said {r.stderr.strip()!r}")

    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
