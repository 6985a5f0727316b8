#!/usr/bin/env python3
"""Fetches 10,000 messages (about 175 MB) from a private Dovecot on loopback
three ways in one run and prints their times side by side: Python's poplib
on one connection (STLS, RETR of every message, nothing written), orvex-term
(STLS, each message appended to an mbox in-box under the mailbox lock,
synced before it is recorded), and fetchmail delivering through procmail
into an mbox in-box of the same kind.  Every run keeps the mail on the
server, so all three fetch the same maildrop.

Usage: pop_compare.py <release build directory>
POP_BENCH_MESSAGES sets another number of messages.
"""
import os
import poplib
import random
import shutil
import ssl
import subprocess
import sys
import tempfile
import time

top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(top, "tests", "support"))
from dovecot_server import Dovecot  # noqa: E402

poplib._MAXLINE = 1 << 24
WORDS = ("the mail client fetches new messages from the post office and keeps "
         "every one of them exactly once in the system mailbox").split()


def make_message(rng, n):
    size = rng.randint(2000, 33000)
    head = (f"From: Sender {n} <sender{n}@example.org>\nTo: tester@example.org\n"
            f"Subject: benchmark message {n}\nMessage-ID: <{n}@bench.example>\n"
            f"Date: Tue, 29 Dec 2026 09:00:00 +0000\n\n")
    lines, total = [], len(head)
    while total < size:
        line = " ".join(rng.choice(WORDS) for _ in range(12)) + "\n"
        if rng.random() < 0.01:
            line = "From the body, a line that must be escaped\n"
        lines.append(line)
        total += len(line)
    return (head + "".join(lines)).encode()


def count_separators(path):
    n = 0
    with open(path, "rb") as f:
        for line in f:
            if line.startswith(b"From "):
                n += 1
    return n


def timed(argv, env, errors):
    t0 = time.perf_counter()
    with open(errors, "wb") as err:
        subprocess.run(argv, env=env, stdout=subprocess.DEVNULL, stderr=err, check=False)
    return time.perf_counter() - t0


def complain(name, errors, got, want):
    """Shows what a client wrote on its error output when it fetched too little."""
    if got != want:
        with open(errors, "rb") as f:
            text = f.read().decode(errors="replace")
        print(f"{name} fetched {got} of {want}:\n{text[-2000:]}")


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build-release")
    term = os.path.join(build, "bin", "orvex-term")
    if not os.access(term, os.X_OK):
        print(f"pop_compare: {term} not built", file=sys.stderr)
        return 1
    if not Dovecot.available():
        print("pop_compare: dovecot is not installed (scripts/bootstrap)", file=sys.stderr)
        return 0
    count = int(os.environ.get("POP_BENCH_MESSAGES", "10000"))
    home = tempfile.mkdtemp(prefix="ov-bench-pop-")
    os.chmod(home, 0o755)  # the mail user of a server run as root must reach its maildir
    try:
        os.makedirs(os.path.join(home, "dovecot"))
        rng = random.Random(20261229)
        with Dovecot(os.path.join(home, "dovecot")) as d:
            total = 0
            for n in range(count):
                m = make_message(rng, n)
                total += len(m)
                d.deliver(f"bench-{n:05d}", m)
            mb = total / 1e6
            rows = []

            # poplib: one connection, every message retrieved, nothing written.
            t0 = time.perf_counter()
            p = poplib.POP3("127.0.0.1", d.port, timeout=120)
            p.stls(context=ssl.create_default_context(cafile=d.ca_file))
            p.user(d.user)
            p.pass_(d.password)
            got = p.stat()[0]
            for n in range(1, got + 1):
                p.retr(n)
            p.quit()
            rows.append(("poplib", time.perf_counter() - t0, got))

            # orvex-term: the fetch at its start, into an mbox in-box.
            inbox = os.path.join(home, "inbox")
            rc = os.path.join(home, "orvexrc")
            with open(rc, "w") as f:
                f.write(f"set connected\nset pop_user={d.user}\nset pop_ca_file={d.ca_file}\n"
                        "set pop_options=preserve\n")
            env = {"PATH": "/usr/bin:/bin", "HOME": home, "TMPDIR": home,
                   "ORVEX_WINDIR": os.path.join(home, "windir"),
                   "MAILHOST": f"127.0.0.1:{d.port}", "PASSWD": d.password, "MAIL": inbox}
            errors = os.path.join(home, "orvex.err")
            secs = timed([term, "-n", "-I", rc, "-e", "echo"], env, errors)
            rows.append(("orvex-term", secs, count_separators(inbox)))
            complain("orvex-term", errors, rows[-1][2], count)

            # fetchmail through procmail, which locks and appends as a
            # delivery agent does.
            fm = shutil.which("fetchmail")
            pm = shutil.which("procmail")
            if fm and pm:
                fm_inbox = os.path.join(home, "inbox-fetchmail")
                prc = os.path.join(home, "procmailrc")
                with open(prc, "w") as f:
                    f.write(f"LOGFILE={home}/procmail.log\n:0:\n{fm_inbox}\n")
                frc = os.path.join(home, "fetchmailrc")
                with open(frc, "w") as f:
                    f.write(f"poll 127.0.0.1 with proto POP3 port {d.port}\n"
                            f"  user '{d.user}' there with password '{d.password}' is 'root' here\n"
                            f"  options keep fetchall sslcertck sslcertfile '{d.ca_file}' sslcommonname localhost\n"
                            f"  mda '{pm} -f- -m {prc}'\n")
                os.chmod(frc, 0o600)
                fenv = dict(env, FETCHMAILHOME=home)
                errors = os.path.join(home, "fetchmail.err")
                secs = timed([fm, "-f", frc, "-N", "--nosyslog", "-i",
                              os.path.join(home, "fetchids")], fenv, errors)
                rows.append(("fetchmail", secs, count_separators(fm_inbox)
                             if os.path.exists(fm_inbox) else 0))
                complain("fetchmail", errors, rows[-1][2], count)
                if rows[-1][2] != count and os.path.exists(os.path.join(home, "procmail.log")):
                    complain("procmail", os.path.join(home, "procmail.log"), rows[-1][2], count)
            else:
                print("pop_compare: fetchmail or procmail missing; its row is left out")
    finally:
        shutil.rmtree(home, ignore_errors=True)

    base = rows[0][1]
    print(f"{count} messages, {mb:.0f} MB, from Dovecot on 127.0.0.1 (STLS)")
    print(f"{'client':<11} {'seconds':>8} {'msg/s':>8} {'MB/s':>7} {'x poplib':>9} {'messages':>9}")
    for name, secs, got in rows:
        print(f"{name:<11} {secs:8.2f} {count / secs:8.0f} {mb / secs:7.1f} {base / secs:9.2f} {got:9d}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
