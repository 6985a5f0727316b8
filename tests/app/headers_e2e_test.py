#!/usr/bin/env python3
"""The Mail Headers and Custom Headers dialogs and the Templates frame end
to end: the real `orvex` started unattended and offline on a private X
display (Xvfb, no window manager), each opened with "dialog NAME" typed
into the command line and used with the keyboard (xdotool).

What it checks, in order:
  - Mail Headers: X-Mailer and Received ignored, Subject retained (Show
    Only), Received deleted again; Custom Headers: X-Org defined with a
    text that holds blanks, ";" and "$(...)", X-Gone defined and deleted.
    What "ignore", "retain" and "my_hdr" list afterwards (read from the
    Output windows of their listings) and what "saveopts" writes are
    exactly those, beside what system.rc set;
  - Templates: New asks for a name ("first draft") and opens the new
    template in the text pager, where a line typed and saved is on disk;
    Edit opens it again, a second line saved is on disk after the first;
    OK composes from it: a compose window comes up holding both lines.
Pictures of each window are kept in the output directory.

Usage: headers_e2e_test.py ORVEX OUTPUT_DIR
Exit status 77 (skipped) when a tool is missing.
"""
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "support"))
import app_e2e_test as app  # noqa: E402
import mainwin_e2e_test as mainwin  # noqa: E402

MAIN = r"^Orvex 4\.0 \(Offline\)( - \[.*\])?$"
ORG_TEXT = "Acme & Sons; $(true) ok"
TEMPLATE = "first draft"
LINE_1 = "Dear colleagues,"
LINE_2 = "the meeting moves to Friday."


class Run(mainwin.Run):
    listings = []   # the texts of the listing windows read so far

    def open(self, line, title):
        """Types `line` into the command line; the window titled `title`."""
        self.focus_command_line()
        self.x.type_into(self.wid, line + "\n")
        wid = self.x.wait_window(title, alive=self.proc)
        app.wait_idle(self.proc)
        return wid

    def closed(self, title):
        app.wait_for(f"{title} closed", lambda: not self.x.find_windows(title), self.proc)
        app.wait_idle(self.proc)

    def item_text(self, item, marker):
        """The text of a window's item (by its resource name), as the
        engine reads it from the window, written to a file."""
        self.typed(f"textedit set-item {item}; textedit get-text shown; "
                   f"echo -f ~/out/{marker}.txt \"$shown\"", marker)
        with open(self.path(f"{marker}.txt"), encoding="utf-8") as f:
            return f.read()

    def listed(self, command):
        """What `command` lists, one entry a line, read from the Output
        window the listing opens (which is closed afterwards)."""
        before = set(self.x.find_windows(r"^Output$"))
        self.typed(command, f"{command}-listed")
        app.wait_for(f"the listing of {command}",
                     lambda: set(self.x.find_windows(r"^Output$")) - before, self.proc)
        pager = (set(self.x.find_windows(r"^Output$")) - before).pop()
        text = self.item_text("pager-edit", f"{command}-output")
        # A listing window closed is hidden and shown again for the next
        # listing, which it adds after the text it held.
        earlier = max((t for t in self.listings if text.startswith(t)), key=len, default="")
        self.listings.append(text)
        text = text[len(earlier):]
        self.keep(pager, f"{command}-listed")
        self.keys_to(pager, "alt+f", "c")
        app.wait_for("the listing closed", lambda: pager not in self.x.find_windows("."), self.proc)
        return [" ".join(line.split()) for line in text.splitlines() if line.strip()]


def headers(r):
    # What system.rc and the start-up file left in the lists.
    ignored_before, retained_before = r.listed("ignore"), r.listed("retain")
    print(f"before: ignore {ignored_before}, retain {retained_before}")
    title = r"^Mail Headers$"
    d = r.open("dialog Headers", title)
    # Return in the name field is Apply (the default button).
    for name in ("X-Mailer", "Received"):
        r.keys_to(d, "alt+n")
        r.type_to(d, name)
        r.keys_to(d, "Return")
    r.keys_to(d, "alt+y", "alt+n")
    r.type_to(d, "Subject: and more words")
    r.keys_to(d, "Return")
    r.keep(d, "mail-headers-show-only")
    r.keys_to(d, "alt+i", "alt+n")
    r.type_to(d, "Received")
    r.keys_to(d, "alt+d")
    r.keep(d, "mail-headers-ignored")
    r.keys_to(d, "alt+o")
    r.closed(title)

    title = r"^Custom Headers$"
    d = r.open("dialog Envelope", title)
    for name, text in (("X-Org", ORG_TEXT), ("X-Gone", "soon gone")):
        r.keys_to(d, "alt+n")
        r.type_to(d, name)
        r.keys_to(d, "alt+t")
        r.type_to(d, text)
        r.keys_to(d, "Return")
    r.keys_to(d, "alt+n")
    r.type_to(d, "X-Gone:")
    r.keys_to(d, "alt+d")
    r.keep(d, "custom-headers")
    r.keys_to(d, "alt+o")
    r.closed(title)

    ignored, retained, mine = r.listed("ignore"), r.listed("retain"), r.listed("my_hdr")
    print(f"ignore: {ignored}, retain: {retained}, my_hdr: {mine}")
    want = sorted((set(ignored_before) - {"Received"}) | {"X-Mailer"})
    r.check("Received" in ignored_before and ignored == want, f"ignore lists {ignored}, not {want}")
    want = sorted(set(retained_before) | {"Subject"})
    r.check(retained == want, f"retain lists {retained}, not {want}")
    r.check(mine == [f"X-Org: {ORG_TEXT}"], f"my_hdr lists {mine}")

    r.typed("saveopts ~/out/saved.rc", "saved")
    with open(r.path("saved.rc"), encoding="utf-8") as f:
        saved = f.read()
    lines = saved.splitlines()
    r.check(any(re.fullmatch(r"ignore\s+X-Mailer", line) for line in lines), f"saveopts wrote {saved!r}")
    # Received is one of system.rc's: the user's file takes it back.
    r.check(any(re.fullmatch(r"unignore\s+'?Received'?", line) for line in lines), f"saveopts wrote {saved!r}")
    r.check(any(re.fullmatch(r"retain\s+Subject", line) for line in lines), f"saveopts wrote {saved!r}")
    r.check(any(line.startswith("my_hdr") and "X-Org:" in line and ORG_TEXT in line for line in lines),
            f"saveopts wrote {saved!r}")
    r.check(not any("X-Gone" in line for line in lines), f"saveopts kept X-Gone: {saved!r}")


def edit_in_pager(r, text, what):
    """Types a line at the end of the text pager's text and saves it."""
    pager = r.x.wait_window(r"first draft", alive=r.proc)
    app.wait_idle(r.proc)
    r.keys_to(pager, "ctrl+End")
    r.type_to(pager, text + "\n")
    r.keep(pager, what)
    r.keys_to(pager, "alt+f", "s")
    return pager


def templates(r, directory):
    title = r"^Mail Templates$"
    path = os.path.join(directory, TEMPLATE)
    t = r.open("dialog Templates", title)
    r.keep(t, "templates")
    r.keys_to(t, "alt+n")
    ask = r.x.wait_window(r"^Input$", alive=r.proc)
    r.type_to(ask, TEMPLATE)
    r.keys_to(ask, "Return")
    pager = edit_in_pager(r, LINE_1, "new-template")
    app.wait_for("the new template saved", lambda: os.path.exists(path) and LINE_1 in open(path).read(), r.proc)
    r.keys_to(pager, "alt+f", "c")
    app.wait_for("the pager closed", lambda: pager not in r.x.find_windows("."), r.proc)

    # The list shows the new template; its line is selected and edited.
    r.keys_to(t, "Home", "Down")
    r.keys_to(t, "alt+e")
    pager = edit_in_pager(r, LINE_2, "edited-template")
    app.wait_for("the edit saved", lambda: LINE_2 in open(path).read(), r.proc)
    with open(path, encoding="utf-8") as f:
        on_disk = f.read()
    print(f"template on disk: {on_disk!r}")
    r.check(on_disk.index(LINE_1) < on_disk.index(LINE_2), f"the template holds {on_disk!r}")
    r.keys_to(pager, "alt+f", "c")
    app.wait_for("the pager closed", lambda: pager not in r.x.find_windows("."), r.proc)

    # OK composes from the selected template and closes the frame.
    r.keys_to(t, "Home", "Down", "Return")
    cw = r.x.wait_window(r"^Compose[0-9]$", alive=r.proc)
    app.wait_idle(r.proc)
    r.closed(title)
    r.keep(cw, "composed")
    body = r.item_text("compose-body", "compose-body")
    print(f"compose body: {body!r}")
    r.check(LINE_1 in body and LINE_2 in body, f"the compose window holds {body!r}")


def scenario(s, x, out, failures):
    with open(s.inbox, "w") as f:
        f.write("From ann@example.com Mon Jan  1 09:00:00 2024\nFrom: ann@example.com\n"
                "Subject: hello\nMessage-ID: <1@headers.example>\n\nbody\n\n")
    os.makedirs(os.path.join(s.home, "out"))
    directory = os.path.join(s.home, "templates")
    os.makedirs(directory)
    with open(os.path.join(directory, "another"), "w") as f:
        f.write("another template\n")
    s.write_rc(["set hold", f"set templates={directory}", "set autopinup=compose"])
    profile = os.path.join(s.home, "users", "headers.ini")
    s.write_profile(profile, [("USER", "tester"), ("MAILHOST", "127.0.0.1:9"),
                              ("USE_POP", "1"), ("STARTOFFLINE", "1")])
    app.store_password(s, profile, "tester", "headers-pass")
    r = Run(s, x, out, failures)
    with r.started(profile, MAIN):
        headers(r)
        templates(r, directory)
        app.quit_by_closing(x, r.wid, r.proc, failures)


def main():
    out, skipped = app.arguments(__doc__)
    if skipped is not None:
        return skipped
    return app.run_scenario(scenario, out)


if __name__ == "__main__":
    sys.exit(main())
