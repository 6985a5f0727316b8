#!/usr/bin/env python3
"""The questions of the dial-up line are asked at the terminal.

orvex-term runs on a pseudo-terminal (the user's), the modem and the shell
account on another (serial_harness.py).  The login script expects a text
the far end never sends: once the script's time is up the user is asked
whether to go on, and says yes.  A Prompt statement asks the user for the
shell password, hidden, and sends the answer: the far end logs the login
in.  The shell prompt the settings name never comes: the user is asked
whether to send a quit string, says no, and the login fails, saying so.
The far end is a shell by then, no modem in command mode: the hang-up
gets no "OK", and the user is told the modem could not be disconnected.

Usage: serial_dialogs_test.py ORVEX_TERM
"""
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, os.pardir, "scripts"))
import run_tty  # noqa: E402

PROGRAM = sys.argv[1]
SHELL_PASSWORD = "Sh3ll-pw"


def wait_for(path):
    for _ in range(400):
        if os.path.exists(path):
            return open(path).read().strip()
        time.sleep(0.025)
    raise RuntimeError("no " + path)


def main():
    failures = []
    with tempfile.TemporaryDirectory() as home:
        harness = subprocess.Popen(
            [sys.executable, os.path.join(HERE, "serial_harness.py"), os.path.join(home, "tty"),
             os.path.join(home, "harness.log"), "--user", "dialer", "--password",
             SHELL_PASSWORD])
        term = None
        try:
            device = wait_for(os.path.join(home, "tty"))
            win = os.path.join(home, "win")
            os.mkdir(win)
            with open(os.path.join(win, "orvex.ini"), "w") as f:
                f.write("[Modem Settings]\nDevice=%s\nPhoneNumber=5551234\nBaud=38400\n"
                        "TimeoutSeconds=20\nIOTimeoutSeconds=20\n\n" % device)
                f.write("[Script Settings]\nTimeoutSeconds=2\nHostPrompt=%\n\n")
                f.write("[Login Script]\nLine1=HideOff Expect Username: CROff\n"
                        "Line2=HideOff Send dialer CROn\nLine3=HideOff Expect Password: CROff\n"
                        "Line4=HideOn Prompt Shell password: CROn\n\n")
            inbox = os.path.join(home, "inbox")
            with open(inbox, "w") as f:
                f.write("From tester Mon Jan  1 09:00:00 2024\nSubject: welcome\n\nhello\n")
            with open(os.path.join(home, "orvex.rc"), "w") as f:
                f.write("set connected pop_options=clear_login\n")
            env = {"HOME": home, "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
                   "TERM": "dumb", "MAIL": inbox, "ORVEX_WINDIR": win, "TMPDIR": home,
                   "MAILHOST": "127.0.0.1:1", "PASSWD": "secret", "CONNECTMODE": "serial"}
            for k in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
                if k in os.environ:
                    env[k] = os.environ[k]
            term = run_tty.Terminal(PROGRAM, env, home, (80, 24))
            steps = [
                ('The line did not say "Username:" within 2 seconds; go on with the login '
                 'script?', b"y\r"),
                ("Shell password:", SHELL_PASSWORD.encode() + b"\r"),
                ('The shell prompt "%" did not come; send a quit string?', b"n\r"),
                ("Unable to disconnect modem!", None),
                ("Login Attempt Failed!", None),
                ("Msg 1 of 1: ", b"exit\r"),
            ]
            for text, answer in steps:
                if not term.expect(run_tty.anywhere(text)):
                    failures.append(f"never came: {text!r}")
                    break
                if answer:
                    term.type(answer)
            if term.finish(30) is None:
                failures.append("the program did not end")
            if SHELL_PASSWORD in term.output:
                failures.append("the shell password was shown")
            log = open(os.path.join(home, "harness.log")).read()
            if "login: dialer password right" not in log:
                failures.append("the answered Prompt did not log in: " + log)
            if failures:
                failures.append("terminal output:\n" + term.output)
        finally:
            if term and term.proc.poll() is None:
                term.proc.kill()
                term.proc.wait()
            harness.kill()
            harness.wait()
    for f_ in failures:
        print(f_)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
