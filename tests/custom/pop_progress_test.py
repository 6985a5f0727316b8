#!/usr/bin/env python3
"""A fetch at the terminal shows its progress on one line, written over with
the count ("message 3 of 5"), and nothing of it stays above the summaries
that follow: Debian's Dovecot holds five messages, orvex-term starts on a
pseudo-terminal with the POP variables set, and fetches them at start."""
import os
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, os.pardir, "support"))
sys.path.insert(0, os.path.join(HERE, os.pardir, "scripts"))
from dovecot_server import Dovecot  # noqa: E402
import run_tty  # noqa: E402

PROGRAM = sys.argv[1]
COUNT = 5


def main():
    if not Dovecot.available():
        print("dovecot is not installed")
        return 77
    with tempfile.TemporaryDirectory() as scratch:
        os.chmod(scratch, 0o755)  # the server's processes may run as another user
        server_dir = os.path.join(scratch, "dovecot")
        home = os.path.join(scratch, "home")
        tmp = os.path.join(scratch, "tmp")
        for d in (server_dir, home, tmp):
            os.mkdir(d)
        with Dovecot(server_dir) as server:
            for i in range(COUNT):
                server.deliver(f"m{i}", f"From: a{i}@example.test\nSubject: fetched {i}\n\n"
                                        f"body {i}\n".encode())
            inbox = os.path.join(home, "inbox")
            with open(inbox, "w") as f:
                f.write("From tester Mon Jan  1 09:00:00 2024\nSubject: welcome\n\nhello\n")
            with open(os.path.join(home, "orvex.rc"), "w") as f:
                f.write(f"set pop_user={server.user}\nset pop_ca_file={server.ca_file}\n"
                        "set connected\n")
            env = {"HOME": home, "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
                   "TERM": "dumb", "ORVEX_WINDIR": os.path.join(home, ".config"),
                   "TMPDIR": tmp, "MAIL": inbox, "MAILHOST": f"127.0.0.1:{server.port}",
                   "PASSWD": server.password}
            for k in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
                if k in os.environ:
                    env[k] = os.environ[k]
            t = run_tty.Terminal(PROGRAM, env, home, (80, 24))
            prompt = f"Msg 1 of {COUNT + 1}: "
            ok = t.expect(run_tty.anywhere(prompt))
            if ok:
                t.type(b"exit\r")
            status = t.finish(30)
            out = t.output
            counts = [f"message {n} of {COUNT}" for n in range(1, COUNT + 1)]
            problems = []
            if not ok:
                problems.append(f"the prompt {prompt!r} never came")
            # Each count is written over the one before ...
            for c in counts:
                if f"\r{c}\x1b[K" not in out:
                    problems.append(f"no progress line {c!r}")
            # ... and none stands as a line of its own.
            for line in out.split("\n"):
                shown = line.split("\r")[-1]
                if shown.startswith("message "):
                    problems.append(f"a progress line stayed: {line!r}")
            if status != 0:
                problems.append(f"exit status {status}")
            if problems:
                print("\n".join(problems) + "\noutput:\n" + out)
                return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
