#!/usr/bin/env python3
"""The window application end to end: the real `orvex` started unattended
("@profile") on a private X display (Xvfb), driven as a user would drive it
with xdotool, and judged by what it leaves behind.

Scenarios (one display each):
  online   A Dovecot the test starts holds one message.  The profile says
           STARTOFFLINE=0, USE_POP=1 and MAILHOST; the start-up file sets a
           short timeout.  The main window comes up titled "Orvex 4.0
           (Online)"; the start fetches the first message; a second one
           delivered afterwards is fetched by the periodic timer (the
           maildrop empties).  A command typed into the command line copies
           both to a file (Python's mailbox reads it); a second start on the
           same profile raises the first and ends; the password is nowhere
           in the program's environment; a screenshot of the main
           window is kept and is neither blank nor of another size than the
           window.  Closing the window runs quit: the in-box is written back
           with both messages, and the profile keeps every line but its
           CONNECT_STATE ones.
  offline  STARTOFFLINE=1 with a profile whose path holds blanks and capitals
           (the whole argument after "@" is the path) and a MAILHOST where
           nothing listens (an offline start asks no server).  The title says
           "(Offline)"; "delete 1" typed into the command line and closing
           the window leave the in-box written back without that message.
           Then a start on a profile that is not there shows a box naming
           it and goes on to the login dialog, whose Exit ends the program
           without a main window.

Usage: app_e2e_test.py ORVEX SCENARIO OUTPUT_DIR
Exit status 77 (skipped) when a tool is missing.
"""
import mailbox
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "support"))
import xsession  # noqa: E402
from dovecot_server import Dovecot  # noqa: E402
from desktop_keyring import Keyring  # noqa: E402

# The main window's default placement on a 1024 x 768 screen: an eighth of
# the screen left free on each side.
SCREEN = (1024, 768)
MAIN_SIZE = (1024 * 7 // 8 - 1024 // 8, 768 * 7 // 8 - 768 // 8)
# Ends a run that hangs; no expectation about how fast anything is.
LIMIT = 120.0


def message(n):
    return (f"From: Sender {n} <s{n}@example.org>\nTo: tester@example.org\n"
            f"Subject: window test {n}\nMessage-ID: <{n}@app-e2e.example>\n"
            f"Date: Tue, 29 Dec 2026 12:0{n}:00 +0000\n\n"
            f"Body of message {n}.\n").encode()


def mbox_message(n):
    return b"From s%d@example.org Tue Dec 29 12:00:00 2026\n" % n + message(n) + b"\n"


def wait_for(what, test, proc=None, limit=LIMIT):
    deadline = time.monotonic() + limit
    while not test():
        if proc is not None and proc.poll() is not None:
            raise RuntimeError(f"orvex ended ({proc.returncode}) while waiting for {what}")
        if time.monotonic() > deadline:
            raise RuntimeError(f"gave up waiting for {what}")
        time.sleep(0.1)


def _cpu_and_state(pid):
    """The CPU ticks the process has used and the state of its main thread."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12]), fields[0]


def wait_idle(proc, limit=LIMIT):
    """Waits until the program sleeps in its event loop: its main thread
    asleep and no CPU time used, three looks running 100 ms apart.  A
    command line the window runs keeps the frame busy to its end, and a
    click or a key that comes while it is busy is dropped, so a test that
    saw a command's effect waits for this before its next input."""
    deadline = time.monotonic() + limit
    quiet, last = 0, None
    while quiet < 3:
        if proc.poll() is not None:
            raise RuntimeError(f"orvex ended ({proc.returncode}) while waiting for it to idle")
        if time.monotonic() > deadline:
            raise RuntimeError("gave up waiting for orvex to idle")
        ticks, state = _cpu_and_state(proc.pid)
        quiet = quiet + 1 if last is not None and ticks - last <= 1 and state == "S" else 0
        last = ticks
        time.sleep(0.1)


def ids_in(path):
    if not os.path.exists(path):
        return []
    return [m["Message-ID"] for m in mailbox.mbox(path)]


class Session:
    """The scratch world of one run: home, windows directory, private
    temporary directory and the system mailbox, all under `root`."""

    def __init__(self, root):
        self.root = root
        self.home = os.path.join(root, "home")
        self.win = os.path.join(root, "win")
        self.tmp = os.path.join(root, "tmp")
        for d in (self.home, self.win, self.tmp):
            os.makedirs(d, mode=0o700)
        self.inbox = os.path.join(self.home, "inbox")
        self.keyring = Keyring(os.path.join(root, "keyring"))

    def env(self, x):
        base = {"HOME": self.home, "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
                "TMPDIR": self.tmp, "ORVEX_WINDIR": self.win, "MAIL": self.inbox,
                "LANG": "C.UTF-8", "XDG_RUNTIME_DIR": self.tmp,
                "XDG_CONFIG_HOME": os.path.join(self.home, ".config")}
        for k in ("ASAN_OPTIONS", "UBSAN_OPTIONS"):
            if k in os.environ:
                base[k] = os.environ[k]
        # Under the sanitizers the leak check stays on for the program's own
        # allocations; what the desktop's libraries keep to the end is
        # listed (and only matters in that build).
        base["LSAN_OPTIONS"] = (f"suppressions={os.path.join(HERE, 'lsan_qt.supp')}"
                                ":print_suppressions=0")
        base.update(self.keyring.env())
        return x.env(base)

    def write_rc(self, lines):
        with open(os.path.join(self.home, "orvex.rc"), "w") as f:
            f.write("".join(line + "\n" for line in lines))

    def write_profile(self, path, environment, extra=""):
        os.makedirs(os.path.dirname(path), mode=0o700, exist_ok=True)
        with open(path, "w") as f:
            f.write("[Environment]\n")
            # The password is in the keyring; the profile says only that.
            f.write("PASSWD=stored\n")
            for k, v in environment:
                f.write(f"{k}={v}\n")
            f.write(extra)
        os.chmod(path, 0o600)

    def start(self, x, profile, log):
        return subprocess.Popen([ORVEX, "@" + profile], env=self.env(x), cwd=self.home,
                                stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                                preexec_fn=xsession.die_with_parent)


def stop(proc):
    if proc.poll() is None:
        proc.kill()
        proc.wait()


def check_screenshot(x, wid, out, name, failures, default_size=False):
    """A picture of the main window kept as `name` in the output directory:
    as large as the window, and not blank.  With `default_size`, the window
    must also have its default placement (as it has when it first shows)."""
    path = os.path.join(out, name)
    # A window just mapped may not be painted yet: its picture is taken
    # again until something is drawn (or the run's limit ends it).
    deadline = time.monotonic() + LIMIT
    while True:
        w, h, colours = x.screenshot(wid, path)
        if colours > 1 or time.monotonic() > deadline:
            break
        time.sleep(0.1)
    gx, gy, gw, gh = x.geometry(wid)
    if (w, h) != (gw, gh):
        failures.append(f"{name}: screenshot {w}x{h}, the window is {gw}x{gh}")
    if default_size and (gw, gh) != MAIN_SIZE:
        failures.append(f"{name}: main window {gw}x{gh} at {gx},{gy}; the default placement is "
                        f"{MAIN_SIZE[0]}x{MAIN_SIZE[1]}")
    if colours <= 1:
        failures.append(f"{name}: the screenshot is blank")
    print(f"screenshot {path}: {w}x{h}, {colours} colours")


def wait_end(proc, late, failures):
    """The program's status once it ends, or None (it is stopped and `late`
    recorded) when it does not end in time."""
    try:
        return proc.wait(timeout=LIMIT)
    except subprocess.TimeoutExpired:
        failures.append(late)
        stop(proc)
        return None


def quit_by_closing(x, wid, proc, failures):
    x.close_window(wid)
    rc = wait_end(proc, "closing the main window did not end the program", failures)
    if rc is None:
        return
    if rc != 0:
        failures.append(f"orvex ended with status {rc} after the close")


def online(s, x, out, failures):
    if not Dovecot.available():
        print("no dovecot")
        return 77
    os.mkdir(os.path.join(s.root, "dovecot"))
    with Dovecot(os.path.join(s.root, "dovecot")) as d:
        d.deliver("m1", message(1))
        open(s.inbox, "w").close()
        profile = os.path.join(s.home, "users", "tester.ini")
        s.write_profile(profile, [
            ("USER", d.user), ("MAILHOST", f"127.0.0.1:{d.port}"), ("USE_POP", "1"),
            ("STARTOFFLINE", "0"), ("POP_CA_FILE", d.ca_file)],
            "CONNECT_STATE=1\n[General]\nKeepMe=yes\nCONNECT_STATE=0\n")
        store_password(s, profile, d.user, d.password)
        # hold: messages read stay in the in-box at quit.  The timer ticks
        # every 2 seconds; a POP fetch is due once a minute (pop_timeout
        # counts minutes, and one is its least).
        s.write_rc(["set timeout=2", "set pop_timeout=1", "set hold"])
        with open(os.path.join(out, "orvex.log"), "wb") as log:
            proc = s.start(x, profile, log)
            try:
                wid = x.wait_window(r"^Orvex 4\.0 \(Online\)( - \[.*\])?$", alive=proc)
                check_screenshot(x, wid, out, "main-window-start.png", failures, default_size=True)
                wait_for("the first message fetched", lambda: d.count() == 0, proc)
                d.deliver("m2", message(2))
                wait_for("the periodic timer's fetch", lambda: d.count() == 0, proc)
                typed = os.path.join(s.home, "typed")
                x.focus_command_line(wid, os.path.join(out, "before-typing.png"))
                x.type_into(wid, "copy 1-2 ~/typed\n")
                wait_for("the typed command's file",
                         lambda: len(ids_in(typed)) == 2, proc)
                if sorted(ids_in(typed)) != ["<1@app-e2e.example>", "<2@app-e2e.example>"]:
                    failures.append(f"the typed copy wrote {ids_in(typed)}")
                check_screenshot(x, wid, out, "main-window.png", failures)
                with open(f"/proc/{proc.pid}/environ", "rb") as f:
                    environ = f.read().split(b"\0")
                if any(e.startswith(b"PASSWD=") or d.password.encode() in e for e in environ):
                    failures.append("the password is in the program's environment")
                second_start(s, x, profile, out, failures)
                if proc.poll() is not None:
                    failures.append("the second start ended the first")
                quit_by_closing(x, wid, proc, failures)
            finally:
                stop(proc)
    got = sorted(ids_in(s.inbox))
    if got != ["<1@app-e2e.example>", "<2@app-e2e.example>"]:
        failures.append(f"the in-box written back holds {got}")
    with open(profile) as f:
        text = f.read()
    if "CONNECT_STATE" in text:
        failures.append(f"CONNECT_STATE lines left in the profile:\n{text}")
    if "KeepMe=yes" not in text or f"MAILHOST=127.0.0.1:{d.port}" not in text:
        failures.append(f"the profile lost other lines:\n{text}")
    return 0


def second_start(s, x, profile, out, failures):
    with open(os.path.join(out, "second.log"), "wb") as log:
        p = s.start(x, profile, log)
        rc = wait_end(p, "a second start on a running session did not end", failures)
        if rc is None:
            return
    if rc != 0:
        failures.append(f"the second start ended with status {rc}")
    if len(x.find_windows(r"^Orvex 4\.0")) != 1:
        failures.append(f"windows after a second start: {x.titles()}")


def offline(s, x, out, failures):
    with open(s.inbox, "wb") as f:
        f.write(mbox_message(1) + mbox_message(2))
    # The whole argument after "@" is the path: blanks and capitals kept.
    profile = os.path.join(s.home, "My Profiles", "Tester Offline.INI")
    s.write_profile(profile, [
        ("USER", "tester"), ("MAILHOST", "127.0.0.1:9"), ("USE_POP", "1"),
        ("STARTOFFLINE", "1")])
    store_password(s, profile, "tester", "offline-pass")
    s.write_rc(["set hold"])
    with open(os.path.join(out, "orvex.log"), "wb") as log:
        proc = s.start(x, profile, log)
        try:
            wid = x.wait_window(r"^Orvex 4\.0 \(Offline\)( - \[.*\])?$", alive=proc)
            check_screenshot(x, wid, out, "main-window-start.png", failures, default_size=True)
            x.focus_command_line(wid, os.path.join(out, "before-typing.png"))
            x.type_into(wid, "delete 1\n")
            # The deletion shows only in the in-box written back at quit;
            # a marker file says when the typed line has run.
            done = os.path.join(s.home, "typed-done")
            x.type_into(wid, "copy 2 ~/typed-done\n")
            wait_for("the typed commands", lambda: len(ids_in(done)) == 1, proc)
            check_screenshot(x, wid, out, "main-window.png", failures)
            quit_by_closing(x, wid, proc, failures)
        finally:
            stop(proc)
    got = ids_in(s.inbox)
    if got != ["<2@app-e2e.example>"]:
        failures.append(f"the in-box written back holds {got}, wanted message 2 alone")
    missing_profile(s, x, out, failures)
    return 0


def missing_profile(s, x, out, failures):
    """A profile named after "@" that is not there: a box names the file,
    and the start goes on as one without "@": the login dialog, whose Exit
    ends the program before any main window or profile is made."""
    gone = os.path.join(s.home, "No Such Profile.ini")
    with open(os.path.join(out, "missing.log"), "wb") as log:
        proc = s.start(x, gone, log)
        try:
            box = x.wait_window(r"^Could not find INI file$", alive=proc)
            x.close_window(box)
            login = x.wait_window(r"^Orvex Login$", alive=proc)
            wait_idle(proc)
            x.run("xdotool", "windowfocus", "--sync", str(login))
            x.run("xdotool", "key", "alt+x")
            rc = wait_end(proc, "Exit in the login dialog did not end the program", failures)
            if rc not in (None, 0):
                failures.append(f"Exit in the login dialog ended the program with status {rc}")
            if x.find_windows(r"^Orvex 4\.0 \("):
                failures.append("a main window is there after Exit")
            config = os.path.join(s.home, ".config", "orvex")
            made = [f for f in os.listdir(config) if f.endswith(".ini") and f != "orvex.ini"] \
                if os.path.isdir(config) else []
            if made:
                failures.append(f"the start without a profile made {made}")
        finally:
            stop(proc)


def store_password(s, profile, user, password):
    """Stores the session's password where the desktop keeps secrets: the
    Secret Service of the test's keyring, named by the profile's path, under
    the schema of the application's secrets (its lookups match the schema's
    name; secret-tool's own items carry a generic one)."""
    del user
    s.keyring.store({"xdg:schema": "org.orvex.Password", "profile": os.path.realpath(profile),
                     "item": "PASSWD"}, password)


def report(failures, out, pictures=True):
    """Prints the run's failures and where its output is; the exit status."""
    for f in failures:
        print(f)
    if failures:
        print(f"(the program's output: {out}/orvex.log" + (f"; pictures: {out})" if pictures else ")"))
    print("ok" if not failures else f"{len(failures)} failure(s)")
    return 1 if failures else 0


def run_scenario(scenario, out, screen=(1280, 900), session=None):
    """Runs scenario(session, display, out, failures) in a fresh session
    (an app.Session unless another class is given) on a display of its own;
    the exit status of the report."""
    failures = []
    with tempfile.TemporaryDirectory() as root:
        os.chmod(root, 0o755)
        s = (session or Session)(root)
        with xsession.XServer(*screen) as x, s.keyring:
            print(f"display {x.display}")
            try:
                scenario(s, x, out, failures)
            except RuntimeError as e:
                failures.append(str(e))
                failures.append(f"windows: {x.titles()}")
    return report(failures, out)


def arguments(doc):
    """The run's arguments (the program, the output directory), taken as
    ORVEX and the output directory made ready; (out, the skip status or
    None)."""
    global ORVEX
    if len(sys.argv) != 3:
        sys.exit(doc)
    ORVEX = os.path.abspath(sys.argv[1])
    out = os.path.abspath(sys.argv[2])
    return out, begin(out)


def begin(out):
    """The start of every end-to-end run: stopped cleanly by SIGTERM, 77
    (skipped) when a tool it needs is missing, else None with `out` a fresh
    output directory."""
    xsession.stop_on_sigterm()
    gone = xsession.missing_tools() + Keyring.missing_tools()
    if gone:
        print(f"skipped: not installed: {', '.join(gone)}")
        return 77
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    return None


def main():
    global ORVEX
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    ORVEX = os.path.abspath(sys.argv[1])
    scenario = sys.argv[2]
    out = os.path.abspath(os.path.join(sys.argv[3], scenario))
    skipped = begin(out)
    if skipped is not None:
        return skipped
    failures = []
    with tempfile.TemporaryDirectory() as root:
        os.chmod(root, 0o755)
        s = Session(root)
        with xsession.XServer(*SCREEN) as x, s.keyring:
            print(f"display {x.display}")
            try:
                rc = {"online": online, "offline": offline}[scenario](s, x, out, failures)
            except RuntimeError as e:
                failures.append(str(e))
                rc = 0
        if rc == 77:
            return 77
    return report(failures, out, pictures=False)


ORVEX = None

if __name__ == "__main__":
    sys.exit(main())
