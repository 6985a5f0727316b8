#!/usr/bin/env python3
"""The shuffled runs end on one line that gives their result: how many test
programs passed, or which of them failed, with the status to match; a failed
run says the command that repeats it, with the seed the program was given.
The test programs here are small stand-ins that pass, or fail in one shard."""
import os
import re
import subprocess
import sys
import tempfile

RUN_SHUFFLED = sys.argv[1]

PASSING = "#!/bin/sh\nexit 0\n"
# Fails in one shard of every seed, as a test that depends on another would,
# and notes the order it was given in a file beside it.
FAILING = ('#!/bin/sh\n[ "$GTEST_SHARD_INDEX" = 1 ] && '
           '{ echo "$2" >>"$0.seeds"; echo "FAILED one test"; exit 1; }\nexit 0\n')

# (programs in the build, status, the last line)
CASES = [
    ({"a_tests": PASSING, "b_tests": PASSING}, 0,
     "shuffled runs: all 2 test programs passed (3 seeds, 4 shards each)"),
    ({"a_tests": PASSING, "b_tests": FAILING, "c_tests": PASSING}, 1,
     "shuffled runs: 1 of 3 test programs failed: b_tests"),
    ({}, 0, "shuffled runs: no test programs in {build}/bin"),
]


def main():
    failed = 0
    for programs, status, last in CASES:
        with tempfile.TemporaryDirectory() as build:
            os.mkdir(os.path.join(build, "bin"))
            for name, text in programs.items():
                path = os.path.join(build, "bin", name)
                with open(path, "w") as f:
                    f.write(text)
                os.chmod(path, 0o755)
            r = subprocess.run([RUN_SHUFFLED, build], capture_output=True, text=True,
                               env=dict(os.environ, JOBS="4"), timeout=120)
            lines = r.stdout.splitlines()
            want = last.format(build=build)
            if r.returncode != status or not lines or lines[-1] != want:
                print(f"{sorted(programs)}: status {r.returncode}, wanted {status}; "
                      f"last line {lines[-1] if lines else None!r}, wanted {want!r}\n"
                      f"{r.stdout}{r.stderr}")
                failed += 1
            for name in programs:
                seeds = os.path.join(build, "bin", name + ".seeds")
                if not os.path.exists(seeds):
                    continue
                with open(seeds) as f:
                    given = sorted(f.read().split())
                path = os.path.join(build, "bin", name)
                repeats = sorted(re.findall(
                    "repeat with: GTEST_TOTAL_SHARDS=4 GTEST_SHARD_INDEX=1 " + re.escape(path) +
                    r" --gtest_shuffle (--gtest_random_seed=\d+)$", r.stdout, re.M))
                if len(given) != 3 or repeats != given:
                    print(f"{name}: the runs were given {given}, the report repeats {repeats}\n"
                          f"{r.stdout}")
                    failed += 1
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
