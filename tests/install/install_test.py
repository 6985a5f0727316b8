#!/usr/bin/env python3
"""Installs the build into a fresh prefix and runs the installed orvex-term,
which must find its library files there on its own (no OVLIB, no -L).  Its
manual page is installed beside it and describes the options -help lists,
no more and no fewer.

Arguments: the cmake program and the build directory.
"""
import os
import re
import subprocess
import sys
import tempfile


def help_options(text):
    """The option words of the -help listing: "-eval" of "-eval[!] ..."."""
    return {m.group(1) for m in re.finditer(r"^    (-[A-Za-z]+)", text, re.M)}


def manual_options(text):
    """The option words of the manual page's OPTIONS section: the word
    after each ".TP", as ".B \\-name" or ".BI \\-name ..." writes it."""
    section = re.search(r"^\.SH OPTIONS\n(.*?)^\.SH ", text, re.M | re.S)
    if not section:
        return set()
    found = set()
    for m in re.finditer(r"^\.TP\n\.BI? \"?\\-([A-Za-z]+)", section.group(1), re.M):
        found.add("-" + m.group(1))
    return found


def main():
    cmake, build = sys.argv[1], sys.argv[2]
    with tempfile.TemporaryDirectory() as made:
        top = os.path.realpath(made)
        prefix, home = os.path.join(top, "prefix"), os.path.join(top, "home")
        os.mkdir(home)
        subprocess.run([cmake, "--install", build, "--prefix", prefix], check=True,
                       stdout=subprocess.DEVNULL)
        program = os.path.join(prefix, "bin", "orvex-term")
        lib = os.path.join(prefix, "share", "orvex")
        missing = [f for f in ("messages.cat", "variable", "system.rc")
                   if not os.path.isfile(os.path.join(lib, f))]
        if missing:
            print(f"not installed in {lib}: {' '.join(missing)}")
            return 1
        env = {"HOME": home, "PATH": os.environ.get("PATH", "/usr/bin:/bin"), "USER": "tester"}
        for k in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            if k in os.environ:
                env[k] = os.environ[k]

        def run(*args):
            return subprocess.run([program, *args], stdin=subprocess.DEVNULL,
                                  capture_output=True, text=True, env=env, cwd=home, timeout=60)

        manual = os.path.join(prefix, "share", "man", "man1", "orvex-term.1")
        if not os.path.isfile(manual):
            print(f"no manual page at {manual}")
            return 1
        usage = run("-help")
        with open(manual, encoding="utf-8") as f:
            described = manual_options(f.read())
        listed = help_options(usage.stdout)
        if not listed or described != listed:
            print(f"the manual page and -help differ: only in the manual "
                  f"{sorted(described - listed)}, only in -help {sorted(listed - described)}")
            return 1

        calc = run("-n!", "-e", "calc 1+2")
        if calc.stdout != "3\n" or calc.stderr or calc.returncode != 0:
            print(f"calc: status {calc.returncode}, output {calc.stdout!r}, errors {calc.stderr!r}")
            return 1
        # The library in use is the installed one, and system.rc is read.
        listing = run("-e", "set")
        want = f"cmd_help     \t{prefix}/bin/../share/orvex/command.hlp"
        if want not in listing.stdout.splitlines() or listing.returncode != 0:
            print(f"set: status {listing.returncode}, wanted {want!r} in:\n{listing.stdout}"
                  f"{listing.stderr}")
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
