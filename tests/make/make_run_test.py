#!/usr/bin/env python3
"""`make run` builds what the session needs and no more: the window
application (and the library files it depends on) when a display is there
($DISPLAY or $WAYLAND_DISPLAY), else the terminal program, never every
target of the tree with the tests; and it starts the program it built,
saying which.  Checked on the commands make would run (a dry run builds
nothing), in a table of environments."""
import os
import shlex
import subprocess
import sys

SOURCE = sys.argv[1]

CASES = [
    ("no display", {}, "orvex-term"),
    ("an X display", {"DISPLAY": ":7"}, "orvex"),
    ("a Wayland display", {"WAYLAND_DISPLAY": "wayland-1"}, "orvex"),
    ("a display, the terminal asked for", {"DISPLAY": ":7", "RUN_PROG": "orvex-term"},
     "orvex-term"),
]


def dry_run(extra):
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "RUN_PROG", "MAKEFLAGS", "MFLAGS")}
    env.update(extra)
    return subprocess.run(["make", "-n", "--no-print-directory", "run", "JOBS=1"], cwd=SOURCE,
                          capture_output=True, text=True, timeout=60, env=env)


def main():
    failures = []
    for label, extra, want in CASES:
        r = dry_run(extra)
        if r.returncode != 0:
            failures.append(f"{label}: make -n run failed:\n{r.stdout}{r.stderr}")
            continue
        lines = r.stdout.splitlines()
        builds = [shlex.split(line) for line in lines if line.startswith("cmake --build")]
        targets = [b[b.index("--target") + 1:] if "--target" in b else ["(everything)"]
                   for b in builds]
        if not builds or any(t != [want] for t in targets):
            failures.append(f"{label}: make run builds {targets}, wanted only {want}")
        if not any(line.strip().endswith(f"../../bin/{want}") for line in lines):
            failures.append(f"{label}: make run does not start {want}:\n{r.stdout}")
        if not any(f"starting {want} (" in line for line in lines):
            failures.append(f"{label}: make run does not say that it starts {want}")
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
