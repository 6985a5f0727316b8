#!/usr/bin/env python3
"""`make run` builds what the session needs, the terminal program (and the
library files it depends on), not every target of the tree with the tests.
Checked on the commands make would run (a dry run builds nothing)."""
import shlex
import subprocess
import sys

SOURCE = sys.argv[1]


def main():
    r = subprocess.run(["make", "-n", "--no-print-directory", "run", "JOBS=1"], cwd=SOURCE,
                       capture_output=True, text=True, timeout=60)
    if r.returncode != 0:
        print(f"make -n run failed:\n{r.stdout}{r.stderr}")
        return 1
    builds = [shlex.split(line) for line in r.stdout.splitlines()
              if line.startswith("cmake --build")]
    targets = [b[b.index("--target") + 1:] if "--target" in b else ["(everything)"]
               for b in builds]
    if not builds or any(t != ["orvex-term"] for t in targets):
        print(f"make run builds {targets}, wanted only orvex-term:\n{r.stdout}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
