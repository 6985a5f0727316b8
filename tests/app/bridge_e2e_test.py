#!/usr/bin/env python3
"""Requests from other programs, end to end: the real `orvex` started
offline on a private X display (Xvfb, no window manager), with compose
windows of their own (autopinup) and a test SMTP server (Debian's aiosmtpd
behind tests/support/smtp_server.py) on 127.0.0.1; other programs ask it
for letters over its instance socket, and each letter is sent and judged
by what the server received (Python's email).

What it checks, in order:
  - started as `orvex @PROFILE --compose first@example.org` with no
    program running, the program comes up and opens that letter itself;
  - `orvex --attach "a b.pdf" --compose to@example.org`, run from the
    file's directory, ends with status 0 and the answer "OK 0 frame N"; a
    compose window opens, and the letter sent from it goes to
    to@example.org with the file attached byte for byte as "a b.pdf";
  - a request that names two documents "../../x" and "x": both are
    attached as "x", each copied into a directory of its own inside the
    private temporary directory; nothing is written where "../../x" would
    lead;
  - requests from another user id (setpriv): without rights to the
    socket's directory the connection is refused, and with them (the
    capability to pass any directory) the program closes the connection
    unanswered; no window opens;
  - `xdg-open mailto:someone@example.org?subject=Hi`, with the program's
    .desktop file installed in the test's XDG_DATA_HOME and made the
    mailto: handler with xdg-mime (XDG_CONFIG_HOME inside the test's
    directory): a compose window opens whose letter goes to
    someone@example.org with the subject "Hi";
  - `orvex --run-script FILE` is refused (status 2) until bridge_scripts
    is set, and then runs the file;
  - a FRAME DELETE of a compose window, named by the number its request
    was answered with, takes it away; the same number afterwards, and a
    number no window has, answer failure; an unsupported kind answers 26;
  - after quit no copy is left in the temporary directory.
Pictures of the windows are kept in the output directory.

Usage: bridge_e2e_test.py ORVEX OUTPUT_DIR
Exit status 77 (skipped) when a tool is missing.
"""
import email
import email.policy
import os
import shutil
import socket
import subprocess
import sys
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "support"))
import app_e2e_test as app  # noqa: E402
import compose_e2e_test as ce  # noqa: E402
import mainwin_e2e_test as mw  # noqa: E402
import xsession  # noqa: E402

DESKTOP = os.path.join(HERE, "..", "..", "lib", "orvex.desktop")
MAIN = r"^Orvex 4\.0 \(Offline\)( - \[.*\])?$"
COMPOSE = r"^Compose[0-9]$"
PDF = b"%PDF-1.4\n% a stand-in\n\x00\x01\x02\xff binary\n"
NOBODY = "65534"


def attachments(msg):
    return [(p.get_filename(), p.get_payload(decode=True)) for p in msg.iter_attachments()]


class Bridge:
    """One run: the program, its environment, the clients."""

    def __init__(self, r, smtp):
        self.r, self.smtp = r, smtp
        self.env = r.s.env(r.x)
        self.socket = os.path.join(r.s.tmp, "orvex", "socket")

    def client(self, *args, cwd=None, env=None):
        """Runs `orvex ARGS` as another program would; (status, output)."""
        p = subprocess.run([app.ORVEX, *args], env=env or self.env, cwd=cwd or self.r.s.home,
                           capture_output=True, text=True, timeout=app.LIMIT)
        print(f"orvex {' '.join(args)}: {p.returncode} {p.stdout.strip()} {p.stderr.strip()}")
        return p.returncode, p.stdout + p.stderr

    def ask(self, line):
        """Sends one request line over the socket; the answer line."""
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as s:
            s.settimeout(app.LIMIT)
            s.connect(self.socket)
            s.sendall(line.encode() + b"\n")
            got = b""
            while not got.endswith(b"\n"):
                chunk = s.recv(4096)
                if not chunk:
                    break
                got += chunk
        answer = got.decode().strip()
        print(f"{line[:60]!r}: {answer!r}")
        return answer

    def new_compose(self, before, what):
        found = []

        def shown():
            found[:] = [w for w in self.r.x.find_windows(COMPOSE) if w not in before]
            return bool(found)
        app.wait_for(what, shown, self.r.proc)
        app.wait_idle(self.r.proc)
        return found[0]

    def send(self, wid, count, what):
        """Sends the letter of a compose window; the message received."""
        self.r.keep(wid, what)
        self.r.keys_to(wid, "alt+n")
        return self.smtp.wait(count, self.r.proc)[count - 1]


def attach_and_address(b):
    files = os.path.join(b.r.s.home, "files")
    before = set(b.r.x.find_windows(COMPOSE))
    rc, out = b.client("--attach", "a b.pdf", "--compose", "to@example.org", cwd=files)
    b.r.check(rc == 0 and out.startswith("OK 0 frame "), f"the client ended {rc}: {out!r}")
    cw = b.new_compose(before, "the compose window of --compose")
    got = b.send(cw, 2, "compose-attach")
    b.r.check("to@example.org" in str(got["To"]), f"To is {got['To']!r}")
    b.r.check(attachments(got) == [("a b.pdf", PDF)],
              f"the attachments sent are {[n for n, _ in attachments(got)]}")


def climbing_names(b):
    home = b.r.s.home
    one, two = os.path.join(home, "files", "one"), os.path.join(home, "files", "two")
    q = urllib.parse.quote
    before = set(b.r.x.find_windows(COMPOSE))
    answer = b.ask(f"MAPI SENDMAIL to=names@example.org subject=names file={q(one)} as={q('../../x')} "
                   f"file={q(two)} as=x")
    b.r.check(answer.startswith("OK 0 frame "), f"the answer is {answer!r}")
    cw = b.new_compose(before, "the compose window of the request")
    got = b.send(cw, 3, "compose-names")
    # Text goes out with CR LF line ends.
    sent = [(n, d.replace(b"\r\n", b"\n")) for n, d in attachments(got)]
    b.r.check(sent == [("x", b"one\n"), ("x", b"two\n")], f"the attachments sent are {sent!r}")
    copies = [os.path.relpath(os.path.join(d, n), b.r.s.tmp)
              for d, _, names in os.walk(b.r.s.tmp) for n in names if n == "x"]
    b.r.check(len(copies) == 2 and len({os.path.dirname(c) for c in copies}) == 2
              and all(os.sep in c for c in copies),
              f"the copies in the temporary directory are {copies}")
    for d in (b.r.s.root, os.path.dirname(b.r.s.tmp), os.path.join(home, "files", "..", "..")):
        b.r.check(not os.path.exists(os.path.join(d, "x")), f"a copy was written to {d}/x")


def other_uid(b):
    """A client of another user: refused by the directory, and past the
    directory by the program's check of its peer."""
    code = ("import socket,sys\n"
            "s=socket.socket(socket.AF_UNIX)\n"
            "try:\n s.connect(sys.argv[1])\n"
            "except PermissionError:\n print('refused'); sys.exit(0)\n"
            "s.settimeout(60)\n"
            "s.sendall(b'MAPI SENDMAIL to=intruder@example.org\\n')\n"
            "try:\n got=s.recv(100)\n"
            "except ConnectionResetError:\n got=b''\n"
            "print('answered '+got.decode() if got else 'closed')\n")
    before = set(b.r.x.find_windows(COMPOSE))
    for caps, want in (([], "refused"),
                       (["--inh-caps=+dac_override", "--ambient-caps=+dac_override"], "closed")):
        p = subprocess.run(["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups", *caps,
                            ce.PYTHON, "-c", code, b.socket], capture_output=True, text=True,
                           timeout=app.LIMIT, cwd="/")
        out = (p.stdout + p.stderr).strip()
        print(f"uid {NOBODY} {caps}: {out}")
        b.r.check(p.returncode == 0 and out == want, f"a client of uid {NOBODY} {caps}: {out!r}")
    app.wait_idle(b.r.proc)
    b.r.check(set(b.r.x.find_windows(COMPOSE)) == before, "a request of another user opened a window")


def mailto(b):
    root = b.r.s.root
    data = os.path.join(root, "xdg-data")
    os.makedirs(os.path.join(data, "applications"))
    shutil.copy(DESKTOP, os.path.join(data, "applications", "orvex.desktop"))
    env = dict(b.env)
    env["XDG_DATA_HOME"] = data
    env["XDG_DATA_DIRS"] = data
    env["PATH"] = os.path.dirname(app.ORVEX) + os.pathsep + env["PATH"]
    subprocess.run(["xdg-mime", "default", "orvex.desktop", "x-scheme-handler/mailto"], env=env,
                   check=True, timeout=app.LIMIT)
    handler = subprocess.run(["xdg-mime", "query", "default", "x-scheme-handler/mailto"], env=env,
                             capture_output=True, text=True, timeout=app.LIMIT).stdout.strip()
    b.r.check(handler == "orvex.desktop", f"the mailto: handler is {handler!r}")
    before = set(b.r.x.find_windows(COMPOSE))
    p = subprocess.run(["xdg-open", "mailto:someone@example.org?subject=Hi"], env=env,
                       capture_output=True, text=True, timeout=app.LIMIT)
    print(f"xdg-open: {p.returncode} {p.stdout.strip()} {p.stderr.strip()}")
    b.r.check(p.returncode == 0, f"xdg-open ended {p.returncode}: {p.stderr.strip()}")
    cw = b.new_compose(before, "the compose window of the mailto: link")
    got = b.send(cw, 4, "compose-mailto")
    b.r.check("someone@example.org" in str(got["To"]), f"To is {got['To']!r}")
    b.r.check(str(got["Subject"]) == "Hi", f"Subject is {got['Subject']!r}")


def run_script(b):
    script = os.path.join(b.r.s.home, "files", "request.ovs")
    marker = b.r.path("script-ran")
    with open(script, "w") as f:
        f.write(f"echo -f {marker} ran\n")
    rc, out = b.client("--run-script", script)
    app.wait_idle(b.r.proc)
    b.r.check(rc == 2 and "bridge_scripts" in out and not os.path.exists(marker),
              f"a script ran unasked: {rc} {out!r}")
    b.r.typed("set bridge_scripts", "allowed")
    rc, out = b.client("--run-script", script)
    app.wait_for("the script's file", lambda: os.path.exists(marker), b.r.proc)
    b.r.check(rc == 0, f"the allowed script ended {rc}: {out!r}")


def scenario(s, x, out, failures):
    with open(s.inbox, "wb") as f:
        f.write(app.mbox_message(1))
    files = os.path.join(s.home, "files")
    os.makedirs(files)
    os.makedirs(os.path.join(s.home, "out"))
    with open(os.path.join(files, "a b.pdf"), "wb") as f:
        f.write(PDF)
    for name in ("one", "two"):
        with open(os.path.join(files, name), "w") as f:
            f.write(name + "\n")
    smtp = ce.Smtp(os.path.join(s.root, "smtp"))
    try:
        s.write_rc([f"set SMTPHOST=127.0.0.1:{smtp.port}", "set autopinup='compose message'",
                    "set autodismiss=compose"])
        profile = os.path.join(s.home, "users", "bridge.ini")
        s.write_profile(profile, [("USER", "tester"), ("MAILHOST", "127.0.0.1:9"),
                                  ("USE_POP", "0"), ("STARTOFFLINE", "1")])
        app.store_password(s, profile, "tester", "bridge-pass")
        r = ce.Run(s, x, out, failures)
        with open(os.path.join(out, "orvex.log"), "wb") as log:
            # With no program running, the one started makes the request
            # of itself once its main window is up.
            r.proc = subprocess.Popen([app.ORVEX, "@" + profile, "--compose", "first@example.org"],
                                      env=s.env(x), cwd=s.home, stdin=subprocess.DEVNULL, stdout=log,
                                      stderr=subprocess.STDOUT, preexec_fn=xsession.die_with_parent)
            try:
                r.wid = x.wait_window(MAIN, alive=r.proc)
                b = Bridge(r, smtp)
                cw = b.new_compose(set(), "the compose window the start asked for")
                r.typed("set connected", "connected")
                got = b.send(cw, 1, "compose-at-start")
                r.check("first@example.org" in str(got["To"]), f"the first letter's To is {got['To']!r}")
                attach_and_address(b)
                climbing_names(b)
                other_uid(b)
                mailto(b)
                run_script(b)
                frames(b)
                app.quit_by_closing(x, r.wid, r.proc, failures)
                left = [n for n in os.listdir(s.tmp) if n.startswith("ovdoc")]
                r.check(not left, f"copies left in the temporary directory after quit: {left}")
            except RuntimeError:
                if r.wid:
                    r.picture("gave-up.png")
                raise
            finally:
                app.stop(r.proc)
    finally:
        smtp.stop()


def frames(b):
    """A compose window named by the number its request was answered
    with: DELETE takes it away at once; its number afterwards, and one no
    window has, answer failure."""
    before = set(b.r.x.find_windows(COMPOSE))
    opened = b.ask("MAPI SENDMAIL to=deleted@example.org")
    b.r.check(opened.startswith("OK 0 frame "), f"the answer is {opened!r}")
    cw = b.new_compose(before, "the compose window to delete")
    number = opened.split()[3]
    answer = b.ask(f"FRAME DELETE {number}")
    b.r.check(answer.startswith("OK 0"), f"FRAME DELETE {number}: {answer!r}")
    app.wait_for("the deleted window hidden", lambda: b.r.gone(cw), b.r.proc)
    app.wait_idle(b.r.proc)
    again = b.ask(f"FRAME CLOSE {number}")
    b.r.check(again.startswith("ERR 2"), f"a deleted window's number answered {again!r}")
    unknown = b.ask("FRAME CLOSE 4000000000")
    b.r.check(unknown.startswith("ERR 2"), f"an unknown number answered {unknown!r}")
    unsupported = b.ask("MAPI SAVEMAIL")
    b.r.check(unsupported.startswith("ERR 26"), f"SAVEMAIL answered {unsupported!r}")
    b.r.typed("echo still here", "after-frames")


def main():
    out, skipped = app.arguments(__doc__)
    if skipped is not None:
        return skipped
    gone = [t for t in ("setpriv", "xdg-open", "xdg-mime") if shutil.which(t) is None]
    if not os.access(ce.PYTHON, os.X_OK):
        gone.append(ce.PYTHON)
    if gone:
        print(f"skipped: not installed: {', '.join(gone)}")
        return 77
    return app.run_scenario(scenario, out, session=mw.Session)


if __name__ == "__main__":
    sys.exit(main())
