#!/usr/bin/env python3
"""Prints what Python's glob makes of the patterns of glob_expand_test.cpp.

The tree below is the one the test builds (keep the two alike).  Each
pattern is globbed in the tree's top directory and its names are printed,
sorted (glob lists them in the order the directory gives), as the `python`
field of a row of the test's table.  Run it and compare, or paste:

    python3 tests/shell/glob_oracle.py
"""
import glob
import os
import tempfile

FILES = ["a.txt", "B.TXT", "c.c", "a*b", "x{y", ".hidden", ".h2.txt",
         "dir/x.txt", "dir/y.c", "dir/sub/z.txt", "dir2/x.txt", "d[1]/q.txt"]
DIRS = ["empty_dir"]

PATTERNS = [
    "*.txt", "*", "**", "?.TXT", ".*", "*/*.txt", "dir/*/z.txt", "*/", "*/*/",
    "[a-c].*", "./*.c", "dir", "dir/", "d[[]1]", "a[*]b", "x{y", "[abc",
    "*/nosuch", "a.txt/*", "empty_dir/*", "nosuch*", "",
    "nosuch.txt", "a=*b", "d=[1]", "[!a]*", "{dir,dir2}/x.txt",
    "{dir2,dir}/*.txt", "*.{txt,c}", "{a,a}.txt",
]


def c_string(s):
    return '"' + s.replace("\\", "\\\\").replace('"', '\\"') + '"'


def main():
    with tempfile.TemporaryDirectory() as top:
        for d in DIRS:
            os.makedirs(os.path.join(top, d))
        for f in FILES:
            path = os.path.join(top, f)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            open(path, "w").close()
        os.chdir(top)
        for p in PATTERNS:
            names = sorted(glob.glob(p))
            print(f"{c_string(p)}: {{{', '.join(c_string(n) for n in names)}}}")
        os.chdir("/")


if __name__ == "__main__":
    main()
