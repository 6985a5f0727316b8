#!/usr/bin/env python3
"""Mail over the dial-up line, through orvex-term.

A pseudo-terminal harness (serial_harness.py) is the modem and the shell
account at the far end: it answers the modem commands, takes the login
script's user name and password, and relays each "telnet HOST PORT" to the
test O-POP server, echoing what the client sends as a terminal would.
opop_sync in spool mode then brings the system mailbox and the server's
maildrop into step over the line (the server's messages are fetched, the
local ones sent).  The harness hangs up after those sessions: the next
synchronisation says "No Carrier!" and leaves connected unset, so the one
after that is refused.  The login log is mode 0600 and shows the hidden
password statement as asterisks.

Usage: serial_link_test.py ORVEX_TERM
"""
import getpass
import os
import stat
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SYNC = os.path.join(os.path.dirname(HERE), "syncstore")
sys.path.insert(0, SYNC)
import digest_oracle  # noqa: E402
from sync_folders_test import UNION, message  # noqa: E402

SHELL_PASSWORD = "Sh3ll-pw"


def keys(path):
    with open(path, "rb") as f:
        return [digest_oracle.digests(m)[0] for m in digest_oracle.split_mbox(f.read())]


def wait_for(path):
    for _ in range(400):
        if os.path.exists(path):
            return open(path).read().strip()
        time.sleep(0.025)
    raise RuntimeError("no " + path)


def main():
    term = sys.argv[1]
    user = getpass.getuser()
    failures = []
    with tempfile.TemporaryDirectory() as home:
        inbox, drop = os.path.join(home, "inbox"), os.path.join(home, "maildrop")
        with open(inbox, "w") as f:
            f.write("".join(message(n) for n in range(0, 3)))
        with open(drop, "w") as f:
            f.write("".join(message(n) for n in range(1, 6)))
        want = set(keys(inbox)) | set(keys(drop))
        server = subprocess.Popen(
            [sys.executable, os.path.join(SYNC, "opop_server.py"), drop,
             os.path.join(home, "port"), "--user", user, "--password", "secret",
             "--log", os.path.join(home, "server.log")])
        harness = subprocess.Popen(
            [sys.executable, os.path.join(HERE, "serial_harness.py"), os.path.join(home, "tty"),
             os.path.join(home, "harness.log"), "--user", "dialer", "--password", SHELL_PASSWORD,
             "--hops", "2", "--echo"])
        try:
            port = int(wait_for(os.path.join(home, "port")))
            device = wait_for(os.path.join(home, "tty"))
            win = os.path.join(home, "win")
            os.mkdir(win)
            with open(os.path.join(win, "orvex.ini"), "w") as f:
                f.write("[Modem Settings]\nDevice=%s\nPhoneNumber=5551234\nBaud=38400\n"
                        "TimeoutSeconds=20\nIOTimeoutSeconds=20\n\n" % device)
                f.write("[Script Settings]\nLogScriptExchange=On\nTimeoutSeconds=20\n"
                        "HostPrompt=$\n\n")
                f.write("[Login Script]\nLine1=HideOff Expect login: CROff\n"
                        "Line2=HideOff Send dialer CROn\nLine3=HideOff Expect Password: CROff\n"
                        f"Line4=HideOn Send {SHELL_PASSWORD} CROn\n\n")
                f.write(f"[Environment]\nMAILHOST=127.0.0.1:{port}\nHOME={home}\n\n")
                f.write("[SyncScenarioList]\nScenario_0=SyncScenario:Union\n\n"
                        "[SyncScenario:Union]\n" +
                        "".join(f"{k}={v}\n" for k, v in UNION.items()) + "\n")
            env = {"HOME": home, "PATH": os.environ.get("PATH", "/usr/bin:/bin"), "MAIL": inbox,
                   "ORVEX_WINDIR": win, "TMPDIR": home, "LANG": "C.UTF-8",
                   "MAILHOST": f"127.0.0.1:{port}", "PASSWD": "secret", "CONNECTMODE": "serial"}
            r = subprocess.run(
                [term, "-n", "-e", "set connected pop_options=clear_login",
                 "-e", "opop_sync -s Union", "-e", "opop_sync -s Union", "-e", "opop_sync -s Union"],
                cwd=home, env=env, capture_output=True, text=True, timeout=180)
            out = r.stdout + r.stderr
            k = keys(inbox)
            if len(k) != len(want) or set(k) != want:
                failures.append(f"the in-box holds {len(k)} messages, not the {len(want)} of the "
                                f"union: {out}")
            if set(keys(drop)) != want:
                failures.append("the server does not hold the union: " + out)
            if "No Carrier!" not in out:
                failures.append("no \"No Carrier!\" after the hang-up: " + out)
            if "Cannot synchronize mailboxes without a O-POP connection" not in out:
                failures.append("connected was not unset by the lost carrier: " + out)
            harness_log = open(os.path.join(home, "harness.log")).read()
            if "login: dialer password right" not in harness_log:
                failures.append("the login script did not log in: " + harness_log)
            log_path = os.path.join(home, "login.log")
            if not os.path.exists(log_path):
                failures.append("no login log")
            else:
                mode = stat.S_IMODE(os.stat(log_path).st_mode)
                text = open(log_path, encoding="latin-1").read()
                if mode != 0o600:
                    failures.append(f"the login log has mode {mode:o}")
                if SHELL_PASSWORD in text or "********" not in text:
                    failures.append("the login log shows the password: " + text)
                if "CONNECT 38400" not in text:
                    failures.append("the login log lacks the modem's answer: " + text)
            for name in ("secret", SHELL_PASSWORD):
                if name in out:
                    failures.append("a password was shown: " + out)
        finally:
            for p in (server, harness):
                p.kill()
                p.wait()
    for f_ in failures:
        print(f_)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
