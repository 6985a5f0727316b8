#!/usr/bin/env python3
"""Attachments in windows, end to end: the real `orvex` started offline on
a fixture folder under a private X display (Xvfb, no window manager),
driven with xdotool and an XDND source of our own, read through AT-SPI on
a private accessibility bus, with a test SMTP server (Debian's aiosmtpd
behind tests/support/smtp_server.py) on 127.0.0.1.  Message and compose
windows are top-level windows (autopinup); the start-up script
(fixtures/attach/orvex.rc) gives each an Attachments button that opens
its Attachments dialog, and the message window a Keep button that runs
"detach -all" (into detach_dir, ~/saved).

What it checks, in order:
  - a compose window: files added through the Attachments dialog (Browse,
    the file dialog) and dropped on the window (a name with blanks, a name
    beginning with "-") are listed by its attachment area ("Attachments:
    N" and a label for each) and by the dialog's list; sent, Python's
    email finds every part byte for byte the file it came from (text
    files up to their line ends), under the file's own name;
  - a message window on a received multipart message: its attachment area
    lists the parts, with one icon for parts of one type and different
    icons for different types; the dialog's Save writes the chosen part
    into detach_dir byte for byte what Python's email decodes, the Keep
    button every part (asking, in a box that shows its question, before
    it writes over the file Save made there; No keeps the user's file); a
    click on an icon starts the viewer that the run's own mailcap names
    for the part's type, with one argument: the path of a file that holds
    the part;
  - the next message is hostile: part names that climb out ("../../x"),
    absolute names, a name that is an option ("-rf"), terminal escapes and
    a name of 300 bytes.  Saved (Keep) and opened (a click on each icon),
    every file is written inside the directory it belongs in, under a
    name that is a plain file name; nothing appears anywhere else in the
    scratch directory; the viewer gets one argument each time, never one
    it could take for an option.
Pictures of the windows are kept in the output directory.

The absolute name of the hostile message points into the scratch
directory (its "victim" directory), not at a system file: the test may
run as root, and a fault must be seen, never do harm.

Usage: attach_e2e_test.py ORVEX OUTPUT_DIR
Exit status 77 (skipped) when a tool is missing.
"""
import base64
import contextlib
import email
import email.message
import email.policy
import json
import os
import random
import re
import shutil
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "support"))
import app_e2e_test as app  # noqa: E402
import compose_e2e_test as ce  # noqa: E402
import mainwin_e2e_test as mw  # noqa: E402
import xdnd  # noqa: E402
import xsession  # noqa: E402
from desktop_a11y import A11yBus  # noqa: E402

FIXTURE = os.path.join(HERE, "fixtures", "attach")
SCREEN = (1600, 1000)


def blob(seed, size):
    """Bytes no encoder can pass through unchanged by chance: every byte
    value, CR and LF alone and in pairs, NUL, and a "From " line."""
    rnd = random.Random(seed)
    data = bytes(range(256)) + b"\r\n\n\r\x00From here\n.\r\n"
    return data + bytes(rnd.randrange(256) for _ in range(size))


# Files a user attaches: how each is added, its name and its bytes.
SENT = [
    ("dialog", "plain notes.txt", "Zeile mit Umlauten: äöü\nand trailing blanks   \n" * 40),
    ("dialog", "photo one.png", blob(1, 3000)),
    ("drop", "annual report.pdf", blob(2, 5000)),
    ("drop", "-draft.bin", blob(3, 700)),
]

# The parts of the received multipart message: (file name, type, the
# transfer encoding, bytes).  Two of one type, to see the same icon twice.
RECEIVED = [
    ("report.pdf", "application/pdf", "base64", blob(4, 4000)),
    ("picture.png", "image/png", "base64", blob(5, 1200)),
    ("notes.txt", "text/plain", "quoted-printable", "Grüße, tab\there, = sign\n" * 20),
    ("first.bin", "application/octet-stream", "base64", blob(6, 300)),
    ("second.bin", "application/octet-stream", "base64", blob(7, 300)),
]

LONG_NAME = "l" * 296 + ".bin"


def hostile_names(root):
    """The names a hostile sender gives its parts, each with bytes of its
    own.  The absolute one points into the scratch directory."""
    return [
        "../../x",
        os.path.join(root, "victim", "passwd"),
        "-rf",
        "\x1b]0;owned\x07\x1b[2Jescape.txt",
        "..",
        LONG_NAME,
    ]


def rfc2231(name):
    """A filename parameter that carries any bytes: the extended form."""
    quoted = "".join(c if c.isalnum() or c in "._-" else "%%%02X" % b
                     for c in name for b in c.encode())
    return f"filename*=utf-8''{quoted}"


def part_text(name, ctype, encoding, data, disposition=None):
    raw = data.encode() if isinstance(data, str) else data
    if encoding == "base64":
        body = base64.encodebytes(raw).decode()
    else:
        msg = email.message.EmailMessage()
        msg.set_content(raw.decode(), subtype="plain", cte="quoted-printable")
        body = msg.get_payload()
    charset = "; charset=utf-8" if ctype.startswith("text/") else ""
    return (f"Content-Type: {ctype}{charset}\n"
            f"Content-Transfer-Encoding: {encoding}\n"
            f"Content-Disposition: attachment; {disposition or rfc2231(name)}\n\n{body}")


def multipart(n, subject, parts):
    """An mbox message: a text part, then `parts` (already written)."""
    out = [f"From sender@example.org Tue Dec 29 12:00:00 2026\n"
           f"From: Sender <sender@example.org>\nTo: tester@example.org\n"
           f"Subject: {subject}\nMessage-ID: <{n}@attach.example>\n"
           f"Date: Tue, 29 Dec 2026 12:0{n}:00 +0000\nMIME-Version: 1.0\n"
           f"Content-Type: multipart/mixed; boundary=\"b{n}\"\n\n"
           f"--b{n}\nContent-Type: text/plain; charset=us-ascii\n\n"
           f"The files, as promised.\n"]
    for p in parts:
        out.append(f"--b{n}\n{p}")
    out.append(f"--b{n}--\n\n")
    return "".join(out).encode()


def decoded_parts(raw):
    """(file name, decoded bytes) of every attachment, as Python's email
    reads them."""
    m = email.message_from_bytes(raw, policy=email.policy.default)
    return [(p.get_filename(), p.get_payload(decode=True)) for p in m.iter_attachments()]


def plain_name(name):
    """Whether a name is one file name fit to stand alone: no "/", no
    control character, not hidden, not "." or "..", and not longer than
    a file system takes."""
    return (name not in ("", ".", "..") and "/" not in name and not name.startswith(".")
            and not any(ord(c) < 32 or ord(c) == 127 or 0x80 <= ord(c) < 0xA0 for c in name)
            and len(name.encode()) <= 255)


def files_under(root):
    """Every file below `root`, as paths relative to it."""
    found = set()
    for d, _, names in os.walk(root):
        for n in names:
            found.add(os.path.relpath(os.path.join(d, n), root))
    return found


class Run(ce.Run):
    a11y = None

    def shown(self, wid, roles):
        """(role, name, box) of the accessibles of `roles` the window
        shows, box relative to the window."""
        gx, gy, gw, gh = self.x.geometry(wid)
        out = []
        for role, name, (x, y, w, h) in self.a11y.shown(roles, self.x.title(wid)):
            if gx <= x < gx + gw and gy <= y < gy + gh:
                out.append((role, name, (x - gx, y - gy, w, h)))
        return out

    def wait_labels(self, wid, test, what):
        """The window's shown labels once `test` holds for their texts."""
        found = []

        def ok():
            found[:] = [(n or "", b) for _, n, b in self.shown(wid, ("label",))]
            return test([n for n, _ in found])
        try:
            app.wait_for(what, ok, self.proc)
        except RuntimeError:
            raise RuntimeError(f"{what}: the labels are {[n for n, _ in found]}")
        return found

    def list_rows(self, wid):
        """The rows of the lists the window shows (the dialog's list)."""
        del wid   # a modal dialog's list is the only one shown meanwhile
        rows = []
        for _, names in self.a11y.find("list"):
            rows.extend(n or "" for n in names)
        return rows

    def new_window(self, before, what):
        """The first shown window that was not among `before`."""
        found = []

        def shown():
            found[:] = [w for w in self.x.find_windows(".") if w not in before]
            return bool(found)
        app.wait_for(what, shown, self.proc)
        app.wait_idle(self.proc)
        return found[0]

    def click_at(self, wid, x, y, double=False):
        # With no window manager a window closed over this one may leave
        # another above it: the click must land on this one.
        self.x.run("xdotool", "windowraise", str(wid))
        self.x.run("xdotool", "mousemove", "--window", str(wid), str(x), str(y))
        if double:
            self.x.run("xdotool", "click", "--repeat", "2", "--delay", "80", "1")
        else:
            self.x.run("xdotool", "click", "1")
        app.wait_idle(self.proc)

    def viewed(self):
        d = os.path.join(self.s.home, "viewed")
        calls, n = [], 1
        while os.path.exists(os.path.join(d, f"call-{n}.json")):
            with open(os.path.join(d, f"call-{n}.json")) as f:
                calls.append(json.load(f))
            n += 1
        return calls


def attachments_dialog(r, wid, caption):
    before = set(r.x.find_windows("."))
    r.keys_to(wid, "alt+h")
    dlg = r.window(caption)
    if dlg in before:
        raise RuntimeError(f"no new window titled {caption!r}")
    app.wait_idle(r.proc)
    return dlg


def choose_file(r, dlg, path, key, what):
    """Presses `key` in the dialog and, in the file dialog that opens,
    takes `path` (typed into its name field) or, when `path` is None,
    the name it proposes."""
    before = set(r.x.find_windows("."))
    r.keys_to(dlg, key)
    fd = r.new_window(before, what)
    r.keep(fd, what.replace(" ", "-"))
    if path is not None:
        r.keys_to(fd, "ctrl+a")
        r.type_to(fd, path)
    # The first Return may only close the completion list that opened
    # under the name typed.
    for _ in range(3):
        r.keys_to(fd, "Return")
        if r.gone(fd):
            break
    r.check(r.gone(fd), f"{what}: Return did not take the file")


def compose(r, smtp):
    home = r.s.home
    cw = ce.open_compose(r, "mail -s files -c cc@example.org tester@example.org")
    r.type_to(cw, "The files.\n")
    dlg = attachments_dialog(r, cw, r"^Composition Attachments$")
    for how, name, _ in SENT:
        if how == "dialog":
            choose_file(r, dlg, os.path.join(home, "files", name), "alt+b", "Add Attachment")
    rows = r.list_rows(dlg)
    for how, name, _ in SENT:
        if how == "dialog":
            r.check(any(row.split("\t")[0].endswith(name) for row in rows),
                    f"the Attachments dialog does not list {name!r}: {rows}")
    r.keep(dlg, "compose-dialog")
    r.keys_to(dlg, "alt+o")
    app.wait_for("the dialog closed", lambda: r.gone(dlg), r.proc)

    dropped = [os.path.join(home, "files", n) for how, n, _ in SENT if how == "drop"]
    gx, gy, gw, gh = r.x.geometry(cw)
    xdnd.drop_files(r.x.display, cw, dropped, (gx + gw // 2, gy + gh // 2), r.proc)
    app.wait_idle(r.proc)
    want = f"Attachments: {len(SENT)}"
    labels = r.wait_labels(cw, lambda names: want in names, f"the compose window's {want!r}")
    texts = [n for n, _ in labels]
    for _, name, _ in SENT:
        r.check(any(name in t for t in texts),
                f"the compose window's attachment area does not list {name!r}: {texts}")
    r.keep(cw, "compose-attachments")

    r.keys_to(cw, "alt+n")          # Send
    got = smtp.wait(1, r.proc)[-1]
    with open(os.path.join(smtp.dir, "msg-1"), "rb") as f:
        parts = dict(decoded_parts(f.read()))
    r.check(str(got["Subject"]) == "files", f"the sent message's Subject is {got['Subject']!r}")
    for _, name, data in SENT:
        raw = data.encode() if isinstance(data, str) else data
        sent = parts.get(name)
        if sent is not None and isinstance(data, str):
            sent = sent.replace(b"\r\n", b"\n")
        r.check(sent == raw, f"the part {name!r} sent is not the file "
                             f"({None if sent is None else len(sent)} bytes of {len(raw)}; "
                             f"parts {sorted(parts)})")


def cells(r, wid, count):
    """The attachment area's cells once `count` show: (label text, label
    box, icon box) from left to right; the icon is the square above the
    label, as wide as the label."""
    want = f"Attachments: {count}"
    r.wait_labels(wid, lambda names: want in names, f"the window's {want!r}")
    labels = r.wait_labels(wid, lambda names: True, "the labels")
    head = next(b for n, b in labels if n == want)
    out = []
    for text, (lx, ly, lw, lh) in labels:
        # The cells lie below the area's label, side by side.
        if text == want or not text or ly <= head[1] + head[3] or lw > 120:
            continue
        side = min(lw, 36)
        out.append((text, (lx, ly, lw, lh), (lx + (lw - side) // 2, ly - side - 8, side, side)))
    return sorted(out, key=lambda c: c[1][0])


def icon_pixels(pic, box):
    x, y, w, h = box
    return bytes(v for yy in range(y + 2, y + h - 2) for xx in range(x + 2, x + w - 2)
                 for v in pic.pixel(xx, yy))


def received(r, mail_raw):
    """The multipart message in a message window: its area, its icons,
    Save, Keep and Open."""
    home = r.s.home
    # A double click on the first summary opens its message in a window
    # of its own.
    app.wait_idle(r.proc)
    first = ce.selected_row(r.shot("main"))
    if not r.check(first is not None, "no selected summary row"):
        return None
    r.x.run("xdotool", "mousemove", "--window", str(r.wid), "52", str((first[0] + first[1]) // 2),
            "click", "--repeat", "2", "--delay", "80", "1")
    wid = r.window(r"parts of every kind")
    # Wide enough for every cell of the attachment area to show.
    r.x.run("xdotool", "windowsize", "--sync", str(wid), "1500", "700")
    app.wait_idle(r.proc)
    found = cells(r, wid, len(RECEIVED) + 1)
    r.keep(wid, "message-attachments")
    by_name = {}
    for text, lb, ib in found:
        for name, *_ in RECEIVED:
            if name in text:
                by_name[name] = ib
    missing = [n for n, *_ in RECEIVED if n not in by_name]
    r.check(not missing, f"the message window's area does not list {missing}: "
                         f"{[t for t, _, _ in found]}")
    path = os.path.join(r.out, "message-icons.png")
    r.x.screenshot(wid, path)
    pic = xsession.Picture(path)
    icons = {n: icon_pixels(pic, b) for n, b in by_name.items()}
    if len(icons) == len(RECEIVED):
        r.check(icons["first.bin"] == icons["second.bin"],
                "two parts of one type show different icons")
        kinds = [icons[n] for n in ("report.pdf", "picture.png", "notes.txt", "first.bin")]
        r.check(len(set(kinds)) == len(kinds),
                "parts of different types share an icon (see message-icons.png)")

    decoded = dict(decoded_parts(mail_raw))
    # Save in the dialog: the selected (last) part, under the name the
    # dialog proposes, in detach_dir.
    dlg = attachments_dialog(r, wid, r"^Message Attachments$")
    r.keep(dlg, "message-dialog")
    choose_file(r, dlg, None, "alt+s", "Save Attachment")
    r.keys_to(dlg, "alt+o")
    app.wait_for("the dialog closed", lambda: r.gone(dlg), r.proc)
    r.keep(wid, "after-dialog")
    saved = os.path.join(home, "saved")
    names = os.listdir(saved) if os.path.isdir(saved) else []
    last = RECEIVED[-1][0]
    r.check(names == [last], f"the dialog's Save wrote {names} into detach_dir, wanted {[last]}")
    if names == [last]:
        with open(os.path.join(saved, last), "rb") as f:
            r.check(f.read() == decoded[last], f"the saved {last} is not the part")

    # Keep: every part into detach_dir.  The part the dialog saved is
    # there already, and the user has written in it since: the program
    # asks before writing over it, and No leaves the user's file as it is.
    note = b"the user's own line\n"
    with open(os.path.join(saved, last), "ab") as f:
        f.write(note)
    r.keys_to(wid, "alt+k")
    kept = os.path.join(home, "saved")
    box = r.window(r"^Choice$")
    picture = os.path.join(r.out, "keep-question.png")
    try:
        app.wait_for("the question painted", lambda: r.x.screenshot(box, picture)[2] > 1, r.proc)
    except RuntimeError:
        r.check(False, "the question over the saved part is never painted (keep-question.png)")
    asked = questions(r)
    r.check(any(f"{last} exists" in q for q in asked),
            f"Keep asked {asked}, wanted whether to write over {last}")
    r.keys_to(box, "n")
    app.wait_for("the question answered", lambda: r.gone(box), r.proc)
    try:
        app.wait_for("the parts kept", lambda: all(os.path.exists(os.path.join(kept, n))
                                                    for n, *_ in RECEIVED), r.proc)
    except RuntimeError:
        for w in r.x.find_windows("^Choice$"):
            r.keep(w, "keep-question")
        raise RuntimeError(f"Keep kept {sorted(os.listdir(kept))}; windows: {r.x.titles()}")
    for name, *_ in RECEIVED:
        with open(os.path.join(kept, name), "rb") as f:
            if name == last:
                r.check(f.read() == decoded[name] + note, f"No to the question wrote over {name}")
            else:
                r.check(f.read() == decoded[name], f"the kept {name} is not the part")

    # Open: a click on the PDF's icon starts the viewer on a file of it.
    if "report.pdf" in by_name:
        x, y, w, h = by_name["report.pdf"]
        r.click_at(wid, x + w // 2, y + h // 2)
        try:
            app.wait_for("the viewer of report.pdf", lambda: len(r.viewed()) >= 1, r.proc)
        except RuntimeError:
            for w in r.x.find_windows("."):
                r.keep(w, f"window-{w}")
            raise RuntimeError(f"no viewer started for report.pdf; windows: {r.x.titles()}; "
                               f"questions: {questions(r)}")
        call = r.viewed()[0]
        check_viewer_call(r, call, decoded["report.pdf"], "report.pdf")
    return wid


def questions(r):
    """The texts the open question boxes show: what the program asked."""
    return [n for _, n, _ in r.a11y.shown(("label",), "Choice") if n]


def check_viewer_call(r, call, data, what):
    argv = call["argv"]
    if not r.check(len(argv) == 1, f"the viewer of {what} got {argv}, wanted one argument"):
        return
    arg = argv[0]
    r.check(not arg.startswith("-"), f"the viewer of {what} got {arg!r}, which reads as an option")
    path = os.path.realpath(os.path.join(call["cwd"], arg))
    inside = [d for d in (r.s.tmp, os.path.join(r.s.home, "saved"))
              if path.startswith(os.path.realpath(d) + os.sep)]
    r.check(bool(inside), f"the viewer of {what} was given {path}, outside the temporary and "
                          "detach directories")
    r.check(plain_name(os.path.basename(path)), f"the viewer of {what} was given {arg!r}")
    got = base64.b64decode(call["data"]) if "data" in call else None
    r.check(got is not None and got == data, f"the file the viewer of {what} read is not the part "
                         f"({call.get('error', '')})")


def hostile(r, wid, raw, names, before):
    """The hostile message: shown by Next, kept and opened."""
    home = r.s.home
    r.keys_to(wid, "alt+n")
    app.wait_for("the hostile message in the window", lambda: "hostile" in r.x.title(wid), r.proc)
    found = cells(r, wid, len(names) + 1)
    r.keep(wid, "hostile")
    kept = os.path.join(home, "saved")
    had = set(os.listdir(kept))
    r.keys_to(wid, "alt+k")
    app.wait_idle(r.proc)
    decoded = [d for _, d in decoded_parts(raw)]
    new = sorted(set(os.listdir(kept)) - had)
    contents = []
    for n in new:
        r.check(plain_name(n), f"a hostile part was kept as {n!r}")
        with open(os.path.join(kept, n), "rb") as f:
            contents.append(f.read())
    missing = [names[i] for i, d in enumerate(decoded) if d not in contents]
    r.check(not missing, f"hostile parts not kept in detach_dir: {missing!r} (kept {new!r})")

    # Open each part: a click on its icon.
    calls = len(r.viewed())
    for n, (text, _, (x, y, w, h)) in enumerate(found, 1):
        r.click_at(wid, x + w // 2, y + h // 2)
        try:
            app.wait_for(f"the viewer of the hostile part {text!r}",
                         lambda: len(r.viewed()) >= calls + n, r.proc)
        except RuntimeError:
            for v in r.x.find_windows("."):
                r.keep(v, f"hostile-window-{v}")
            raise RuntimeError(f"no viewer started for the hostile part {text!r} (cell {n} of "
                               f"{len(found)}); windows: {r.x.titles()}; questions: {questions(r)}")
    # The text before the parts is a part too, as Python's email reads it.
    body = next(email.message_from_bytes(raw, policy=email.policy.default).iter_parts())
    body = body.get_payload(decode=True)
    for call in r.viewed()[calls:]:
        data = base64.b64decode(call["data"]) if "data" in call else None
        which = next((repr(names[i]) for i, d in enumerate(decoded) if d == data), "a part")
        check_viewer_call(r, call, data if data in decoded + [body] else None, which)

    # Nothing was written outside the directories that may take parts.
    after = files_under(r.s.root)
    allowed = (os.path.relpath(kept, r.s.root), os.path.relpath(os.path.join(home, "saved"), r.s.root),
               os.path.relpath(r.s.tmp, r.s.root), "home/viewed", "home/.config", "home/Mail",
               "smtp", "keyring", "a11y", "home/out")
    stray = sorted(p for p in after - before
                   if not any(p.startswith(a + os.sep) for a in allowed))
    r.check(not stray, f"files written outside the allowed directories: {stray!r}")
    r.check(os.listdir(os.path.join(r.s.root, "victim")) == [],
            "a part was written through its absolute name")


def scenario(s, a11y, x, out, failures):
    home = s.home
    os.makedirs(os.path.join(home, "files"))
    for _, name, data in SENT:
        with open(os.path.join(home, "files", name), "wb") as f:
            f.write(data.encode() if isinstance(data, str) else data)
    for d in ("out", "saved"):
        os.makedirs(os.path.join(home, d))
    os.makedirs(os.path.join(s.root, "victim"))
    good = multipart(1, "parts of every kind",
                     [part_text(n, t, e, d) for n, t, e, d in RECEIVED])
    names = hostile_names(s.root)
    bad_parts = [part_text(n, "application/octet-stream", "base64", blob(10 + i, 64 + i))
                 for i, n in enumerate(names)]
    bad = multipart(2, "hostile names", bad_parts)
    with open(s.inbox, "wb") as f:
        f.write(good + bad)
    viewer = os.path.join(home, "bin", "viewer")
    os.makedirs(os.path.dirname(viewer))
    shutil.copy(os.path.join(FIXTURE, "viewer.py"), viewer)
    shutil.copy(os.path.join(FIXTURE, "attach.typ"), os.path.join(home, "attach.typ"))
    with open(os.path.join(home, ".mailcap"), "w") as f:
        for t in ("application/pdf", "image/png", "text/plain", "application/octet-stream"):
            f.write(f"{t}; {viewer} %s\n")
    smtp = ce.Smtp(os.path.join(s.root, "smtp"))
    try:
        with open(os.path.join(FIXTURE, "orvex.rc")) as f:
            rc = f.read().splitlines()
        s.write_rc(rc + [f"set SMTPHOST=127.0.0.1:{smtp.port}",
                         f"set detach_dir={os.path.join(home, 'saved')}"])
        profile = os.path.join(home, "users", "attach.ini")
        s.write_profile(profile, [("USER", "tester"), ("MAILHOST", "127.0.0.1:9"),
                                  ("USE_POP", "0"), ("STARTOFFLINE", "1")])
        app.store_password(s, profile, "tester", "attach-pass")
        s.a11y = a11y
        r = Run(s, x, out, failures)
        r.a11y = a11y
        before = files_under(s.root)
        with open(os.path.join(out, "orvex.log"), "wb") as log:
            r.proc = s.start(x, profile, log)
            try:
                r.wid = x.wait_window(r"^Orvex 4\.0 \(Offline\)( - \[.*\])?$", alive=r.proc)
                x.run("xdotool", "windowsize", "--sync", str(r.wid), "1024", "768")
                app.wait_for("the accessibility bus", a11y.ready, r.proc)
                app.wait_idle(r.proc)
                r.typed("set connected", "connected")
                # The message windows first: the double click that opens
                # one goes to the summaries as the main window first shows.
                wid = received(r, good)
                if wid is not None:
                    hostile(r, wid, bad, names, before | files_under(s.root))
                    x.close_window(wid)
                    app.wait_for("the message window closed", lambda: r.gone(wid), r.proc)
                    app.wait_idle(r.proc)
                compose(r, smtp)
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
    gone = A11yBus.missing_tools()
    if not os.access(ce.PYTHON, os.X_OK):
        gone.append(ce.PYTHON)
    if gone:
        print(f"skipped: not installed: {', '.join(gone)}")
        return 77
    failures = []
    with tempfile.TemporaryDirectory() as root:
        os.chmod(root, 0o755)
        s = mw.Session(root)
        with xsession.XServer(*SCREEN) as x, s.keyring, contextlib.ExitStack() as stack:
            print(f"display {x.display}")
            try:
                a11y = stack.enter_context(A11yBus(os.path.join(root, "a11y"), s.keyring.env()))
                scenario(s, a11y, x, out, failures)
            except RuntimeError as e:
                failures.append(str(e))
    return app.report(failures, out)


if __name__ == "__main__":
    sys.exit(main())
