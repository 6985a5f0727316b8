#!/usr/bin/env python3
"""The folder, save and print dialogs end to end: the real `orvex` started
unattended and offline on an in-box of three messages, on a private X
display (Xvfb, no window manager), each dialog opened with "dialog NAME"
typed into the command line and used with the keyboard (xdotool).

What it checks, in order (every name chosen holds blanks, quotes, ";",
"$(...)" or a leading "-", and none of it runs):
  - New Mail Folder makes an empty mail folder (Python's mailbox reads it
    with no messages) and, with "Create Directory", a directory;
  - Save Mail Messages appends the selected message to that folder; with
    Overwrite File the folder holds only the next one; As Copy writes the
    message too; Save Text Only writes the body without its headers;
  - Open Mail Folder makes the folder the main window's (a copy of its
    messages typed afterwards gives them);
  - Rename Mail Folder gives a folder its new name beside the old one;
  - Remove Mail Folder removes an empty folder;
  - Print Messages on the PDF printer: pdfinfo counts the pages (a form
    feed in a message starts one), pdftotext shows the text with its
    margins; the header choice and the Messages field change what is
    printed.
Pictures of each dialog are kept in the output directory.

Usage: folders_e2e_test.py ORVEX OUTPUT_DIR
Exit status 77 (skipped) when a tool is missing.
"""
import mailbox
import os
import re
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "support"))
import app_e2e_test as app  # noqa: E402
import mainwin_e2e_test as mainwin  # noqa: E402

MAIN = r"^Orvex 4\.0 \(Offline\)( - \[.*\])?$"
FILES = r"^(New|Open|Remove|Rename) Mail Folder$|^Save Mail Messages$"

# (subject, body); the second has a form feed.
MAIL = [
    ("first", "the first body\n"),
    ("second", "before the feed\n\fafter the feed\n"),
    ("third", "the third body\n"),
]
HOSTILE = "-x a b;$(touch pwned)'q"


def write_inbox(path):
    with open(path, "w") as f:
        for i, (subject, body) in enumerate(MAIL):
            f.write(f"From sender@example.com Mon Jan  {i + 1} 09:00:00 2024\nFrom: sender@example.com\n"
                    f"Subject: {subject}\nMessage-ID: <{i + 1}@folders.example>\n\n{body}\n")


def tool(*argv):
    return subprocess.run(argv, capture_output=True, text=True, check=False).stdout


class Dialogs:
    def __init__(self, r, out):
        self.r, self.x, self.out = r, r.x, out
        self.shots = 0

    def open(self, name, title):
        """Types "dialog NAME" into the command line; the dialog's window."""
        self.r.focus_command_line()
        self.x.type_into(self.r.wid, f"dialog {name}\n")
        wid = self.x.wait_window(title, alive=self.r.proc)
        app.wait_idle(self.r.proc)
        return wid

    def picture(self, wid, what):
        self.shots += 1
        mainwin.keep_picture(self.x, wid, os.path.join(self.out, f"{self.shots:02d}-{what}.png"))

    def keys(self, wid, *names):
        self.x.run("xdotool", "windowfocus", "--sync", str(wid))
        for k in names:
            self.x.run("xdotool", "key", k)

    def file(self, name, title, path, keys=(), edit=None, what=None):
        """The file dialog NAME: the controls' keys pressed, `edit` typed
        into the field their last key went to, then `path` typed into the
        name field (Alt+N); then Return until the dialog is gone (the name
        field's completion list, when it shows, takes the first).  The
        controls come first: the completion list takes the keys while it
        shows."""
        wid = self.open(name, title)
        self.keys(wid, *keys)
        app.wait_idle(self.r.proc)
        if edit is not None:
            # After "--", xdotool reads a leading "-" as a key to type.
            self.x.bind_keysyms(edit)
            self.x.run("xdotool", "type", "--delay", "20", "--", edit)
        self.keys(wid, "alt+n")
        app.wait_idle(self.r.proc)
        self.x.type_into(wid, path)
        app.wait_idle(self.r.proc)
        self.picture(wid, what or name.lower())
        for _ in range(3):
            self.keys(wid, "Return")
            app.wait_idle(self.r.proc)
            if not self.x.find_windows(title):
                return
        raise RuntimeError(f"{title} stayed open with {path!r}")

    def printed(self, pdf, keys=(), messages=None, what="print"):
        """Print Messages on the PDF printer into `pdf`."""
        wid = self.open("Printer", r"^Print Messages$")
        # A button's mnemonic presses it a moment later, as a click shows
        # itself: the keys come first, the typing after.
        self.keys(wid, *keys)
        # The printer list's last entry is the PDF file.
        self.keys(wid, "alt+p", "End", "alt+d", "ctrl+a")
        self.x.type_into(wid, pdf)
        if messages is not None:
            self.keys(wid, "alt+m", "ctrl+a")
            self.x.type_into(wid, messages)
        self.picture(wid, what)
        self.keys(wid, "Return")
        app.wait_for("the print dialog closed", lambda: not self.x.find_windows(r"^Print Messages$"), self.r.proc)
        app.wait_for(f"{pdf} written", lambda: os.path.exists(pdf) and os.path.getsize(pdf) > 0, self.r.proc)
        app.wait_idle(self.r.proc)


def pages(pdf):
    m = re.search(r"^Pages:\s+(\d+)$", tool("pdfinfo", pdf), re.M)
    return int(m.group(1)) if m else 0


def page_text(pdf, n):
    return tool("pdftotext", "-layout", "-f", str(n), "-l", str(n), pdf, "-")


def left_margin(pdf):
    """The left edge of the leftmost word on page 1, in points."""
    xs = [float(v) for v in re.findall(r'<word xMin="([0-9.]+)"', tool("pdftotext", "-bbox", "-f", "1", "-l", "1",
                                                                           pdf, "-"))]
    return min(xs) if xs else 0.0


def subjects(path):
    return [m["Subject"] for m in mailbox.mbox(path)]


def scenario(s, x, out, failures):
    write_inbox(s.inbox)
    outdir = os.path.join(s.home, "out")
    mail = os.path.join(s.home, "Mail")
    os.makedirs(outdir)
    os.makedirs(mail, mode=0o700)
    s.write_rc(["set hold", "set folder=~/Mail", "ignore message-id"])
    profile = os.path.join(s.home, "users", "folders.ini")
    s.write_profile(profile, [("USER", "tester"), ("MAILHOST", "127.0.0.1:9"),
                              ("USE_POP", "1"), ("STARTOFFLINE", "1")])
    app.store_password(s, profile, "tester", "folders-pass")
    r = mainwin.Run(s, x, out, failures)
    d = Dialogs(r, out)
    with r.started(profile, MAIN):

        # New Mail Folder: an empty folder, then a directory.
        folder = os.path.join(mail, HOSTILE)
        d.file("NewFolder", r"^New Mail Folder$", folder, what="new-folder")
        r.check(os.path.isfile(folder) and os.path.getsize(folder) == 0,
                f"New Mail Folder made no empty {folder!r}: {os.listdir(mail)}")
        r.check(len(mailbox.mbox(folder)) == 0, "the new folder is not an empty mbox")
        projects = os.path.join(mail, "projects dir")
        d.file("NewFolder", r"^New Mail Folder$", projects, keys=("alt+i",), what="new-directory")
        r.check(os.path.isdir(projects), f"Create Directory made no {projects!r}")

        # Save: message 1 appended; Overwrite leaves only message 3.
        r.typed("pick -s -e first", "picked-first")
        d.file("Save", r"^Save Mail Messages$", folder, what="save")
        got = subjects(folder)
        print(f"saved: {got}")
        r.check(got == ["first"], f"Save wrote {got}")
        r.typed("pick -s -e third", "picked-third")
        d.file("Save", r"^Save Mail Messages$", folder, keys=("alt+w",), what="save-overwrite")
        got = subjects(folder)
        print(f"overwritten: {got}")
        r.check(got == ["third"], f"Save with Overwrite File left {got}")
        copy = os.path.join(outdir, "as copy")
        d.file("Save", r"^Save Mail Messages$", copy, keys=("alt+y",), what="save-copy")
        r.check(subjects(copy) == ["third"], f"As Copy wrote {subjects(copy)}")
        text = os.path.join(outdir, "text only")
        d.file("Save", r"^Save Mail Messages$", text, keys=("alt+o", "alt+y"), what="save-text")
        with open(text) as f:
            body = f.read()
        print(f"text only: {body!r}")
        r.check("the third body" in body and "Subject:" not in body and not body.startswith("From "),
                f"Save Text Only wrote {body!r}")

        # Open: the folder becomes the main window's.
        d.file("AddFolder", r"^Open Mail Folder$", folder, what="open")
        r.typed("copy * ~/out/opened", "copied-opened")
        got = subjects(os.path.join(outdir, "opened"))
        r.check(got == ["third"], f"after Open Mail Folder the messages were {got}")
        r.typed("folder %", "back-to-inbox")

        # Rename: an empty folder made for it gets a new name beside it.
        spare = os.path.join(mail, "spare box")
        d.file("NewFolder", r"^New Mail Folder$", spare, what="new-spare")
        d.file("RenameFolder", r"^Rename Mail Folder$", spare, keys=("alt+w",), edit="-renamed $(x)",
               what="rename")
        renamed = os.path.join(mail, "-renamed $(x)")
        r.check(os.path.isfile(renamed) and not os.path.exists(spare),
                f"Rename Mail Folder left {sorted(os.listdir(mail))}")

        # Remove: the renamed (empty) folder goes.
        d.file("RemoveFolder", r"^Remove Mail Folder$", renamed, what="remove")
        app.wait_for("the folder removed", lambda: not os.path.exists(renamed), r.proc)

        # Print: message 2 with the standard headers (Message-ID is
        # ignored), two pages; then message 1 with all headers, typed
        # into the Messages field; then the body only.
        r.typed("pick -s -e second", "picked-second")
        pdf = os.path.join(outdir, "standard.pdf")
        d.printed(pdf, keys=("alt+t",), what="print-standard")
        one, two = page_text(pdf, 1), page_text(pdf, 2)
        print(f"standard: {pages(pdf)} pages\n{one}")
        r.check(pages(pdf) == 2, f"the form feed gave {pages(pdf)} pages")
        r.check("Subject: second" in one and "before the feed" in one and "Message-ID" not in one,
                f"page 1 of the standard print: {one!r}")
        r.check("after the feed" in two and "before the feed" not in two, f"page 2: {two!r}")
        margin = left_margin(pdf)
        r.check(margin >= 36.0, f"the text starts {margin} points from the page's edge")
        pdf = os.path.join(outdir, "all.pdf")
        d.printed(pdf, keys=("alt+a",), messages="1", what="print-all")
        one = page_text(pdf, 1)
        print(f"all headers: {pages(pdf)} pages\n{one}")
        r.check(pages(pdf) == 1 and "Message-ID: <1@folders.example>" in one and "second" not in one,
                f"the print of message 1 with all headers: {one!r}")
        pdf = os.path.join(outdir, "body.pdf")
        d.printed(pdf, keys=("alt+b",), messages="3", what="print-body")
        one = page_text(pdf, 1)
        r.check("the third body" in one and "Subject:" not in one, f"the body-only print: {one!r}")

        r.check(not os.path.exists(os.path.join(s.home, "pwned")) and
                not os.path.exists(os.path.join(mail, "pwned")), "a name chosen ran as a command")
        r.typed("echo after the dialogs", "after-dialogs")
        app.quit_by_closing(x, r.wid, r.proc, failures)


def main():
    out, skipped = app.arguments(__doc__)
    if skipped is not None:
        return skipped
    for t in ("pdfinfo", "pdftotext"):
        if not shutil.which(t):
            print(f"skipped: not installed: {t}")
            return 77
    return app.run_scenario(scenario, out)


if __name__ == "__main__":
    sys.exit(main())
