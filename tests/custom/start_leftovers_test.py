#!/usr/bin/env python3
"""A start removes what killed sessions left in the private directory and
the configuration directory, and nothing of a process that still runs.

The leftovers are those a kill -9 leaves, named as the engine names them
with their owner "<pid>@<host>": the private copy of a folder (.fld), an
import file loaded as a folder and its dot-lock (.v7i, .v7i.lock), and the
temporary files of a rewrite of the record of fetched POP messages and of
its note.  Their owners are a process that ended and was waited for, and
one killed and not yet waited for (its number is still taken); the same
names owned by the test itself, which runs, stay, and so does the record.

Usage: start_leftovers_test.py ORVEX_TERM
"""
import os
import re
import signal
import socket
import subprocess
import sys
import tempfile


def host_tag():
    return re.sub(r"[^A-Za-z0-9.-]", "_", socket.gethostname() or "localhost")


def main():
    term = os.path.abspath(sys.argv[1])
    failures = []
    ended = subprocess.Popen(["true"])
    ended.wait()
    killed = subprocess.Popen(["sleep", "600"])
    killed.send_signal(signal.SIGKILL)
    # Not waited for yet: its number stays taken until the end of the test.
    with tempfile.TemporaryDirectory() as home:
        private = os.path.join(home, "orvex-%d" % os.geteuid())
        pop = os.path.join(home, "win", "pop")
        os.makedirs(private, mode=0o700)
        os.makedirs(pop)
        h = host_tag()
        gone, kept = [], []
        for owner, into in ((ended.pid, gone), (killed.pid, gone), (os.getpid(), kept)):
            tag = f"{owner}@{h}"
            into += [os.path.join(private, f"ovfld{owner % 1000:03d}.{tag}.fld"),
                     os.path.join(private, f"ovv7i{owner % 1000:03d}.{tag}.v7i"),
                     os.path.join(private, f"ovv7i{owner % 1000:03d}.{tag}.v7i.lock"),
                     os.path.join(pop, f"tester@127.0.0.1.uidl.Ab12Cd.{tag}"),
                     os.path.join(pop, f"tester@127.0.0.1.uidl.pending.Xy34Zw.{tag}")]
        record = os.path.join(pop, "tester@127.0.0.1.uidl")
        kept.append(record)
        for path in gone + kept:
            with open(path, "w") as f:
                f.write("uid-%d\n" % len(path) * (1000 if ".uidl." in path else 0))
        env = {"HOME": home, "PATH": os.environ.get("PATH", "/usr/bin:/bin"), "TMPDIR": home,
               "ORVEX_WINDIR": os.path.join(home, "win"), "MAIL": os.path.join(home, "inbox"),
               "LANG": "C.UTF-8"}
        open(env["MAIL"], "w").close()
        run = subprocess.run([term, "-n", "-e", "echo"], env=env, cwd=home,
                             stdin=subprocess.DEVNULL, capture_output=True)
        if run.returncode != 0:
            failures.append(f"the start failed: {run.returncode} {run.stdout + run.stderr!r}")
        for path in gone:
            if os.path.exists(path):
                failures.append(f"left: {os.path.relpath(path, home)}")
        for path in kept:
            if not os.path.exists(path):
                failures.append(f"removed though its owner runs: {os.path.relpath(path, home)}")
    killed.wait()
    for f in failures:
        print(f)
    print("ok" if not failures else f"{len(failures)} failure(s)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
