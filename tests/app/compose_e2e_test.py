#!/usr/bin/env python3
"""Reading and writing mail in windows, end to end: the real `orvex`
started offline on a fixture folder, under a private X display (Xvfb, no
window manager), driven with xdotool, with a test SMTP server (Debian's
aiosmtpd behind tests/support/smtp_server.py) on 127.0.0.1 that takes
what is sent.  Message and compose windows are top-level windows
(autopinup), so that each is an X window of its own.

What it checks, in order:
  - a double click on the first summary opens its message in a window of
    its own: the window's body holds the decoded text of the multipart
    message, its subject line the decoded non-ASCII subject, and the face
    picture of its X-Face header is the one `uncompface` makes of it
    (found pixel for pixel in a picture of the window);
  - the message window's Next button shows the next message in it;
  - Reply in the message window opens a compose window whose body quotes
    the original; sent, the server gets In-Reply-To and References;
  - "mail" opens a compose window: To with an alias expanded as it is
    entered, Cc with its prefix, a non-ASCII subject and a body typed with
    a spelling mistake; Send asks for the spell check (verify holds
    spell_check), the check questions the misspelt word and its first
    suggestion replaces it; the server receives the message, which
    Python's email reads with those headers, the corrected body and its
    charset;
  - five compose windows and a sixth "mail": the sixth is refused with
    the limit's message; Cancel in a compose window asks "Abort Message?"
    and then, as verify holds dead, whether to keep a dead letter: once
    Yes (dead.ltr then holds it as a valid mbox message), once No (it gets no
    new message); No to "Abort Message?" keeps the window;
  - after a send the compose window closes (autodismiss holds compose)
    or, with neither autodismiss nor autoiconify, stays open for the next
    message (minimising is judged by the compose window's own tests).
Pictures of the windows are kept in the output directory.

Usage: compose_e2e_test.py ORVEX OUTPUT_DIR
Exit status 77 (skipped) when a tool is missing.
"""
import ctypes
import ctypes.util
import email
import email.policy
import mailbox
import os
import shutil
import signal
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "support"))
import app_e2e_test as app  # noqa: E402
import mainwin_e2e_test as mw  # noqa: E402
import xsession  # noqa: E402

SCREEN = (1600, 1000)
SERVER = os.path.join(HERE, "..", "support", "smtp_server.py")
# aiosmtpd is Debian's package, for Debian's interpreter.
PYTHON = "/usr/bin/python3"

SUBJECT = "Grüße aus Köln"
BODY_LINE = "Die Straße ist naß und grün."
# A round face, as compface makes it of a 48 x 48 picture of a ring.
FACE = (" KgUq'`lu)o8JMAaIdM-I%Bwmby5V6ptun*>?(p$djM,o'7p?XU+jEeUTq4!}lK)_)%Oj*_<\n"
        " UDbx})0K7H!wc6f!YKVnDn8U[B&")


def first_message():
    return ("From alice@example.org Tue Dec 29 12:00:00 2026\n"
            "From: Alice <alice@example.org>\n"
            "To: tester@example.org\n"
            "Subject: =?UTF-8?Q?Gr=C3=BC=C3=9Fe_aus_K=C3=B6ln?=\n"
            "Message-ID: <first@compose.example>\n"
            "Date: Tue, 29 Dec 2026 12:01:00 +0000\n"
            f"X-Face:{FACE}\n"
            "MIME-Version: 1.0\n"
            "Content-Type: multipart/mixed; boundary=\"b1\"\n"
            "\n"
            "--b1\n"
            "Content-Type: text/plain; charset=utf-8\n"
            "Content-Transfer-Encoding: quoted-printable\n"
            "\n"
            "Die Stra=C3=9Fe ist na=C3=9F und gr=C3=BCn.\n"
            "--b1\n"
            "Content-Type: text/plain; charset=us-ascii\n"
            "Content-Disposition: attachment; filename=\"note.txt\"\n"
            "\n"
            "an attached note\n"
            "--b1--\n"
            "\n").encode()


def second_message():
    return ("From bob@example.org Tue Dec 29 12:00:00 2026\n"
            "From: Bob <bob@example.org>\n"
            "To: tester@example.org\n"
            "Subject: the second one\n"
            "Message-ID: <second@compose.example>\n"
            "Date: Tue, 29 Dec 2026 12:02:00 +0000\n"
            "\n"
            "Body of the second message.\n"
            "\n").encode()


def face_bits():
    """The 48 x 48 bits uncompface makes of FACE, rows of booleans."""
    p = subprocess.run(["uncompface"], input=FACE.replace("\n", "").strip().encode(),
                       capture_output=True, check=True)
    words = [int(w, 16) for w in p.stdout.decode().replace("\n", "").split(",") if w.strip()]
    rows = []
    for y in range(48):
        row = []
        for w in words[3 * y:3 * y + 3]:
            row.extend(bool(w & (0x8000 >> b)) for b in range(16))
        rows.append(row)
    return rows


def find_face(pic, bits):
    """Where the face shows in the picture, pixel for pixel (dark for a
    set bit, light for a clear one), or None."""
    def dark(x, y):
        r, g, b = pic.pixel(x, y)
        return r + g + b < 3 * 96

    anchor = next((x, y) for y in range(48) for x in range(48) if bits[y][x])
    for top in range(pic.height - 47):
        for left in range(pic.width - 47):
            if not dark(left + anchor[0], top + anchor[1]):
                continue
            if all(dark(left + x, top + y) == bits[y][x] for y in range(48) for x in range(48)):
                return left, top
    return None


def selected_row(pic):
    """(top, bottom) of the selected summary row: the lowest band of the
    selection's blue down the left of the main window at least a text
    line high (the command line's focus frame is a thin line of the same
    blue), or None."""
    def blue(p):
        r, g, b = p
        return b > 150 and b > r + 60 and b > g + 20
    x, y, rows = 12, 0, []
    while y < pic.height:
        if blue(pic.pixel(x, y)):
            top = y
            while y < pic.height and blue(pic.pixel(x, y)):
                y += 1
            if y - top >= 8:
                rows.append((top, y - 1))
        y += 1
    return rows[-1] if rows else None


class IconifyWatch:
    """The windows the program asked to minimise.  With no window manager
    nothing takes a window down: a client minimises its window by sending
    the root window a WM_CHANGE_STATE client message with IconicState,
    which every client selecting SubstructureNotify on the root gets too.
    This reads those messages on a connection of its own."""

    ICONIC = 3

    def __init__(self, display):
        x11 = self.x11 = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11"))
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XDefaultRootWindow.restype = ctypes.c_ulong
        x11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x11.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        x11.XInternAtom.restype = ctypes.c_ulong
        x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x11.XPending.argtypes = [ctypes.c_void_p]
        x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        x11.XFlush.argtypes = [ctypes.c_void_p]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.dpy = x11.XOpenDisplay(display.encode())
        if not self.dpy:
            raise RuntimeError(f"cannot open display {display}")
        self.change_state = x11.XInternAtom(self.dpy, b"WM_CHANGE_STATE", 0)
        x11.XSelectInput(self.dpy, x11.XDefaultRootWindow(self.dpy), 1 << 19)  # SubstructureNotify
        x11.XFlush(self.dpy)
        self.iconified = set()

    def poll(self):
        class ClientMessage(ctypes.Structure):
            _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                        ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                        ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                        ("format", ctypes.c_int), ("l", ctypes.c_long * 5)]

        class Event(ctypes.Union):
            _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]

        ev = Event()
        while self.x11.XPending(self.dpy):
            self.x11.XNextEvent(self.dpy, ctypes.byref(ev))
            c = ev.xclient
            if c.type == 33 and c.message_type == self.change_state and c.l[0] == self.ICONIC:
                self.iconified.add(c.window)
        return self.iconified

    def close(self):
        self.x11.XCloseDisplay(self.dpy)


class Smtp:
    """The recording aiosmtpd of tests/support, in a scratch directory."""

    def __init__(self, directory):
        self.dir = directory
        os.makedirs(directory)
        self.proc = subprocess.Popen([PYTHON, SERVER, directory], stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL, preexec_fn=xsession.die_with_parent)
        port = os.path.join(directory, "port")
        # The server writes its port file whole and renames it in place.
        app.wait_for("the SMTP server's port", lambda: os.path.exists(port), self.proc)
        with open(port) as f:
            self.port = int(f.read().strip())

    def messages(self):
        # env-N is written after msg-N is closed: a message counts once
        # its envelope is there.
        out, n = [], 1
        while os.path.exists(os.path.join(self.dir, f"env-{n}")):
            with open(os.path.join(self.dir, f"msg-{n}"), "rb") as f:
                out.append(email.message_from_bytes(f.read(), policy=email.policy.default))
            n += 1
        return out

    def wait(self, count, proc):
        app.wait_for(f"{count} message(s) at the SMTP server", lambda: len(self.messages()) >= count,
                     proc)
        return self.messages()

    def stop(self):
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
            try:
                self.proc.wait(timeout=20)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()


class Run(mw.Run):
    def window(self, title_regex):
        return self.x.wait_window(title_regex, alive=self.proc)

    def item_text(self, item, marker):
        """The text of a window's item (by its resource name), as the
        engine reads it from the window (textedit), written to a file."""
        self.typed(f"textedit set-item {item}; textedit get-text shown; "
                   f"echo -f ~/out/{marker}.txt \"$shown\"", marker)
        with open(self.path(f"{marker}.txt"), encoding="utf-8") as f:
            return f.read()

    def gone(self, wid):
        return wid not in self.x.find_windows(".")


def read_message(r):
    """The first summary double-clicked: its message window."""
    first = selected_row(r.shot("main"))
    r.check(first is not None, "no selected summary row")
    if first is None:
        return None
    cy = (first[0] + first[1]) // 2
    r.x.run("xdotool", "mousemove", "--window", str(r.wid), "52", str(cy),
            "click", "--repeat", "2", "--delay", "80", "1")
    wid = r.window(r"Gr.*e aus K.*ln")
    app.wait_idle(r.proc)
    r.keep(wid, "message-window")
    body = r.item_text("message-body", "body-1")
    r.check(BODY_LINE in body, f"the message window's body is {body!r}")
    subject = r.item_text("message-subject-line", "subject-1")
    r.check(SUBJECT in subject, f"the message window's subject line is {subject!r}")
    path = os.path.join(r.out, "message-window-face.png")
    r.x.screenshot(wid, path)
    r.check(find_face(xsession.Picture(path), face_bits()) is not None,
            "the X-Face picture is not in the message window (see message-window-face.png)")
    return wid


def next_message(r, wid):
    r.keys_to(wid, "alt+n")
    app.wait_for("the next message in the window",
                 lambda: "second" in r.x.title(wid), r.proc)
    body = r.item_text("message-body", "body-2")
    r.check("Body of the second message." in body, f"after Next the body is {body!r}")
    r.keep(wid, "next-message")


def reply(r, wid, smtp):
    r.keys_to(wid, "alt+p")   # back to the first message
    app.wait_for("the first message again", lambda: "K" in r.x.title(wid), r.proc)
    r.keys_to(wid, "alt+r")
    cw = r.window(r"^Compose[0-9]$")
    app.wait_idle(r.proc)
    r.keep(cw, "reply")
    body = r.item_text("compose-body", "reply-body")
    r.check(any(line.startswith(">") and "Straße" in line for line in body.splitlines()),
            f"the reply does not quote the original: {body!r}")
    r.keys_to(cw, "alt+n")          # Send
    answer_spell_question(r, cw, check=False)
    got = smtp.wait(1, r.proc)[-1]
    r.check(got["In-Reply-To"] == "<first@compose.example>",
            f"the reply's In-Reply-To is {got['In-Reply-To']!r}")
    r.check("<first@compose.example>" in (got["References"] or ""),
            f"the reply's References is {got['References']!r}")


def answer_spell_question(r, cw, check):
    """Answers "Do you wish to spell check before sending?" (asked as
    verify holds spell_check): Yes when `check`."""
    box = r.window(r"^Orvex 4\.0 - Question$")
    r.keys_to(box, "y" if check else "n")


def open_compose(r, line):
    """Types a line that opens a compose window, and waits for the new
    window.  Nothing more is typed before it is there: it takes the
    focus as it shows, and would take the next line's keys."""
    before = set(r.x.find_windows(r"^Compose[0-9]$"))
    r.focus_command_line()
    r.x.type_into(r.wid, line + "\n")
    found = []

    def shown():
        found[:] = [w for w in r.x.find_windows(r"^Compose[0-9]$") if w not in before]
        return bool(found)
    app.wait_for(f"the compose window of {line!r}", shown, r.proc)
    app.wait_idle(r.proc)
    return found[0]


def compose_new(r, smtp):
    cw = open_compose(r, "mail")
    app.wait_idle(r.proc)
    # The focus starts in the address field (To is empty).
    r.type_to(cw, "team\n")
    r.type_to(cw, "cc:carol@example.org\n")
    r.keys_to(cw, "alt+s")
    r.type_to(cw, SUBJECT)
    r.keys_to(cw, "Return")         # Return in the Subject field: on to the body
    r.type_to(cw, "Thsi is the body. " + BODY_LINE + "\n")
    r.keep(cw, "new-message")
    r.keys_to(cw, "alt+n")          # Send
    answer_spell_question(r, cw, check=True)
    spell = r.window(r"^Check Spelling$")
    r.keep(spell, "spell-check")
    # The misspelt word comes first; the dictionary's first suggestion is
    # not the word meant: the right one is typed into "Change to" (which
    # holds the suggestion selected) and Replace (the default) takes it.
    r.type_to(spell, "This")
    r.keys_to(spell, "Return")
    # The German words of the line are not in the English dictionary:
    # each is let stand ("Ignore All") until the message goes out.
    asked = 0
    deadline = time.monotonic() + app.LIMIT
    while len(smtp.messages()) < 2:
        if time.monotonic() > deadline:
            raise RuntimeError("the new message never reached the SMTP server")
        app.wait_idle(r.proc)
        shown = r.x.find_windows(r"^Check Spelling$")
        if not shown:
            continue
        asked += 1
        if not r.check(asked <= 8, "the spell check asks again and again"):
            break
        r.keys_to(shown[0], "alt+a")
    got = smtp.wait(2, r.proc)[-1]
    r.check("team@example.org" in str(got["To"]), f"To is {got['To']!r} (the alias not expanded)")
    r.check("carol@example.org" in str(got["Cc"]), f"Cc is {got['Cc']!r}")
    r.check(str(got["Subject"]) == SUBJECT, f"Subject is {got['Subject']!r}")
    part = got.get_body(preferencelist=("plain",))
    text = part.get_content()
    r.check(part.get_content_charset() in ("utf-8", "iso-8859-1"),
            f"the body's charset is {part.get_content_charset()}")
    r.check("This is the body." in text and BODY_LINE in text,
            f"the sent body is {text!r} (the misspelling not corrected?)")


def limit_and_questions(r):
    r.typed("unset autodismiss; set verify=dead", "verify-dead")
    windows = []
    for n in range(5):
        # To, Subject and Cc given: the focus starts in the body.
        windows.append(open_compose(r, "mail -s kept -c cc@example.org tester@example.org"))
    # The sixth is refused in a box, which the command waits on: no line
    # after it runs until the box is answered.
    r.focus_command_line()
    r.x.type_into(r.wid, "mail\n")
    box = r.window(r"^Orvex 4\.0 - Error$")
    r.keep(box, "limit")
    r.keys_to(box, "Return")
    # The refused composition went the way of every ended one: into the
    # dead letters (dead.ltr, unless the variable dead names another).
    dead = os.path.join(r.s.home, "dead.ltr")

    def dead_count():
        return len(mailbox.mbox(dead)) if os.path.exists(dead) else 0
    base = dead_count()

    # The questions are the engine's (gui_confirm): "Abort Message?" in a
    # box titled Warning, the dead letter's in one titled Choice.
    # Cancel, "Abort Message?" No: the window stays.
    r.keys_to(windows[0], "alt+c")
    box = r.window(r"^Warning$")
    r.keys_to(box, "n")
    r.check(not r.gone(windows[0]), "No to \"Abort Message?\" closed the window")
    # Cancel, Yes, then keep the dead letter: Yes.
    r.type_to(windows[0], "kept text\n")
    r.keys_to(windows[0], "alt+c")
    r.keys_to(r.window(r"^Warning$"), "y")
    r.keys_to(r.window(r"^Choice$"), "y")
    app.wait_for("the dead letter", lambda: dead_count() == base + 1, r.proc)
    r.check(any("kept text" in m.get_payload() for m in mailbox.mbox(dead)),
            "the dead letter does not hold the window's text")
    # Cancel, Yes, no dead letter.
    r.keys_to(windows[1], "alt+c")
    r.keys_to(r.window(r"^Warning$"), "y")
    r.keys_to(r.window(r"^Choice$"), "n")
    app.wait_for("the second window gone", lambda: r.gone(windows[1]), r.proc)
    r.check(dead_count() == base + 1, f"dead.ltr holds {dead_count() - base} new messages after No")
    for w in windows[2:]:
        r.keys_to(w, "alt+c")
        r.keys_to(r.window(r"^Warning$"), "y")
        r.keys_to(r.window(r"^Choice$"), "n")


def after_send(r, smtp, sent):
    """autodismiss closes the window after a send, autoiconify minimises
    it, neither keeps it open.  (A variable set to nothing holds every
    word: "unset" takes the word away.)"""
    watch = IconifyWatch(r.x.display)
    try:
        # (Minimising, autoiconify, is judged by the window's own tests: a
        # display without a window manager shows no minimised state.)
        for setting, expect in (("set autodismiss=compose; unset autoiconify", "closed"),
                                ("unset autoiconify; unset autodismiss", "open")):
            r.typed(f"unset verify; {setting}", f"set-{expect}")
            # To, Subject and Cc given: the focus starts in the body.
            cw = open_compose(r, "mail -s done -c cc@example.org tester@example.org")
            r.type_to(cw, f"sent while {expect}\n")
            # A frame left idle by the run before may be the one reused.
            watch.poll()
            watch.iconified.clear()
            r.keys_to(cw, "alt+n")
            sent += 1
            got = smtp.wait(sent, r.proc)[-1]
            r.check(f"sent while {expect}" in got.get_body(preferencelist=("plain",)).get_content(),
                    f"the message sent while {expect} is {got.as_string()!r}")
            app.wait_idle(r.proc)
            iconified = cw in watch.poll()
            if expect == "closed":
                r.check(r.gone(cw), "the compose window stayed after a send with autodismiss")
            elif expect == "minimised":
                r.check(iconified, "the compose window was not minimised after a send with "
                                   "autoiconify")
            else:
                r.check(not r.gone(cw) and not iconified,
                        "the compose window did not stay open after a send")
            if not r.gone(cw):
                r.keep(cw, f"after-send-{expect}")
    finally:
        watch.close()
    return sent


def scenario(s, x, out, failures):
    with open(s.inbox, "wb") as f:
        f.write(first_message())
        f.write(second_message())
    os.makedirs(os.path.join(s.home, "out"))
    smtp = Smtp(os.path.join(s.root, "smtp"))
    try:
        s.write_rc([f"set SMTPHOST=127.0.0.1:{smtp.port}",
                    "set autopinup='compose message'",
                    "set verify=spell_check",
                    "set alwaysexpand autoinclude",
                    "set autodismiss=compose",
                    "alias team 'Team Mate <team@example.org>'"])
        profile = os.path.join(s.home, "users", "compose.ini")
        # Mail is read from the local folder: on line means sending goes
        # out at once, and no post office is asked.
        s.write_profile(profile, [("USER", "tester"), ("MAILHOST", "127.0.0.1:9"),
                                  ("USE_POP", "0"), ("STARTOFFLINE", "1")])
        app.store_password(s, profile, "tester", "compose-pass")
        r = Run(s, x, out, failures)
        with open(os.path.join(out, "orvex.log"), "wb") as log:
            r.proc = s.start(x, profile, log)
            try:
                r.wid = x.wait_window(r"^Orvex 4\.0 \(Offline\)( - \[.*\])?$", alive=r.proc)
                x.run("xdotool", "windowsize", "--sync", str(r.wid), "1024", "768")
                app.wait_idle(r.proc)
                r.typed("set connected", "connected")
                wid = read_message(r)
                if wid is not None:
                    next_message(r, wid)
                    reply(r, wid, smtp)
                compose_new(r, smtp)
                limit_and_questions(r)
                after_send(r, smtp, 2)
                app.quit_by_closing(x, r.wid, r.proc, failures)
            except RuntimeError:
                if r.wid:
                    r.picture("gave-up.png")
                raise
            finally:
                app.stop(r.proc)
    finally:
        smtp.stop()


def main():
    out, skipped = app.arguments(__doc__)
    if skipped is not None:
        return skipped
    gone = [t for t in ("uncompface", "xprop") if shutil.which(t) is None]
    if not os.access(PYTHON, os.X_OK):
        gone.append(PYTHON)
    if gone:
        print(f"skipped: not installed: {', '.join(gone)}")
        return 77
    return app.run_scenario(scenario, out, SCREEN, mw.Session)


if __name__ == "__main__":
    sys.exit(main())
