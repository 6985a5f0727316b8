#!/usr/bin/env python3
"""A send killed with SIGKILL at each of its steps loses nothing and doubles
nothing.

Each row sends one message with `orvex-term -s` to the recording test SMTP
server (tests/support/smtp_server.py), which stops answering at a step of
the conversation and says so; the sender is then killed.  The row "record"
lets the server take the message while the test holds the lock of the
record folder, and kills the sender once the server has it.  Then a second
session starts and ends.  Afterwards the message is on the server exactly
once or kept exactly once as a dead letter with its recipient and subject,
never both; the copy carries the Message-ID that went on the wire (where
the conversation got that far); the record holds no message the server did
not take; and no file of the killed process is left in the private
directory.

Usage: send_kill_test.py ORVEX_TERM
"""
import email
import email.policy
import fcntl
import glob
import mailbox
import os
import re
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SERVER = os.path.join(HERE, "..", "..", "support", "smtp_server.py")
# aiosmtpd is Debian's package, for Debian's interpreter.
DEBIAN_PYTHON = "/usr/bin/python3"

# name, the server's hold, whether the server ends up with the message
ROWS = [
    ("before_the_connection", "connect", False),
    ("after_mail", "mail", False),
    ("after_data", "data", False),
    ("after_the_body", "body", False),
    ("before_the_record", "", True),
]


def wait_for(what, condition, limit=60.0):
    """Waits until `condition()` holds; False when it never did."""
    end = time.monotonic() + limit
    while time.monotonic() < end:
        if condition():
            return True
        time.sleep(0.05)
    print(f"never happened: {what}")
    return False


def parse(data):
    return email.message_from_bytes(data, policy=email.policy.compat32)


def run_row(term, top, name, hold, delivered):
    home = os.path.join(top, name)
    srv = os.path.join(home, "srv")
    os.makedirs(srv)
    private = os.path.join(home, "orvex-%d" % os.geteuid())
    args = [DEBIAN_PYTHON, SERVER, srv] + (["--hold", hold] if hold else [])
    server = subprocess.Popen(args)
    failures = []
    try:
        if not wait_for("the server's port", lambda: os.path.exists(os.path.join(srv, "port")),
                        30):
            return [f"{name}: the server did not start"]
        port = int(open(os.path.join(srv, "port")).read())
        with open(os.path.join(home, "rc"), "w") as f:
            f.write(f"set connected\nset SMTPHOST=127.0.0.1:{port}\nset record=~/sent\n")
        open(os.path.join(home, "inbox"), "w").close()
        env = {"HOME": home, "PATH": os.environ.get("PATH", "/usr/bin:/bin"), "TMPDIR": home,
               "ORVEX_WINDIR": os.path.join(home, "win"), "MAIL": os.path.join(home, "inbox"),
               "LANG": "C.UTF-8"}
        record = os.path.join(home, "sent")
        locked = None
        if not hold:
            # The record's lock as a delivery agent holds it: the dot-lock
            # with our pid and the fcntl lock.
            locked = open(record, "a")
            fcntl.lockf(locked, fcntl.LOCK_EX)
            with open(record + ".lock", "w") as f:
                f.write("%d\n" % os.getpid())
        subject = f"row {name}"
        sender = subprocess.Popen(
            [term, "-n", "-I", os.path.join(home, "rc"), "-s", subject, "bob@example.org"],
            stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            env=env, cwd=home)
        sender.stdin.write(f"The body of {name}.\nFrom here on a second line.\n".encode())
        sender.stdin.close()
        if hold:
            reached = wait_for(f"{name}: the hold", lambda: os.path.exists(
                os.path.join(srv, "held")))
        else:
            # Taken by the server, and the sender knows it: its edit file,
            # which would bring the composition back, is gone.
            reached = wait_for(f"{name}: the message taken", lambda: os.path.exists(
                os.path.join(srv, "msg-1")) and not glob.glob(os.path.join(private, "*.ed")))
        if not reached:
            failures.append(f"{name}: the sender never got to the step")
        if sender.poll() is not None:
            failures.append(f"{name}: the sender ended before it was killed ({sender.returncode})")
        sender.kill()
        sender.wait()
        if locked:
            os.unlink(record + ".lock")
            locked.close()
        server.terminate()
        server.wait()

        # The next session starts and ends.
        nxt = subprocess.run([term, "-n", "-I", os.path.join(home, "rc"), "-e", "echo"],
                             stdin=subprocess.DEVNULL, capture_output=True, env=env, cwd=home)
        said = nxt.stdout.decode(errors="replace") + nxt.stderr.decode(errors="replace")

        on_server = [parse(open(p, "rb").read())
                     for p in sorted(glob.glob(os.path.join(srv, "msg-*")))]
        dead_path = os.path.join(home, "dead.ltr")
        dead = list(mailbox.mbox(dead_path)) if os.path.exists(dead_path) else []
        copies = [m for m in on_server + dead if m["Subject"] == subject]
        ids = [m["Message-Id"] for m in on_server + dead]
        if len(copies) != 1 or len(on_server) + len(dead) != 1:
            failures.append(f"{name}: {len(on_server)} on the server and {len(dead)} kept, "
                            "not one copy in all")
        if len(set(ids)) != len(ids) or None in ids:
            failures.append(f"{name}: Message-IDs not one each: {ids}")
        if len(on_server) != (1 if delivered else 0):
            failures.append(f"{name}: {len(on_server)} on the server")
        for m in dead:
            if m["To"] != "bob@example.org" or m["Subject"] != subject:
                failures.append(f"{name}: the dead letter lost its headers: {m.items()}")
            if f"The body of {name}." not in m.get_payload():
                failures.append(f"{name}: the dead letter lost its body")
        if dead and "dead.ltr" not in said:
            failures.append(f"{name}: the next session kept it without a word: {said!r}")
        wire = open(os.path.join(srv, "wire.log"), "rb").read().decode(errors="replace")
        sent_ids = re.findall(r"(?im)^Message-Id: (\S+)\r$", wire)
        if sent_ids and [m["Message-Id"] for m in copies] != sent_ids[:1]:
            failures.append(f"{name}: the copy is not the message on the wire: {sent_ids} {ids}")
        if os.path.exists(record) and len(mailbox.mbox(record)) != 0:
            failures.append(f"{name}: the record holds a message the sender did not finish")
        left = os.listdir(private) if os.path.isdir(private) else []
        if left:
            failures.append(f"{name}: the killed sender's files are left: {left}")
    finally:
        if server.poll() is None:
            server.terminate()
            server.wait()
    return failures


def main():
    term = os.path.abspath(sys.argv[1])
    probe = subprocess.run([DEBIAN_PYTHON, "-c", "import aiosmtpd"], capture_output=True)
    if probe.returncode != 0:
        print("python3-aiosmtpd is not installed")
        return 77
    failures = []
    with tempfile.TemporaryDirectory() as top:
        for name, hold, delivered in ROWS:
            row = run_row(term, top, name, hold, delivered)
            print(f"{name}: {'ok' if not row else 'failed'}")
            failures += row
    for f in failures:
        print(f)
    print("ok" if not failures else f"{len(failures)} failure(s)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
