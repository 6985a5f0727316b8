#!/usr/bin/env python3
"""One maildrop reached by several ports and names is fetched once.

With `preserve` the mail stays on the server, and the record of fetched
messages keeps each message from coming twice.  The table fetches from the
Dovecot the test starts over POP3 with STLS, then POP3S, then with the host
spelled "localhost" instead of 127.0.0.1 on each port, new mail arriving
between the rows; then a record in the form of an earlier version (named by
the host as typed and the port) must be taken over, not fetched past.
After each row every message delivered so far is in the in-box exactly once
(Python's mailbox, by Message-ID), and orvex-term ended with status 0.

Usage: pop_spellings_test.py ORVEX_TERM
"""
import glob
import mailbox
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
from dovecot_server import Dovecot  # noqa: E402


def message(n):
    return (f"From: Sender {n} <s{n}@example.org>\nTo: tester@example.org\n"
            f"Subject: spelling {n}\nMessage-ID: <{n}@spellings.example>\n\n"
            f"Body of {n}.\nFrom here a line that is escaped.\n").encode()


def main():
    term = os.path.abspath(sys.argv[1])
    if not Dovecot.available():
        print("no dovecot")
        return 77
    failures = []
    with tempfile.TemporaryDirectory() as home:
        os.chmod(home, 0o755)
        os.mkdir(os.path.join(home, "dovecot"))
        with Dovecot(os.path.join(home, "dovecot")) as d:
            inbox = os.path.join(home, "inbox")
            win = os.path.join(home, "win")
            open(inbox, "w").close()
            delivered = []

            def deliver(count):
                for _ in range(count):
                    n = len(delivered)
                    d.deliver(f"spelling-{n}", message(n))
                    delivered.append(f"<{n}@spellings.example>")

            def fetch(label, host, port, pop3s):
                rc = os.path.join(home, "rc")
                with open(rc, "w") as f:
                    f.write(f"set connected\nset pop_user={d.user}\nset pop_ca_file={d.ca_file}\n"
                            f"set pop_options=\"preserve{' pop3s' if pop3s else ''}\"\n")
                env = {"HOME": home, "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
                       "TMPDIR": home, "ORVEX_WINDIR": win, "MAIL": inbox, "LANG": "C.UTF-8",
                       "MAILHOST": f"{host}:{port}", "PASSWD": d.password}
                run = subprocess.run([term, "-n", "-I", rc, "-e", "echo"], env=env, cwd=home,
                                     stdin=subprocess.DEVNULL, capture_output=True)
                said = (run.stdout + run.stderr).decode(errors="replace")
                if run.returncode != 0:
                    failures.append(f"{label}: status {run.returncode}: {said}")
                ids = [m["Message-ID"] for m in mailbox.mbox(inbox)]
                twice = sorted({i for i in ids if ids.count(i) > 1})
                if twice:
                    failures.append(f"{label}: {len(twice)} message(s) twice in the in-box, "
                                    f"{len(ids)} for {len(delivered)}")
                if sorted(set(ids)) != sorted(delivered):
                    failures.append(f"{label}: the in-box holds {len(set(ids))} of "
                                    f"{len(delivered)} messages")
                print(f"{label}: {len(ids)} in the in-box")

            rows = [
                ("STLS on 127.0.0.1", "127.0.0.1", d.port, False),
                ("POP3S on 127.0.0.1", "127.0.0.1", d.tls_port, True),
                ("POP3S on localhost", "localhost", d.tls_port, True),
                ("STLS on localhost", "localhost", d.port, False),
            ]
            for label, host, port, pop3s in rows:
                deliver(20)
                fetch(label, host, port, pop3s)
            # A record as an earlier version named it: taken over, so
            # nothing comes again, and not left behind.
            records = glob.glob(os.path.join(win, "pop", "*.uidl"))
            if len(records) != 1:
                failures.append(f"one maildrop, records: {records}")
            else:
                older = os.path.join(win, "pop", f"{d.user}@localhost_{d.port}.uidl")
                os.rename(records[0], older)
                deliver(3)
                fetch("an earlier version's record", "localhost", d.port, False)
                if os.path.exists(older):
                    failures.append("the earlier version's record is still there")
    for f in failures:
        print(f)
    print("ok" if not failures else f"{len(failures)} failure(s)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
