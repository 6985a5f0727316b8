#!/usr/bin/env python3
"""The login dialog end to end: the real `orvex` started without "@" on a
private X display (Xvfb), driven with xdotool, read through the
accessibility bus, against a Dovecot the test starts.

One display, two starts:
  first    No last user: "Orvex Login" comes up with the focus on the user
           name.  An unknown user's Connect, with setup allowed, asks about
           the user's profile ("Orvex User - newcomer"); New goes on to the
           setup dialog (a box says so where the program has none).  Back
           in the login, the known user with a wrong password: the box
           "Orvex 4.0 - Warning" says "POP:\\nYou did not enter the correct
           password." and, once it is closed, the focus is on the password
           field: the right password typed at once, and Return, connects
           (the main window comes up online).  The password is nowhere in
           the program's environment.  Closing the main window ends it.
  second   The last user's name is filled in; Exit ends the process (status
           0) without a main window ever showing, and the user's profile is
           as it was.
Pictures of the login dialog, the profile question and the refusal are
kept in the output directory.

Usage: login_e2e_test.py ORVEX OUTPUT_DIR
Exit status 77 (skipped) when a tool is missing.
"""
import contextlib
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "support"))
import app_e2e_test as app  # noqa: E402
import xsession  # noqa: E402
from desktop_a11y import A11yBus, STATE_SHOWING  # noqa: E402
from dovecot_server import Dovecot  # noqa: E402

SCREEN = (1024, 768)
LOGIN = r"^Orvex Login$"
MAIN = r"^Orvex 4\.0 \((Online|Offline)\)( - \[.*\])?$"
# The setup dialog, or the box that says the program has none.
SETUP = r"^(Orvex 4\.0 - Error|.*Setup.*)$"
REFUSED = "POP:\nYou did not enter the correct password."
STATE_FOCUSED = 12
TEXT = "org.a11y.atspi.Text"


class Reader(A11yBus):
    """What a window shows on the accessibility bus: its fields' texts and
    the role of the control that has the focus."""

    def window_fields(self, title):
        """(texts of the window's text fields, the focused control as (its
        role, the label before it) or None) for the shown window of that
        title."""
        texts, focused = [], None
        if not self.ready():
            return texts, focused
        # (bus, path, depth, the label before it among its siblings)
        todo, seen = [("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root", 0, None)], 0
        while todo and seen < 5000:
            bus, path, depth, label = todo.pop()
            seen += 1
            ref = (bus, path)
            if depth == 2 and self._name(ref) != title:
                continue
            children = self._acc(ref, "GetChildren")
            if children is None:
                continue
            if depth >= 3:
                role = self._acc(ref, "GetRoleName")
                state = self._acc(ref, "GetState") or [0]
                if state[0] & (1 << STATE_FOCUSED):
                    focused = (role, label)
                if role == "text" and state[0] & (1 << STATE_SHOWING):
                    # "--": the arguments may begin with "-".
                    got = self._call(self._a11y, "--", "call", bus, path, TEXT, "GetText", "ii",
                                     "0", "-1")
                    if got is not None:
                        texts.append(got[0])
            # Each child with the text of the last label before it.
            queued, before = [], None
            for c in children:
                queued.append((c[0], c[1], depth + 1, before))
                if depth >= 2 and self._acc(tuple(c), "GetRoleName") == "label":
                    before = self._name(tuple(c))
            todo.extend(reversed(queued))
        return texts, focused


def start(s, x, reader, log, *args):
    env = s.env(x)
    env.update(reader.env())
    return subprocess.Popen([app.ORVEX, *args], env=env, cwd=s.home,
                            stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                            preexec_fn=xsession.die_with_parent)


def seen_until(proc, what, look, test):
    """What `look` answers once `test` holds for it (waiting as long as the
    run's limit allows; the last answer when it never does)."""
    last = [None]

    def ok():
        last[0] = look()
        return test(last[0])
    try:
        app.wait_for(what, ok, proc)
    except RuntimeError:
        pass
    return last[0]


def picture(x, wid, out, name, failures):
    w, h, colours = x.screenshot(wid, os.path.join(out, name))
    if colours <= 1:
        failures.append(f"the picture {name} is blank")


def key(x, wid, *keys):
    x.run("xdotool", "windowfocus", "--sync", str(wid))
    x.run("xdotool", "key", *keys)


def first_start(s, x, reader, d, profile, out, failures):
    with open(os.path.join(out, "first.log"), "wb") as log:
        proc = start(s, x, reader, log)
        try:
            login = x.wait_window(LOGIN, alive=proc)
            app.wait_for("the accessibility bus", reader.ready, proc)
            app.wait_idle(proc)
            picture(x, login, out, "login.png", failures)
            # The focus is on the user name: an unknown one, and Connect.
            x.type_into(login, "newcomer\n")
            ask = x.wait_window(r"^Orvex User - newcomer$", alive=proc)
            app.wait_idle(proc)
            picture(x, ask, out, "user-ini.png", failures)
            # New, the default button: on to the setup dialog.
            x.type_into(ask, "\n")
            setup = x.wait_window(SETUP, alive=proc)
            app.wait_idle(proc)
            picture(x, setup, out, "setup-asked.png", failures)
            x.close_window(setup)
            app.wait_for("the setup step closed", lambda: not x.find_windows(SETUP), proc)
            app.wait_idle(proc)
            # Back in the login, the focus on the user name again.
            key(x, login, *(["BackSpace"] * len("newcomer")))
            x.type_into(login, d.user)
            key(x, login, "Tab")
            x.type_into(login, "wrong-password\n")
            box = x.wait_window(r"^Orvex 4\.0 - Warning$", alive=proc)
            app.wait_idle(proc)
            picture(x, box, out, "refused.png", failures)
            texts = seen_until(proc, "the refusal's text",
                               lambda: reader.window_fields("Orvex 4.0 - Warning")[0],
                               lambda t: REFUSED in t)
            if REFUSED not in texts:
                failures.append(f"the refusal says {texts!r}")
            x.close_window(box)
            app.wait_for("the refusal closed", lambda: not x.find_windows(r"^Orvex 4\.0 - Warning$"), proc)
            app.wait_idle(proc)
            focused = seen_until(proc, "the focus in the login",
                                 lambda: reader.window_fields("Orvex Login")[1],
                                 lambda f: f is not None)
            if focused != ("text", "Password"):
                failures.append(f"after the refusal the focus is on {focused}, not the password")
            if x.find_windows(MAIN):
                failures.append("a main window came up after a refused password")
            # The refused password is selected: the right one replaces it.
            x.type_into(login, d.password + "\n")
            main = x.wait_window(r"^Orvex 4\.0 \(Online\)( - \[.*\])?$", alive=proc)
            if x.find_windows(LOGIN):
                failures.append("the login dialog is still up beside the main window")
            with open(f"/proc/{proc.pid}/environ", "rb") as f:
                if d.password.encode() in f.read():
                    failures.append("the password is in the program's environment")
            app.wait_idle(proc)
            app.quit_by_closing(x, main, proc, failures)
        finally:
            app.stop(proc)
    with open(profile) as f:
        return f.read()


def second_start(s, x, reader, user, profile, before, out, failures):
    with open(os.path.join(out, "second.log"), "wb") as log:
        proc = start(s, x, reader, log)
        try:
            login = x.wait_window(LOGIN, alive=proc)
            app.wait_for("the accessibility bus", reader.ready, proc)
            app.wait_idle(proc)
            texts = seen_until(proc, "the last user's name", lambda: reader.window_fields("Orvex Login")[0],
                               lambda t: bool(t) and t[0] != "")
            if not texts or texts[0] != user:
                failures.append(f"the second login's fields hold {texts!r}, not the last user {user!r}")
            key(x, login, "alt+x")
            rc = app.wait_end(proc, "Exit did not end the program", failures)
            if rc is not None and rc != 0:
                failures.append(f"Exit ended the program with status {rc}")
            if x.find_windows(MAIN):
                failures.append("a main window is there after Exit")
        finally:
            app.stop(proc)
    with open(profile) as f:
        if f.read() != before:
            failures.append("Exit changed the user's profile")


def scenario(s, x, reader, out, failures):
    if not Dovecot.available():
        print("no dovecot")
        return 77
    os.mkdir(os.path.join(s.root, "dovecot"))
    with Dovecot(os.path.join(s.root, "dovecot")) as d:
        # A start with an empty in-box and nothing to fetch would end at once.
        with open(s.inbox, "wb") as f:
            f.write(app.mbox_message(1))
        profile = os.path.join(s.home, "users", "tester.ini")
        os.makedirs(os.path.dirname(profile), mode=0o700)
        with open(profile, "w") as f:
            f.write(f"[Environment]\nUSER={d.user}\nMAILHOST=127.0.0.1:{d.port}\nUSE_POP=1\n"
                    f"POP_CA_FILE={d.ca_file}\n")
        os.chmod(profile, 0o600)
        # The shared profile of the installation names the user.
        with open(os.path.join(s.win, "orvex.ini"), "w") as f:
            f.write(f"[Users]\n{d.user}={profile}\n")
        s.write_rc(["set timeout=600"])
        before = first_start(s, x, reader, d, profile, out, failures)
        second_start(s, x, reader, d.user, profile, before, out, failures)
    return 0


def main():
    out, skipped = app.arguments(__doc__)
    if skipped is not None:
        return skipped
    gone = A11yBus.missing_tools()
    if gone:
        print(f"skipped: not installed: {', '.join(gone)}")
        return 77
    failures = []
    with tempfile.TemporaryDirectory() as root:
        os.chmod(root, 0o755)
        s = app.Session(root)
        with xsession.XServer(*SCREEN) as x, s.keyring, contextlib.ExitStack() as stack:
            print(f"display {x.display}")
            try:
                reader = stack.enter_context(Reader(os.path.join(root, "a11y"), s.keyring.env()))
                if scenario(s, x, reader, out, failures) == 77:
                    return 77
            except RuntimeError as e:
                failures.append(str(e))
    return app.report(failures, out)


if __name__ == "__main__":
    sys.exit(main())
