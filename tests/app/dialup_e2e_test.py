#!/usr/bin/env python3
"""Dial-up in the window application, end to end: the real `orvex` on a
private X display (Xvfb, no window manager) with the accessibility bus,
its serial line one end of a socat pty pair; on the other end a thread of
this test plays the modem (AT commands answer OK, the dial CONNECT), a
shell account's login ("login:", "Password:", the prompt "$ ") and the
shell, whose "telnet HOST PORT" relays the line to a Dovecot the test
starts (serial_harness.py's relay).

What it checks, in order:
  - "set connected" typed into the main window dials: the terminal window
    "Orvex Terminal" shows, the login script's Prompt asks for the shell
    password in the "Orvex Login" box, and the answer logs in;
  - the script's last Expect never comes: the time-out box shows the
    seconds and the expect string; OK goes on, and the POP login through
    the telnet hop makes the session online;
  - the terminal's text (read through AT-SPI) shows the exchange, with the
    password as asterisks; the login log is mode 0600 and masks it too;
  - `stty -a -F` of the line shows the Modem Settings applied (19200 baud,
    2 stop bits, CTS/RTS handshaking, raw; a pty keeps 8 data bits and no
    parity whatever it is asked, so those two are not judged here);
  - the far end goes (socat stopped): the next mail check says
    "No Carrier!" and the session is offline;
  - a second dial whose time-out box is cancelled leaves connected unset;
  - a third dial stopped by Return in the "Connecting ..." box is hung up
    (the modem hears ATH0) and leaves connected unset, with no failure
    reported.
Pictures of the terminal and of each box are kept in the output directory.

Usage: dialup_e2e_test.py ORVEX OUTPUT_DIR
Exit status 77 (skipped) when a tool is missing.
"""
import contextlib
import os
import select
import shutil
import stat
import subprocess
import sys
import tempfile
import threading
import tty

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "custom"))
import app_e2e_test as app  # noqa: E402
import mainwin_e2e_test as mainwin  # noqa: E402
import serial_harness  # noqa: E402
import xsession  # noqa: E402
from desktop_a11y import A11yBus, ACC, REGISTRY  # noqa: E402
from dovecot_server import Dovecot  # noqa: E402

SHELL_PASSWORD = "Sh3ll-pw"
MAIN = r"^Orvex 4\.0 \((Online|Offline)\)( - \[.*\])?$"
ONLINE = r"^Orvex 4\.0 \(Online\)"
OFFLINE = r"^Orvex 4\.0 \(Offline\)"
TERMINAL = r"^Orvex Terminal$"
LOGIN_BOX = r"^Orvex Login$"
INPUT = r"^Input$"
CONNECTING = r"^Orvex Serial Dialup$"
BOXES = r"^Orvex 4\.0 - (Error|Warning|Information|Message)$"


class FarEnd:
    """socat's pty pair and the thread that plays the far side on one end
    of it: the modem, the login and the shell.  What the far side heard is
    kept in `heard` (the password only as a note that it was right)."""

    def __init__(self, root, dovecot_port):
        self.root = root
        self.near = os.path.join(root, "ttyA")
        self.far = os.path.join(root, "ttyB")
        self.heard = []
        # The dial is answered once the test let it (it keeps a picture of
        # the "Connecting ..." box first).
        self.release = threading.Event()
        self.log = open(os.path.join(root, "far-end.log"), "a")
        for p in (self.near, self.far):
            with contextlib.suppress(FileNotFoundError):
                os.unlink(p)
        self.socat = subprocess.Popen(
            ["socat", "-d", "-d", f"pty,raw,echo=0,link={self.near}",
             f"pty,raw,echo=0,link={self.far}"],
            stdout=self.log, stderr=self.log, preexec_fn=xsession.die_with_parent)
        app.wait_for("socat's pty pair",
                     lambda: os.path.exists(self.near) and os.path.exists(self.far), self.socat)
        fd = os.open(self.far, os.O_RDWR | os.O_NOCTTY)
        tty.setraw(fd)
        self.line = serial_harness.Line(fd, self.log)
        self.thread = threading.Thread(target=self.play, daemon=True)
        self.thread.start()

    def note(self, text):
        self.heard.append(text)
        self.line.note(text)

    def play(self):
        try:
            self._play()
        except OSError as e:
            self.note(f"far end: {e}")

    def _play(self):
        line = self.line
        while True:
            cmd = line.read_line()
            if cmd is None:
                return
            cmd = cmd.strip().decode("latin-1")
            if not cmd:
                continue
            self.note("modem: " + cmd)
            line.send(cmd.encode() + b"\r\n")
            if cmd.upper().startswith("ATD"):
                while not self.release.wait(0.05):
                    if select.select([line.fd], [], [], 0)[0]:
                        # What the near end sends during a dial stops it, as
                        # on a modem; then comes the hang-up.
                        self.note("dial stopped")
                        stop = line.read_line()
                        if stop is not None:
                            self.note("modem: " + stop.decode("latin-1"))
                            line.send(b"\r\nOK\r\n")
                        return
                line.send(b"\r\nCONNECT 19200\r\n")
                break
            line.send(b"\r\nOK\r\n" if cmd.upper().startswith("AT") else b"\r\nERROR\r\n")
        line.send(b"login: ")
        user = line.read_line()
        line.send(b"\r\nPassword: ")
        password = line.read_line()
        if user is None or password is None:
            return
        right = password.decode("latin-1") == SHELL_PASSWORD
        self.note(f"login: {user.decode('latin-1')} password {'right' if right else 'wrong'}")
        line.send(b"\r\nWelcome\r\n$ ")
        while True:
            cmd = line.read_line()
            if cmd is None:
                return
            words = cmd.decode("latin-1").split()
            if words:
                self.note("shell: " + " ".join(words))
            if words and words[0] == "telnet" and len(words) == 3:
                serial_harness.relay(line, words[1], int(words[2]), False)
            elif words and "ATH" in words[-1].upper():
                # The modem's escape and hang-up: it answers and drops the line.
                line.send(b"\r\nOK\r\n")
                os.close(line.fd)
                return
            else:
                line.send(b"\r\n$ ")

    def stop(self):
        if self.socat.poll() is None:
            self.socat.terminate()
            self.socat.wait()
        self.thread.join(timeout=60)
        with contextlib.suppress(OSError):
            os.close(self.line.fd)
        self.log.close()


def accessible_texts(a11y, window):
    """The names and descriptions of everything inside the windows titled
    `window`, as AT-SPI gives them."""
    texts, todo, seen = [], [(REGISTRY, 0)], 0
    while todo and seen < 5000:
        ref, depth = todo.pop()
        seen += 1
        if ref != REGISTRY:
            name = a11y._name(ref)
            if depth == 2 and name != window:
                continue
            if depth >= 2:
                desc = a11y._call(a11y._a11y, "get-property", ref[0], ref[1], ACC, "Description")
                texts += [t for t in (name, desc) if t]
        children = a11y._acc(ref, "GetChildren")
        if children:
            todo.extend((tuple(c), depth + 1) for c in children)
    return texts


def wait_texts(r, a11y, window, wanted):
    """The texts of `window` once one of them holds every part of `wanted`."""
    found = []

    def there():
        if not a11y.ready():
            return False
        found[:] = accessible_texts(a11y, window)
        return any(all(w in t for w in wanted) for t in found)
    try:
        app.wait_for(f"{wanted} in {window!r} on the accessibility bus", there, r.proc)
    except RuntimeError as e:
        raise RuntimeError(f"{e}; it shows {found}") from None
    return found


def login_box(r, shown_before):
    """The next "Orvex Login" box (one not in `shown_before`)."""
    box = []

    def up():
        box[:] = [w for w in r.x.find_windows(LOGIN_BOX) if w not in shown_before]
        return bool(box)
    app.wait_for("an Orvex Login box", up, r.proc)
    return box[0]


def close_boxes(r, picture=None):
    """Closes the program's message boxes as they come; their texts (read
    through AT-SPI before each is closed)."""
    texts = []
    while True:
        app.wait_idle(r.proc)
        boxes = r.x.find_windows(BOXES)
        if not boxes:
            return texts
        for b in boxes:
            if picture and not texts:
                mainwin.keep_picture(r.x, b, os.path.join(r.out, picture))
            if r.s.a11y.ready():
                texts += accessible_texts(r.s.a11y, r.x.title(b))
            r.x.close_window(b)
        app.wait_for("the boxes gone", lambda: not set(boxes) & set(r.x.find_windows(BOXES)),
                     r.proc)


def until_offline(r, text="", picture=None):
    """Closes the boxes the program shows until one said `text` (when
    given) and the session is offline; the boxes' texts."""
    said = []

    def offline():
        said.extend(close_boxes(r, picture if not said else None))
        # A login that failed asks for the mail password again: no answer.
        for w in r.x.find_windows(INPUT):
            r.x.close_window(w)
        return (not text or any(text in t for t in said)) and bool(r.x.find_windows(OFFLINE))
    try:
        app.wait_for(f"{text!r} and the session offline", offline, r.proc)
    except RuntimeError as e:
        raise RuntimeError(f"{e}; the boxes said {said}") from None
    print(f"boxes: {said}")
    return said


def dial(r, far, answer_timeout, shot_prefix):
    """Types "set connected", answers the Prompt with the shell password and
    the time-out box with `answer_timeout` (an xdotool key); the time-out
    box's texts."""
    x = r.x
    r.focus_command_line()
    x.type_into(r.wid, "set connected\n")
    box = x.wait_window(CONNECTING, alive=r.proc)
    mainwin.keep_picture(x, box, os.path.join(r.out, f"{shot_prefix}-connecting.png"))
    far.release.set()
    prompt = login_box(r, [])
    mainwin.keep_picture(x, prompt, os.path.join(r.out, f"{shot_prefix}-prompt.png"))
    x.type_into(prompt, SHELL_PASSWORD + "\n")
    app.wait_for("the far end's login", lambda: any(h.startswith("login:") for h in far.heard),
                 r.proc)
    timeout = login_box(r, [prompt])
    mainwin.keep_picture(x, timeout, os.path.join(r.out, f"{shot_prefix}-timeout.png"))
    texts = wait_texts(r, r.s.a11y, "Orvex Login", ["Username:"])
    x.run("xdotool", "windowfocus", "--sync", str(timeout))
    x.run("xdotool", "key", answer_timeout)
    return texts


def scenario(s, x, d, out, failures):
    # An empty system mailbox would end the start ("no mail").
    with open(s.inbox, "wb") as f:
        f.write(app.mbox_message(1))
    os.makedirs(os.path.join(s.home, "out"))
    s.write_rc(["set hold"])
    far = FarEnd(s.root, d.port)
    modem = (f"[Modem Settings]\nDevice={far.near}\nPhoneNumber=5551234\nBaud=19200\n"
             "Parity=None\nDataBits=8\nStopBits=2\nHandshaking=CTS/RTS\nTerminalEmulation=VT100\n"
             "TimeoutSeconds=30\nIOTimeoutSeconds=30\n\n"
             "[Script Settings]\nLogScriptExchange=On\nTimeoutSeconds=3\nHostPrompt=$\n\n"
             "[Login Script]\nLine1=HideOff Expect login: CROff\nLine2=HideOff Send dialer CROn\n"
             "Line3=HideOff Expect Password: CROff\nLine4=HideOff Prompt Shell password: CROn\n"
             "Line5=HideOff Expect Username: CROff\n")
    profile = os.path.join(s.home, "users", "dialer.ini")
    s.write_profile(profile, [("USER", d.user), ("MAILHOST", f"127.0.0.1:{d.port}"),
                              ("USE_POP", "1"), ("STARTOFFLINE", "1"), ("CONNECTMODE", "serial"),
                              ("POP_CA_FILE", d.ca_file)], "\n" + modem)
    with open(os.path.join(s.win, "orvex.ini"), "w") as f:
        f.write("[Environment]\nCONNECTMODE=serial\n\n" + modem)
    app.store_password(s, profile, d.user, d.password)
    r = mainwin.Run(s, x, out, failures)
    with open(os.path.join(out, "orvex.log"), "wb") as log:
        r.proc = s.start(x, profile, log)
        try:
            r.wid = x.wait_window(MAIN, alive=r.proc, limit=300)
            app.wait_idle(r.proc)
            r.check(not x.find_windows(TERMINAL), "the terminal window shows before a dial")
            texts = dial(r, far, "Return", "first")
            r.check(any("3" == t.strip() for t in texts) and any("Username:" in t for t in texts),
                    f"the time-out box does not show the seconds and the expect string: {texts}")
            app.wait_for("the session online", lambda: x.find_windows(ONLINE), r.proc)
            r.check(any("password right" in h for h in far.heard),
                    f"the Prompt's answer did not log in: {far.heard}")
            r.check(any(h.startswith("shell: telnet 127.0.0.1") for h in far.heard),
                    f"no telnet hop: {far.heard}")
            term = x.wait_window(TERMINAL, alive=r.proc)
            screen = wait_texts(r, s.a11y, "Orvex Terminal", ["login: dialer", "Password: ********"])
            screen = [t for t in screen if "login: dialer" in t][0]
            print("terminal:\n" + screen)
            r.check(SHELL_PASSWORD not in screen, "the terminal shows the password")
            r.check("CONNECT 19200" in screen, "the terminal lacks the modem's answer")
            shot = os.path.join(out, "terminal.png")
            mainwin.keep_picture(x, term, shot)
            r.check(x.screenshot(term, shot)[2] > 1, "the terminal's picture is blank")

            tty_settings = subprocess.run(["stty", "-a", "-F", far.near], capture_output=True,
                                          text=True).stdout
            print("stty: " + tty_settings.splitlines()[0] if tty_settings else "stty: nothing")
            words = tty_settings.replace(";", " ").split()
            # A pseudo-terminal keeps 8 data bits and no parity whatever it
            # is asked (the kernel's rule for ptys): the speed, stop bits and
            # handshaking are what it can show.
            for want in ("19200", "cstopb", "crtscts", "-ixon", "-ixoff", "-icanon", "-echo"):
                r.check(want in words, f"the line is not set {want}: {tty_settings}")
            log_path = os.path.join(s.home, "login.log")
            if r.check(os.path.exists(log_path), "no login log"):
                mode = stat.S_IMODE(os.stat(log_path).st_mode)
                text = open(log_path, encoding="latin-1").read()
                r.check(mode == 0o600, f"the login log has mode {mode:o}")
                r.check(SHELL_PASSWORD not in text and "********" in text,
                        "the login log shows the Prompt's answer")
            r.check(not close_boxes(r), "boxes came during the first login")

            # The far end goes: the next mail check finds no carrier.
            far.stop()
            r.focus_command_line()
            x.type_into(r.wid, "await\n")
            until_offline(r, "No Carrier!", "no-carrier.png")

            # A second dial, its time-out box cancelled.
            far = FarEnd(s.root, d.port)
            dial(r, far, "Escape", "second")
            said = until_offline(r, "Login Attempt Failed!", "cancelled.png")
            r.check(not any("Unable to disconnect" in t for t in said),
                    f"the modem did not hang up: {said}")
            r.check(not x.find_windows(ONLINE), "connected after the cancelled login")
            far.stop()

            # A third dial, stopped in the "Connecting ..." box by Return.
            far = FarEnd(s.root, d.port)
            r.focus_command_line()
            x.type_into(r.wid, "set connected\n")
            box = x.wait_window(CONNECTING, alive=r.proc)
            app.wait_for("the dial", lambda: any(h.startswith("modem: ATD") for h in far.heard),
                         r.proc)
            x.run("xdotool", "windowfocus", "--sync", str(box))
            x.run("xdotool", "key", "Return")
            said = []

            def stopped():
                said.extend(close_boxes(r))
                return not x.find_windows(CONNECTING) and any("ATH" in h for h in far.heard)
            app.wait_for("the stopped dial hung up", stopped, r.proc)
            said += until_offline(r)
            r.check(not any("Dial Attempt Failed" in t for t in said),
                    f"the stopped dial was reported as failed: {said}")
            r.check(not x.find_windows(CONNECTING), "the box stayed up")
            app.wait_idle(r.proc)
            app.quit_by_closing(x, r.wid, r.proc, failures)
        except RuntimeError:
            if r.wid is not None:
                r.picture("gave-up.png")
            raise
        finally:
            app.stop(r.proc)
            far.stop()


def main():
    out, skipped = app.arguments(__doc__)
    if skipped is not None:
        return skipped
    gone = [t for t in ("socat", "stty") if shutil.which(t) is None] + A11yBus.missing_tools()
    if gone or not Dovecot.available():
        print(f"skipped: not installed: {', '.join(gone) or 'dovecot'}")
        return 77
    failures = []
    with tempfile.TemporaryDirectory() as root:
        os.chmod(root, 0o755)
        s = mainwin.Session(root)
        os.mkdir(os.path.join(root, "dovecot"))
        with xsession.XServer(1024, 768) as x, s.keyring, Dovecot(os.path.join(root, "dovecot")) as d, \
                A11yBus(os.path.join(root, "a11y"), s.keyring.env()) as a11y:
            print(f"display {x.display}")
            s.a11y = a11y
            try:
                scenario(s, x, d, out, failures)
            except RuntimeError as e:
                failures.append(str(e))
                failures.append(f"windows: {x.titles()}")
    return app.report(failures, out)


if __name__ == "__main__":
    sys.exit(main())
