#!/usr/bin/env python3
"""A folder on standard input: "orvex-term -f -" reads the mailbox piped to
it and works on it as on any folder; the messages it copies out are the
ones piped in (read back by Python's mailbox), and the private copy it
read them into is gone when it ends.  Input that is no mailbox ends the
start, as a folder named with -f that cannot be read does.

Usage: stdin_folder_test.py ORVEX_TERM
"""
import mailbox
import os
import subprocess
import sys
import tempfile

MBOX = (b"From ann@example.com Mon Jan  1 09:00:00 2024\n"
        b"From: ann@example.com\nSubject: first piped\n\nOne.\n>From the body\n\n"
        b"From bob@example.com Mon Jan  1 10:00:00 2024\n"
        b"From: bob@example.com\nSubject: second piped\n\nTwo.\n")


def run(program, scratch, data, commands):
    env = {"HOME": scratch, "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
           "TMPDIR": os.path.join(scratch, "tmp"), "MAIL": os.path.join(scratch, "spool"),
           "USER": "tester", "LOGNAME": "tester"}
    os.makedirs(env["TMPDIR"], exist_ok=True)
    argv = [program, "-f", "-", "-n!"]
    for c in commands:
        argv += ["-e", c]
    p = subprocess.run(argv, input=data, env=env, cwd=scratch, capture_output=True, timeout=60)
    return p.returncode, p.stdout.decode(errors="replace"), p.stderr.decode(errors="replace"), env["TMPDIR"]


def main():
    program = sys.argv[1]
    failures = []
    with tempfile.TemporaryDirectory() as scratch:
        out = os.path.join(scratch, "out.mbox")
        status, stdout, stderr, tmp = run(program, scratch, MBOX, ["from *", f"copy * {out}"])
        print(stdout, stderr)
        if status != 0:
            failures.append(f"status {status}")
        for s in ("first piped", "second piped"):
            if s not in stdout:
                failures.append(f"no summary of {s!r}")
        got = [m["Subject"] for m in mailbox.mbox(out)] if os.path.exists(out) else []
        if got != ["first piped", "second piped"]:
            failures.append(f"copied {got}")
        elif b">From the body" not in mailbox.mbox(out).get_bytes(0):
            failures.append("the escaped body line changed")
        left = [os.path.join(r, f) for r, _, fs in os.walk(tmp) for f in fs]
        if left:
            failures.append(f"left behind: {left}")

        status, stdout, stderr, _ = run(program, scratch, b"not a mailbox at all\n", ["from *"])
        print(stdout, stderr)
        if "first piped" in stdout:
            failures.append("an old copy was read")
        if status == 0 or "is not a folder" not in stdout + stderr:
            failures.append(f"input that is no mailbox: status {status}")
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
