#!/usr/bin/env python3
"""A whole session in windows, end to end: the real `orvex` started
unattended ("@profile", online) on a private X display (Xvfb, no window
manager), against a Dovecot (POP3) and a Postfix (SMTP) the test starts on
127.0.0.1, each with its own configuration in the scratch directory, and
driven with xdotool as a user would drive it.  The peer who writes to the
tester is a local user of that Postfix, so the reply goes into a mailbox
of Postfix's own.

What it does, in order:
  - the start fetches the two messages the maildrop holds (it empties);
  - a double click on the first summary opens its message in a window of
    its own, which shows the decoded body;
  - Reply in that window opens a compose window quoting the message; a file
    of every byte value (with a blank in its name) is added through the
    Attachments dialog and its file dialog; Send, and the window closes;
  - "dialog NewFolder" makes a folder in the folder directory (~/Mail)
    through the New Mail Folder dialog; the second summary clicked, "dialog
    Save" saves that message (the minutes) into it;
  - "dialog Printer" prints the minutes on the dialog's PDF file printer;
  - the main window is closed, which quits.
Then every file the run left is read: the in-box (Python's mailbox and
email) holds the report read, marked read, as the maildrop had it, and no
longer the minutes, which the new folder holds as they were fetched; the
sent copy (record) and the mailbox Postfix delivered to each hold the
reply, with its threading headers, the quote and the file byte for byte
under its name; the PDF (pdfinfo, pdftotext) has two pages, the form
feed in the minutes starting the second, every word inside the margins;
no other file is left in the home directory, and none holds the
password, which went to Dovecot only under TLS.
Pictures of each step, and the PDF, are kept in the output directory.

Usage: lastrun_e2e_test.py ORVEX OUTPUT_DIR
Exit status 77 (skipped) when a tool or a server is missing, or the test
does not run as root (Postfix's master needs it).
"""
import email
import email.policy
import html
import mailbox
import os
import random
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "support"))
import app_e2e_test as app  # noqa: E402
import attach_e2e_test as at  # noqa: E402
import mainwin_e2e_test as mw  # noqa: E402
from dovecot_server import Dovecot  # noqa: E402
from postfix_server import Postfix, test_user  # noqa: E402

FIXTURE = os.path.join(HERE, "fixtures", "lastrun")
SCREEN = (1600, 1000)
MAIN = r"^Orvex 4\.0 \(Online\)( - \[.*\])?$"
COMPOSE = r"^Compose[0-9]$"
BOX = r"^Orvex 4\.0 - (Error|Warning)$"

REPORT_ID = "<report@lastrun.example>"
MINUTES_ID = "<minutes@lastrun.example>"
REPORT_SUBJECT = "Bericht für März"
REPORT_LINE = "Die Zahlen für März sind da."
REPLY_LINE = "Hier ist die Tabelle."
ATTACHED = "table for march.bin"
# The least margin of a printed page, in points (a quarter of an inch).
MARGIN = 18


def attached_bytes():
    """Bytes no encoder passes through unchanged by chance: every byte
    value, lone CR and LF, NUL and a "From " line."""
    rnd = random.Random(48)
    return (bytes(range(256)) + b"\r\n\n\r\x00From here\n.\r\n"
            + bytes(rnd.randrange(256) for _ in range(2000)))


def fixture_message(name, peer):
    with open(os.path.join(FIXTURE, name), "rb") as f:
        return f.read().replace(b"PEER_ADDRESS", peer.encode())


def parsed(raw):
    return email.message_from_bytes(raw, policy=email.policy.default)


def mbox_messages(path):
    """The messages of an mbox file, parsed by Python's email; [] when
    there is no such file."""
    if not os.path.exists(path):
        return []
    box = mailbox.mbox(path)
    try:
        return [parsed(box.get_bytes(k)) for k in box.keys()]
    finally:
        box.close()


def read_first(r):
    """The selected summary double-clicked: its message in a window."""
    row = None
    for _ in range(50):
        row = at.ce.selected_row(r.shot("main"))
        if row is not None:
            break
        app.wait_idle(r.proc)
    if row is None:
        raise RuntimeError("no selected summary row in the main window")
    r.x.run("xdotool", "mousemove", "--window", str(r.wid), "52", str((row[0] + row[1]) // 2),
            "click", "--repeat", "2", "--delay", "80", "1")
    wid = r.window(r"Bericht f.*r M.*rz")
    app.wait_idle(r.proc)
    r.keep(wid, "message-window")
    body = r.item_text("message-body", "read-body")
    r.check(REPORT_LINE in body, f"the message window's body is {body!r}")
    return wid


def reply_with_attachment(r, wid):
    """Reply in the message window; the file added through the
    Attachments dialog; Send."""
    r.keys_to(wid, "alt+r")
    cw = r.window(COMPOSE)
    app.wait_idle(r.proc)
    r.keep(cw, "reply")
    body = r.item_text("compose-body", "reply-body")
    r.check(any(line.startswith(">") and REPORT_LINE in line for line in body.splitlines()),
            f"the reply does not quote the message: {body!r}")
    # The focus starts in the address field: Subject, and Return there
    # goes on to the body, where the answer goes above the quote.
    r.keys_to(cw, "alt+s", "Return", "ctrl+Home")
    r.type_to(cw, REPLY_LINE + "\n")
    dlg = at.attachments_dialog(r, cw, r"^Composition Attachments$")
    at.choose_file(r, dlg, os.path.join(r.s.home, "files", ATTACHED), "alt+b", "Add Attachment")
    r.keep(dlg, "attachments-dialog")
    r.keys_to(dlg, "alt+o")
    app.wait_for("the Attachments dialog closed", lambda: r.gone(dlg), r.proc)
    r.keep(cw, "reply-with-attachment")
    r.keys_to(cw, "alt+n")          # Send
    # autodismiss holds compose: the window goes once the message is out;
    # a refusal shows in a box instead.
    app.wait_for("the compose window closed after Send",
                 lambda: r.gone(cw) or r.x.find_windows(BOX), r.proc)
    app.wait_idle(r.proc)
    for box in r.x.find_windows(BOX):
        r.keep(box, "refused")
        raise RuntimeError(f"Send was answered by a box (see step-{r.shots:02d}-refused.png)")


def open_dialog(r, name, title):
    """Types "dialog NAME" into the main window's command line; the
    dialog's window."""
    r.focus_command_line()
    r.x.type_into(r.wid, f"dialog {name}\n")
    wid = r.window(title)
    app.wait_idle(r.proc)
    return wid


def take_name(r, dlg, path, what):
    """Types `path` into a file dialog's name field (it has the focus)
    and accepts it with Return; the dialog closes.  A box that the
    dialog raised instead is kept in a picture and raises."""
    r.keys_to(dlg, "ctrl+a")
    r.type_to(dlg, path)
    r.keep(dlg, what)
    # The first Return may only close the completion list that opened
    # under the name typed.
    for _ in range(3):
        if r.x.find_windows(BOX):
            break
        r.keys_to(dlg, "Return")
        if r.gone(dlg):
            return
    for box in r.x.find_windows(BOX):
        r.keep(box, f"{what}-refused")
    raise RuntimeError(f"{what}: Return did not take {path!r} (see step-{r.shots:02d}-*.png)")


def select_minutes(r):
    """A click on the second summary (the report is selected): the
    minutes are the selection."""
    row = at.ce.selected_row(r.shot("before-selecting"))
    if row is None:
        raise RuntimeError("no selected summary row in the main window")
    below = row[1] + (row[1] - row[0] + 1) // 2 + 1
    r.x.run("xdotool", "mousemove", "--window", str(r.wid), "52", str(below), "click", "1")
    app.wait_idle(r.proc)
    r.shot("minutes-selected")


def save_to_new_folder(r):
    """New Mail Folder makes the folder; Save Mail Messages saves the
    selected message into it.  Both start in the folder directory (the
    variable folder, ~/Mail), where the name typed lies."""
    name = "kept minutes"
    folder = os.path.join(r.s.home, "Mail", name)
    dlg = open_dialog(r, "NewFolder", r"^New Mail Folder$")
    take_name(r, dlg, name, "new-folder")
    app.wait_for("the new folder", lambda: os.path.exists(folder), r.proc)
    app.wait_idle(r.proc)
    r.check(os.path.isfile(folder) and mbox_messages(folder) == [],
            f"New Mail Folder made {folder!r} as something else than an empty folder")
    select_minutes(r)
    dlg = open_dialog(r, "Save", r"^Save Mail Messages$")
    take_name(r, dlg, name, "save")
    app.wait_for("the saved message", lambda: mbox_messages(folder), r.proc)
    app.wait_idle(r.proc)
    return folder


def print_to_pdf(r):
    """Print Messages on its PDF file printer: the selected message
    printed into a file."""
    pdf = os.path.join(r.s.home, "minutes.pdf")
    dlg = open_dialog(r, "Printer", r"^Print Messages$")
    # The printer list's last entry prints into a PDF file.
    r.keys_to(dlg, "alt+p", "End", "alt+d", "ctrl+a")
    r.type_to(dlg, pdf)
    r.keep(dlg, "print")
    r.keys_to(dlg, "Return")
    app.wait_for("the Print Messages dialog closed", lambda: r.gone(dlg), r.proc)
    app.wait_for("the PDF file", lambda: os.path.exists(pdf), r.proc)
    app.wait_idle(r.proc)
    return pdf


def check_reply(r, m, where):
    """The reply as it lies in a file: addressed to the peer, threaded
    under the report, its answer, the quote and the file."""
    peer = f"{test_user()}@{r.postfix.domain}"
    r.check(peer in str(m["To"]), f"{where}: To is {m['To']!r}, wanted {peer}")
    r.check(REPORT_SUBJECT in str(m["Subject"]) and str(m["Subject"]).lower().startswith("re:"),
            f"{where}: Subject is {m['Subject']!r}")
    r.check(m["In-Reply-To"] == REPORT_ID, f"{where}: In-Reply-To is {m['In-Reply-To']!r}")
    r.check(REPORT_ID in (m["References"] or ""), f"{where}: References is {m['References']!r}")
    text = m.get_body(preferencelist=("plain",))
    text = text.get_content() if text is not None else ""
    r.check(REPLY_LINE in text, f"{where}: the answer is not in the body {text!r}")
    r.check(any(line.startswith(">") and REPORT_LINE in line for line in text.splitlines()),
            f"{where}: the quote is not in the body {text!r}")
    parts = [(p.get_filename(), p.get_payload(decode=True)) for p in m.iter_attachments()]
    r.check(parts == [(ATTACHED, attached_bytes())],
            f"{where}: the attachments are {[(n, len(d or b'')) for n, d in parts]}, wanted "
            f"{ATTACHED!r} of {len(attached_bytes())} bytes")


def pdf_pages(r, pdf):
    """The pages of the PDF file: (width, height, [(x0, y0, x1, y1,
    word)]) of each, as pdftotext's boxes give them; [] when poppler
    cannot read it."""
    info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True)
    if not r.check(info.returncode == 0, f"pdfinfo cannot read the PDF: {info.stderr.strip()}"):
        return []
    count = int(re.search(r"^Pages:\s+(\d+)", info.stdout, re.M).group(1))
    boxes = subprocess.run(["pdftotext", "-bbox", pdf, "-"], capture_output=True,
                           text=True).stdout
    pages = []
    for page in re.findall(r"<page (.*?)</page>", boxes, re.S):
        w, h = (float(v) for v in re.match(r'width="([\d.]+)" height="([\d.]+)"', page).groups())
        words = [(float(a), float(b), float(c), float(e), html.unescape(t)) for a, b, c, e, t in
                 re.findall(r'<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" '
                            r'yMax="([\d.]+)">(.*?)</word>', page)]
        pages.append((w, h, words))
    r.check(len(pages) == count, f"pdfinfo counts {count} pages, pdftotext {len(pages)}")
    return pages


def check_pdf(r, pdf):
    """The minutes printed: the form feed in their body starts the second
    page; the headers and the first part on the first; every word inside
    the margins."""
    shutil.copy(pdf, os.path.join(r.out, "printed.pdf"))
    pages = pdf_pages(r, pdf)
    texts = [" ".join(w[4] for w in words) for _, _, words in pages]
    r.check(len(pages) == 2, f"the PDF has {len(pages)} page(s), wanted 2: {texts}")
    if len(pages) != 2:
        return
    r.check("minutes of the meeting" in texts[0] and "first page: who came." in texts[0]
            and "second page" not in texts[0], f"the first page reads {texts[0]!r}")
    r.check("second page: what was decided." in texts[1] and "first page" not in texts[1],
            f"the second page reads {texts[1]!r}")
    for n, (w, h, words) in enumerate(pages, 1):
        outside = [t for x0, y0, x1, y1, t in words
                   if x0 < MARGIN or y0 < MARGIN or x1 > w - MARGIN or y1 > h - MARGIN]
        r.check(not outside, f"page {n} ({w:.0f} x {h:.0f} pt) prints {outside} within "
                             f"{MARGIN} pt of its edge")


def check_files(r, d, inbox_before, folder, pdf):
    """Every file the run left, read by Python's mailbox and email."""
    home = r.s.home
    box = mailbox.mbox(r.s.inbox)
    flags = {m["Message-ID"]: m.get_flags() for m in box}
    box.close()
    r.check("R" in flags.get(REPORT_ID, ""), f"the in-box's flags are {flags}: the report was read")
    # The minutes were saved to a folder: they left the in-box for it.
    got = mbox_messages(r.s.inbox)
    ids = [m["Message-ID"] for m in got]
    r.check(ids == [REPORT_ID], f"the in-box holds {ids}, wanted the report alone")
    for m in got:
        want = inbox_before[m["Message-ID"]] if m["Message-ID"] in inbox_before else None
        if want is None:
            continue
        for h in ("From", "Subject", "Date"):
            r.check(str(m[h]) == str(want[h]), f"in-box {m['Message-ID']}: {h} {m[h]!r}, "
                                               f"fetched {want[h]!r}")
        r.check(m.get_content() == want.get_content(),
                f"in-box {m['Message-ID']}: the body is {m.get_content()!r}")
    r.check(d.count() == 0, f"the maildrop still holds {d.count()} message(s)")
    # The password went only through TLS, and rests in no file of the run.
    with open(os.path.join(d.dir, "log", "dovecot.log"), errors="replace") as f:
        logins = [line for line in f if "Login: user=" in line]
    r.check(logins and all(", TLS" in line for line in logins),
            f"POP logins not all under TLS: {logins}")
    for p in at.files_under(home):
        with open(os.path.join(home, p), "rb") as f:
            r.check(d.password.encode() not in f.read(), f"the password is in ~/{p}")

    sent = mbox_messages(os.path.join(home, "sent"))
    r.check(len(sent) == 1, f"the record holds {len(sent)} message(s), wanted the reply")
    for m in sent:
        check_reply(r, m, "the record")
    r.postfix.wait_for_mailbox(test_user(), 1)
    delivered = mbox_messages(r.postfix.mailbox_path(test_user()))
    r.check(len(delivered) == 1, f"Postfix's mailbox holds {len(delivered)} message(s)")
    for m in delivered:
        check_reply(r, m, "the mailbox Postfix delivered to")
        r.check(m["Message-ID"] and sent and m["Message-ID"] == sent[0]["Message-ID"],
                f"the delivered Message-ID {m['Message-ID']!r} is not the record's")

    kept = mbox_messages(folder)
    r.check([m["Message-ID"] for m in kept] == [MINUTES_ID],
            f"the new folder holds {[m['Message-ID'] for m in kept]}, wanted the minutes")
    for m in kept:
        want = inbox_before[MINUTES_ID]
        r.check(str(m["Subject"]) == str(want["Subject"]) and m.get_content() == want.get_content(),
                f"the minutes saved are not the minutes fetched: {m.as_string()!r}")
    check_pdf(r, pdf)

    # Nothing else in the home directory: the settings and what the test
    # put there, besides the files read above.
    known = {"orvex.rc", "inbox", "sent", os.path.join("files", ATTACHED),
             os.path.join("users", "lastrun.ini"), os.path.relpath(folder, home),
             os.path.relpath(pdf, home)}
    stray = sorted(p for p in at.files_under(home)
                   if p not in known and not p.startswith(("out" + os.sep, ".config" + os.sep)))
    r.check(not stray, f"files the run left unchecked in the home directory: {stray}")


def scenario(s, x, out, failures):
    why = Postfix.unavailable() or (None if Dovecot.available() else "dovecot is not installed")
    if why:
        print(f"skipped: {why}")
        return 77
    home = s.home
    for sub in ("out", "files", "Mail"):
        os.makedirs(os.path.join(home, sub))
    with open(os.path.join(home, "files", ATTACHED), "wb") as f:
        f.write(attached_bytes())
    open(s.inbox, "w").close()
    os.makedirs(os.path.join(s.root, "postfix"))
    os.makedirs(os.path.join(s.root, "dovecot"))
    with Postfix(os.path.join(s.root, "postfix")) as postfix, \
            Dovecot(os.path.join(s.root, "dovecot")) as d:
        peer = f"{test_user()}@{postfix.domain}"
        fetched = {}
        # Dovecot numbers the maildrop's messages in the order of their
        # file names.
        for n, name in enumerate(("report", "minutes"), 1):
            raw = fixture_message(f"{name}.eml", peer)
            d.deliver(f"{n}.{name}", raw)
            fetched[parsed(raw)["Message-ID"]] = parsed(raw)
        with open(os.path.join(FIXTURE, "orvex.rc")) as f:
            rc = f.read().splitlines()
        s.write_rc(rc + [f"set SMTPHOST=127.0.0.1:{postfix.port}"])
        profile = os.path.join(home, "users", "lastrun.ini")
        s.write_profile(profile, [("USER", d.user), ("MAILHOST", f"127.0.0.1:{d.port}"),
                                  ("USE_POP", "1"), ("STARTOFFLINE", "0"),
                                  ("POP_CA_FILE", d.ca_file)])
        app.store_password(s, profile, d.user, d.password)
        r = at.Run(s, x, out, failures)
        r.postfix = postfix
        with open(os.path.join(out, "orvex.log"), "wb") as log:
            r.proc = s.start(x, profile, log)
            try:
                r.wid = x.wait_window(MAIN, alive=r.proc)
                x.run("xdotool", "windowsize", "--sync", str(r.wid), "1024", "768")
                app.wait_for("the start's fetch", lambda: d.count() == 0, r.proc)
                app.wait_idle(r.proc)
                r.shot("fetched")
                wid = read_first(r)
                reply_with_attachment(r, wid)
                x.close_window(wid)
                app.wait_for("the message window closed", lambda: r.gone(wid), r.proc)
                app.wait_idle(r.proc)
                folder = save_to_new_folder(r)
                pdf = print_to_pdf(r)
                r.shot("before-quit")
                app.quit_by_closing(x, r.wid, r.proc, failures)
            except RuntimeError:
                if r.wid and r.proc.poll() is None:
                    r.picture("gave-up.png")
                raise
            finally:
                app.stop(r.proc)
        check_files(r, d, fetched, folder, pdf)
    return 0


def main():
    out, skipped = app.arguments(__doc__)
    if skipped is not None:
        return skipped
    gone = [t for t in ("pdfinfo", "pdftotext") if shutil.which(t) is None]
    if gone:
        print(f"skipped: not installed: {', '.join(gone)}")
        return 77
    status = []

    def run(s, x, out, failures):
        status.append(scenario(s, x, out, failures))
    rc = app.run_scenario(run, out, SCREEN, mw.Session)
    return 77 if status == [77] else rc


if __name__ == "__main__":
    sys.exit(main())
