#!/usr/bin/env python3
"""Fills in the oracle answers of tests/general/regex_test.cpp.

The rows between "// oracle cases begin" and "// oracle cases end" read
{"name", PATTERN, TEXT, "answer"}, each field a C++ string literal (plain with
the escapes \\\\ \\" \\n \\t, or raw R"(...)").  Every pattern is run against
its text by an outside engine of the same dialect (Emacs in batch mode, see
regex_oracle.el), and the answer field of each row is replaced by what it
said.  Needs the emacs program (Debian: emacs-nox).

Usage: tests/general/regex_oracle.py [path of regex_test.cpp]
"""
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
BEGIN = "// oracle cases begin"
END = "// oracle cases end"
ESCAPES = {"\\": "\\", '"': '"', "n": "\n", "t": "\t"}


def literals(text):
    """The C++ string literals in text, as (value, start, end) triples."""
    out, i = [], 0
    while i < len(text):
        if text.startswith('R"(', i):
            j = text.index(')"', i + 3)
            out.append((text[i + 3:j], i, j + 2))
            i = j + 2
        elif text[i] == '"':
            j, value = i + 1, []
            while text[j] != '"':
                if text[j] == "\\":
                    value.append(ESCAPES[text[j + 1]])
                    j += 2
                else:
                    value.append(text[j])
                    j += 1
            out.append(("".join(value), i, j + 1))
            i = j + 1
        else:
            i += 1
    return out


def elisp_string(s):
    return '"' + s.replace("\\", "\\\\").replace('"', '\\"') + '"'


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "regex_test.cpp")
    source = open(path, encoding="utf-8").read()
    top = source.index(BEGIN)
    bottom = source.index(END)
    region = source[top:bottom]
    found = literals(region)
    if len(found) % 4:
        sys.exit("regex_oracle: every row needs name, pattern, text and answer")
    rows = [found[k:k + 4] for k in range(0, len(found), 4)]
    with tempfile.NamedTemporaryFile("w", suffix=".el", delete=False) as f:
        for _, pattern, text, _ in rows:
            f.write("(%s %s)\n" % (elisp_string(pattern[0]), elisp_string(text[0])))
        cases = f.name
    try:
        run = subprocess.run(["emacs", "--batch", "-Q", "-l", os.path.join(HERE, "regex_oracle.el"), cases],
                             capture_output=True, text=True, check=True)
    finally:
        os.unlink(cases)
    answers = run.stdout.splitlines()
    if len(answers) != len(rows):
        sys.exit("regex_oracle: %d answers for %d cases\n%s" % (len(answers), len(rows), run.stderr))
    # Replace the answer fields from the last one back, so offsets hold.
    changed = 0
    for row, ans in reversed(list(zip(rows, answers))):
        value, start, end = row[3]
        if value != ans:
            changed += 1
            print("%s: %s -> %s" % (row[0][0], value, ans))
        region = region[:start] + '"' + ans + '"' + region[end:]
    open(path, "w", encoding="utf-8").write(source[:top] + region + source[bottom:])
    print("regex_oracle: %d cases, %d answers changed" % (len(rows), changed))


if __name__ == "__main__":
    main()
