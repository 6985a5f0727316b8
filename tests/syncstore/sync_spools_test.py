#!/usr/bin/env python3
"""opop_sync in spool mode against the test O-POP server, through orvex-term.

The server holds 20 messages and the system mailbox 15, 10 of them in
common.  A scenario "Union" copies everything both ways: afterwards both
hold the same 25 messages (by the oracle's key digests).  Then three
messages are deleted locally and the folder updated, which buries them in
the tomb; a scenario "Prune" that removes on the server what was deleted
locally leaves them gone from the server once it committed (UPDT).  A
server that is no O-POP server, and a run while not connected, are refused.

Usage: sync_spools_test.py ORVEX_TERM
"""
import getpass
import mailbox
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import digest_oracle  # noqa: E402
from sync_folders_test import UNION, message  # noqa: E402


def keys(path):
    with open(path, "rb") as f:
        return [digest_oracle.digests(m)[0] for m in digest_oracle.split_mbox(f.read())]


def scenario(name, **changes):
    values = dict(UNION)
    values.update(changes)
    return f"[SyncScenario:{name}]\n" + "".join(f"{k}={v}\n" for k, v in values.items()) + "\n"


class Server:
    def __init__(self, home, maildrop, user, *extra):
        self.portfile = os.path.join(home, "port")
        self.log = os.path.join(home, "server.log")
        self.proc = subprocess.Popen(
            [sys.executable, os.path.join(HERE, "opop_server.py"), maildrop, self.portfile,
             "--user", user, "--password", "secret", "--log", self.log, *extra])
        for _ in range(200):
            if os.path.exists(self.portfile):
                break
            time.sleep(0.05)
        self.port = int(open(self.portfile).read())

    def stop(self):
        self.proc.kill()
        self.proc.wait()
        os.unlink(self.portfile)


def main():
    term = sys.argv[1]
    user = getpass.getuser()
    failures = []
    with tempfile.TemporaryDirectory() as home:
        win = os.path.join(home, "win")
        os.mkdir(win)
        with open(os.path.join(win, "orvex.ini"), "w") as f:
            f.write("[SyncScenarioList]\nScenario_0=SyncScenario:Union\n"
                    "Scenario_1=SyncScenario:Prune\n\n")
            f.write(scenario("Union"))
            prune = {g + "Handling": "Ignore" for g in
                     ("Folder1Read", "Folder2Read", "Folder1Unread", "Folder2Unread")}
            f.write(scenario("Prune", Folder2DeletedHandling="Remove", **prune))
        inbox, drop = os.path.join(home, "inbox"), os.path.join(home, "maildrop")
        with open(inbox, "w") as f:
            f.write("".join(message(n) for n in range(0, 15)))
        with open(drop, "w") as f:
            f.write("".join(message(n) for n in range(5, 25)))
        server = Server(home, drop, user)
        env = {"HOME": home, "PATH": os.environ.get("PATH", "/usr/bin:/bin"), "MAIL": inbox,
               "ORVEX_WINDIR": win, "TMPDIR": home, "LANG": "C.UTF-8",
               "MAILHOST": f"127.0.0.1:{server.port}", "PASSWD": "secret"}

        def run(*commands):
            args = [term, "-n"]
            for c in commands:
                args += ["-e", c]
            r = subprocess.run(args, cwd=home, env=env, capture_output=True, text=True,
                               timeout=120)
            if "secret" in r.stdout + r.stderr:
                failures.append("the password was shown: " + r.stdout + r.stderr)
            return r

        try:
            want = set(keys(inbox)) | set(keys(drop))
            r = run("set connected", "set tombfile=~/tomb afterlife=7", "opop_sync -s Union")
            if r.returncode != 0:
                failures.append(f"Union: status {r.returncode}: {r.stdout}{r.stderr}")
            for path in (inbox, drop):
                k = keys(path)
                if len(k) != 25 or set(k) != want:
                    failures.append(f"{os.path.basename(path)}: {len(k)} messages after Union")

            gone = keys(inbox)[:3]
            r = run("set tombfile=~/tomb afterlife=7", "delete 1-3", "update")
            if len(keys(inbox)) != 22:
                failures.append(f"inbox holds {len(keys(inbox))} after deleting 3: {r.stderr}")
            r = run("set connected", "set tombfile=~/tomb afterlife=7", "opop_sync Prune")
            if r.returncode != 0:
                failures.append(f"Prune: status {r.returncode}: {r.stdout}{r.stderr}")
            left = keys(drop)
            if len(left) != 22 or any(g in left for g in gone):
                failures.append(f"the server holds {len(left)} after Prune")
            box = mailbox.mbox(drop, create=False)
            if len(box) != 22:
                failures.append(f"Python reads {len(box)} messages on the server")
            box.close()

            r = run("opop_sync Union")
            if "Cannot synchronize mailboxes without a O-POP connection" not in r.stderr + r.stdout:
                failures.append("not connected: " + r.stderr + r.stdout)
        finally:
            server.stop()
        plain = Server(home, drop, user, "--plain")
        try:
            env["MAILHOST"] = f"127.0.0.1:{plain.port}"
            r = run("set connected", "opop_sync Union")
            if "Your mail server doesn't support synchronization" not in r.stderr + r.stdout:
                failures.append("plain POP3 server: " + r.stderr + r.stdout)
        finally:
            plain.stop()
    for f_ in failures:
        print(f_)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
