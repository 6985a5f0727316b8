#!/usr/bin/env python3
"""Turn the message catalogue into a header of C string literals.

Each entry of the catalogue is a line "NUMBER<TAB>TEXT"; lines that are empty
or begin with "#" are comments.  TEXT may hold the escapes \\n, \\t and \\\\.
The header defines OV_CATFMT_<NUMBER> as the text, so that a build with
OV_CATALOG_CHECK set lets the compiler's printf check judge every call that
formats a catalogue text.
"""
import sys


def parse(path):
    entries = {}
    with open(path, encoding="utf-8") as f:
        for lineno, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            num, sep, text = line.partition("\t")
            if not sep or not num.isdigit():
                sys.exit(f"{path}:{lineno}: expected NUMBER<TAB>TEXT")
            if num in entries:
                sys.exit(f"{path}:{lineno}: number {num} given twice")
            entries[num] = text
    return entries


def c_literal(text):
    out = []
    i = 0
    while i < len(text):
        c = text[i]
        if c == "\\" and i + 1 < len(text) and text[i + 1] in "nt\\":
            out.append("\\" + text[i + 1])
            i += 2
            continue
        if c == '"':
            out.append('\\"')
        elif c == "\\":
            out.append("\\\\")
        else:
            out.append(c)
        i += 1
    return '"' + "".join(out) + '"'


def main():
    src, dst = sys.argv[1], sys.argv[2]
    entries = parse(src)
    lines = ["// Generated from the message catalogue; do not edit.", "#pragma once"]
    for num, text in sorted(entries.items(), key=lambda kv: int(kv[0])):
        lines.append(f"#define OV_CATFMT_{num} {c_literal(text)}")
    with open(dst, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
