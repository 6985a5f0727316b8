#!/usr/bin/env python3
"""Installs the build into a fresh prefix and runs the installed orvex-term,
which must find its library files there on its own (no OVLIB, no -L).

Arguments: the cmake program and the build directory.
"""
import os
import subprocess
import sys
import tempfile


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
