#!/usr/bin/env python3
"""orvex-term against POP3 and O-POP servers that attack it
(hostile_pop_server.py): absurd counts, a message without end, terminal
controls in their texts, a downgrade to a session without TLS, a malformed
answer in the middle of a synchronisation.  Each run must end with a clear
error: nothing fetched or applied that should not be, memory bounded, no
raw control byte in the output, and a failure never reported as success.

The downgrade needs a server that is not on the loopback interface: the
test runs that part inside a network namespace of its own (unshare -n, as
root), with 192.0.2.1 on its loopback device, so no traffic leaves it.

Usage: hostile_pop_test.py ORVEX_TERM
       hostile_pop_test.py ORVEX_TERM --in-namespace   (the part inside)
"""
import os
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SERVER = os.path.join(HERE, "hostile_pop_server.py")
OUTSIDE = "192.0.2.1"


def sanitized(program):
    with open(program, "rb") as f:
        return b"__asan_init" in f.read()


class Server:
    def __init__(self, home, mode, bind="127.0.0.1"):
        self.portfile = os.path.join(home, "port-" + mode)
        self.log = os.path.join(home, "log-" + mode)
        open(self.log, "w").close()
        self.proc = subprocess.Popen([sys.executable, SERVER, self.portfile, mode,
                                      "--bind", bind, "--log", self.log])
        while not os.path.exists(self.portfile):
            if self.proc.poll() is not None:
                raise RuntimeError("the test server did not start")
            time.sleep(0.02)
        self.port = int(open(self.portfile).read())
        self.address = f"{bind}:{self.port}"

    def received(self):
        return [line.split()[0].upper() for line in open(self.log) if line.strip()]

    def stop(self):
        self.proc.kill()
        self.proc.wait()
        os.unlink(self.portfile)


class Engine:
    def __init__(self, term, home):
        self.term, self.home = term, home
        self.inbox = os.path.join(home, "inbox")
        self.env = {"HOME": home, "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
                    "MAIL": self.inbox, "ORVEX_WINDIR": os.path.join(home, "win"),
                    "TMPDIR": home, "LANG": "C.UTF-8", "PASSWD": "secret",
                    "OVLIB": os.path.join(home, "lib")}
        os.makedirs(self.env["ORVEX_WINDIR"], exist_ok=True)
        # A synchronisation that copies everything both ways, unasked.
        scenario = {"CommonHandling": "Ignore", "Folder1DeletedHandling": "Ignore",
                    "Folder2DeletedHandling": "Ignore", "PreviewHandling": "Never"}
        for g in ("Folder1Read", "Folder2Read", "Folder1Unread", "Folder2Unread"):
            scenario.update({g + "Handling": "Copy", g + "SizeFilter": "False",
                             g + "SizeLimit": "100", g + "AgeFilter": "False",
                             g + "AgeLimit": "7"})
        with open(os.path.join(self.env["ORVEX_WINDIR"], "orvex.ini"), "w") as f:
            f.write("[SyncScenarioList]\nScenario_0=SyncScenario:Union\n\n[SyncScenario:Union]\n" +
                    "".join(f"{k}={v}\n" for k, v in scenario.items()))
        if not os.path.exists(self.env["OVLIB"]):
            shutil.copytree(os.path.join(os.path.dirname(term), "lib"), self.env["OVLIB"])

    def start(self, server, rc="", commands=("echo",), memory=None):
        """orvex-term fetching from `server` at its start (the start-up mail
        check), then running `commands`."""
        with open(self.inbox, "w"):
            pass
        # Every run meets a new server at the same address: no record of
        # what an earlier one handed out may stand for it.
        shutil.rmtree(os.path.join(self.env["ORVEX_WINDIR"], "pop"), ignore_errors=True)
        rcfile = os.path.join(self.home, "rc")
        args = [self.term, "-n", "-I", rcfile]
        for c in commands:
            args += ["-e", c]
        env = dict(self.env, MAILHOST=server.address)
        with open(rcfile, "w") as f:
            f.write(f"set connected\nset pop_user=tester\nset oynchost={server.address}\n" + rc)

        def limit():
            if memory:
                resource.setrlimit(resource.RLIMIT_AS, (memory, memory))
        return subprocess.Popen(args, cwd=self.home, env=env, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE, preexec_fn=limit)

    def run(self, server, **kw):
        p = self.start(server, **kw)
        out, err = p.communicate(timeout=300)
        return p.returncode, (out + err).decode("utf-8", "replace")


def outside_part(term, failures):
    """Inside the namespace: a server at 192.0.2.1 that offers APOP but no
    STLS gets no session, POP3 or O-POP, unless clear_login allows it."""
    with tempfile.TemporaryDirectory() as home:
        engine = Engine(term, home)
        for mode in ("apop", "opop-apop"):
            server = Server(home, mode, OUTSIDE)
            try:
                rc = "set oync_options='realname config prefs'\n" if mode == "opop-apop" else ""
                commands = ("opop_sync -s Union",) if mode == "opop-apop" else ("echo",)
                status, text = engine.run(server, rc=rc, commands=commands)
                got = [v for v in server.received() if v not in ("CAPA", "QUIT")]
                if got:
                    failures.append(f"{mode}: sent in clear: {got}")
                if "nothing is fetched" not in text or "clear_login" not in text:
                    failures.append(f"{mode}: no clear error: {text}")
                if mode == "opop-apop" and status == 0:
                    failures.append(f"{mode}: status 0: {text}")
                if os.path.getsize(engine.inbox) != 0:
                    failures.append(f"{mode}: mail fetched in clear")
                # The user may allow a session in clear.
                open(server.log, "w").close()
                if mode == "apop":
                    status, text = engine.run(server, rc="set pop_options=clear_login\n")
                    if "APOP" not in server.received() or os.path.getsize(engine.inbox) == 0:
                        failures.append(f"clear_login: no fetch: {server.received()} {text}")
            finally:
                server.stop()


def loopback_part(term, failures):
    with tempfile.TemporaryDirectory() as home:
        engine = Engine(term, home)

        def check(mode, want, commands=("echo",), rc="", fail_status=False, memory=None):
            server = Server(home, mode)
            try:
                status, text = engine.run(server, commands=commands, rc=rc, memory=memory)
            finally:
                server.stop()
            if status < 0 or status > 2:
                failures.append(f"{mode}: ended by status {status}: {text[-2000:]}")
            if fail_status and status == 0:
                failures.append(f"{mode}: a failure ended with status 0: {text[-2000:]}")
            wants = want if isinstance(want, tuple) else (want,)
            if not any(w in text for w in wants):
                failures.append(f"{mode}: none of {wants!r} in: {text[-2000:]}")
            # (A BEL of the program's own rings for an error.)
            if "\x1b" in text or "pwned\x07" in text or "\u202e" in text:
                failures.append(f"{mode}: raw controls in the output: {text!r}")
            return text

        # Counts beyond any maildrop are refused before anything is made
        # for them; listings longer than the count end the session.
        check("stat", "the server counts 2147483647 messages")
        check("uidl", "malformed answer to pop_uidl")
        check("list", "malformed answer to pop_list")
        sync = "opop_sync -s Union"
        check("rset", "more messages than its maildrop holds", (sync,), fail_status=True)
        check("opsh", "malformed answer to an O-POP request", (sync,), fail_status=True)
        check("malformed", "malformed answer to an O-POP request", (sync,), fail_status=True)
        # Server texts reach a pipe with their controls made visible.
        text = check("esc", "^[]0;pwned^G^[[2J closed \\u202eevil")
        text = check("owho", "control characters", (sync,),
                     rc="set oync_options=realname\n")
        # A message without end: a clear error, in bounded memory.
        memory = None if sanitized(term) else 512 << 20
        check("endless", "goes on past 1048576 bytes", rc="set pop_max_message=1048576\n")
        if memory:
            # Under the limit the buffer may meet the end of the address
            # space before the size limit: either is a clean stop.
            check("endless", ("goes on past 268435456 bytes", "POP: out of memory: the fetch is given up"),
                  memory=memory)
        else:
            print("the address sanitizer cannot run under a memory limit: "
                  "the run under ulimit -v is left out")

        # The POP password given in the environment reaches no program the
        # engine starts.
        with open(os.path.join(home, "dump.sh"), "w") as f:
            f.write("tr '\\0' '\\n' < /proc/$$/environ > environ.out\n")
        r = subprocess.run([term, "-n", "-e", "set unix", "-e", "sh dump.sh"], cwd=home,
                           env=engine.env, capture_output=True, timeout=120)
        seen = open(os.path.join(home, "environ.out")).read().split("\n")
        if r.returncode != 0 or "HOME=" + home not in seen:
            failures.append(f"the environment of a program was not read: {r}")
        if any(v.startswith("PASSWD=") for v in seen):
            failures.append("PASSWD reached a program the engine started")

        # A terminating signal stops the transfer at once, with the status
        # of a termination.
        server = Server(home, "endless")
        try:
            p = engine.start(server, rc="set pop_max_message=100000000000\n")
            while "RETR" not in server.received():
                if p.poll() is not None:
                    break
                time.sleep(0.05)
            p.send_signal(signal.SIGTERM)
            p.communicate(timeout=300)
            if p.returncode != 128 + signal.SIGTERM:
                failures.append(f"SIGTERM during a transfer: status {p.returncode}")
        finally:
            server.stop()


def main():
    term = sys.argv[1]
    failures = []
    if "--in-namespace" in sys.argv:
        outside_part(term, failures)
        for f in failures:
            print(f)
        return 1 if failures else 0
    loopback_part(term, failures)
    if os.geteuid() != 0 or not shutil.which("unshare") or not shutil.which("ip"):
        print("skipped the server outside loopback: a network namespace needs root, "
              "unshare and ip")
    else:
        setup = f"ip link set lo up && ip addr add {OUTSIDE}/32 dev lo && exec \"$@\""
        r = subprocess.run(["unshare", "-n", "sh", "-c", setup, "sh", sys.executable,
                            os.path.abspath(__file__), term, "--in-namespace"],
                           capture_output=True, text=True, timeout=600)
        if r.returncode != 0:
            if "Operation not permitted" in r.stderr:
                print("skipped the server outside loopback: no network namespace: " + r.stderr)
            else:
                failures.append("outside loopback:\n" + r.stdout + r.stderr)
    for f in failures:
        print(f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
