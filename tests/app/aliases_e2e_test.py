#!/usr/bin/env python3
"""The Mail Aliases dialog and the Address Browser end to end: the real
`orvex` started unattended and offline (no POP: going online needs no
login), on a private X display (Xvfb, no window manager), each dialog
opened with "dialog NAME" typed into the command line (or from a button
of the compose window) and used with the keyboard (xdotool).  The
address-lookup service is the scripted one of the engine's tests
(tests/msgs/addr/lookup_server.py) on 127.0.0.1.

What it checks, in order:
  - offline, "dialog Browser" is refused with its message;
  - an alias defined, redefined and removed through the Mail Aliases
    dialog (names and addresses with quotes, ";" and "$(x)") is what the
    "alias" listing shows afterwards, and nothing of it ran as a command;
  - the dialog's Save writes the aliases through saveopts;
  - Mail to an alias opens a compose window addressed to it;
  - online: the browser's search, Show Addresses, Remember and Forget
    (from its menu), Mail..., the To and Bcc buttons of the browser opened
    from a compose window, and the browser's choice handed to the Mail
    Aliases dialog's Browser button.
What a compose window holds is read from a draft the engine writes of it.
Pictures of each dialog are kept in the output directory.

Usage: aliases_e2e_test.py ORVEX OUTPUT_DIR
Exit status 77 (skipped) when a tool is missing.
"""
import email
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "support"))
import app_e2e_test as app  # noqa: E402
import mainwin_e2e_test as mainwin  # noqa: E402

OFFLINE = r"^Orvex 4\.0 \(Offline\)( - \[.*\])?$"
LOOKUP_SERVER = os.path.join(HERE, "..", "msgs", "addr", "lookup_server.py")

# Query, then the answer's status and lines.
ANSWERS = [
    ("ann", "0", "Ann Smith <ann@smith.example>", "Ann Jones <ajones@jones.example>"),
    ("bob", "0", "Bob Brown <bob@brown.example>"),
]
TEAM = "\"Smith; Ann\" <ann@example.com>, $(id)@example.org"


class Lookup:
    """The scripted lookup service, for the run's length."""

    def __init__(self, root):
        self.dir = os.path.join(root, "lookup")
        os.makedirs(self.dir)
        with open(os.path.join(self.dir, "answers"), "w") as f:
            for a in ANSWERS:
                f.write("\t".join(a) + "\n")
        self.proc = subprocess.Popen([sys.executable, LOOKUP_SERVER, self.dir, "280"])
        app.wait_for("the lookup service", lambda: os.path.exists(os.path.join(self.dir, "port")), self.proc)
        with open(os.path.join(self.dir, "port")) as f:
            self.port = int(f.read())

    def requests(self):
        path = os.path.join(self.dir, "requests")
        if not os.path.exists(path):
            return []
        with open(path) as f:
            return f.read().splitlines()

    def stop(self):
        self.proc.terminate()
        self.proc.wait()


def keys(r, wid, *names):
    r.x.run("xdotool", "windowfocus", "--sync", str(wid))
    for k in names:
        r.x.run("xdotool", "key", k)
    app.wait_idle(r.proc)


def type_to(r, wid, text):
    r.x.type_into(wid, text)
    app.wait_idle(r.proc)


def typed(r, line, marker):
    r.focus_command_line()
    r.x.type_into(r.wid, line + "\n")
    app.wait_idle(r.proc)
    r.typed(f"echo -f ~/out/{marker} done", marker)


def open_dialog(r, name, title):
    r.focus_command_line()
    r.x.type_into(r.wid, f"dialog {name}\n")
    wid = r.x.wait_window(title, alive=r.proc)
    app.wait_idle(r.proc)
    return wid


def keep(r, wid, what):
    r.shots += 1
    mainwin.keep_picture(r.x, wid, os.path.join(r.out, f"step-{r.shots:02d}-{what}.png"))


def answer_box(r, title, key, what):
    """Waits for a message box, keeps its picture and answers it."""
    box = r.x.wait_window(title, alive=r.proc)
    app.wait_idle(r.proc)
    keep(r, box, what)
    keys(r, box, key)
    app.wait_for(f"the {what} box closed", lambda: box not in r.x.find_windows("."), r.proc)
    app.wait_idle(r.proc)


def closed(r, wid, what):
    app.wait_for(f"{what} closed", lambda: wid not in r.x.find_windows("."), r.proc)
    app.wait_idle(r.proc)


def new_compose(r, before):
    found = []

    def shown():
        found[:] = [w for w in r.x.find_windows(r"^Compose[0-9]+$") if w not in before]
        return bool(found)
    app.wait_for("a new compose window", shown, r.proc)
    app.wait_idle(r.proc)
    return found[0]


def draft(r, cw, name):
    """The message the compose window holds, as the engine writes it (its
    headers as written: no comment of an address taken out)."""
    number = re.sub(r"\D", "", r.x.title(cw))
    typed(r, f"builtin compcmd % {number} draft ~/out/{name}", f"{name}-written")
    with open(r.path(name), "rb") as f:
        return email.message_from_binary_file(f)


def listing(r, name):
    """What "alias" lists, in the text window that shows the listing (read
    through the engine's textedit; the window closed after)."""
    before = set(r.x.find_windows(r"^Output$"))
    typed(r, "alias", f"{name}-asked")
    shown = []

    def up():
        shown[:] = [w for w in r.x.find_windows(r"^Output$") if w not in before]
        return bool(shown)
    app.wait_for("the listing's window", up, r.proc)
    app.wait_idle(r.proc)
    keep(r, shown[0], name.replace(".txt", ""))
    # Out of the way of the main window's command line.
    r.x.run("xdotool", "windowmove", str(shown[0]), "900", "600")
    app.wait_idle(r.proc)
    typed(r, f"textedit set-item pager-edit; textedit get-text shown; "
             f"echo -f ~/out/{name} \"$shown\"", f"{name}-listed")
    r.x.close_window(shown[0])
    closed(r, shown[0], "the listing's window")
    with open(r.path(name), encoding="utf-8") as f:
        return f.read()


def aliases_offline(r):
    # The browser needs the service: refused while offline.
    r.focus_command_line()
    r.x.type_into(r.wid, "dialog Browser\n")
    answer_box(r, r"^Orvex 4\.0 - Error$", "Return", "browser-refused")
    r.check(not r.x.find_windows(r"^Address Browser$"), "the browser opened while offline")

    d = open_dialog(r, "Aliases", r"^Mail Aliases$")
    keep(r, d, "aliases-offline")
    # Defined; then redefined with one more address (the listed ones kept).
    keys(r, d, "alt+n")
    type_to(r, d, "team")
    keys(r, d, "alt+a")
    type_to(r, d, TEAM)
    keys(r, d, "Return")
    keys(r, d, "alt+a")
    type_to(r, d, "carol@example.net")
    keys(r, d, "alt+d")
    # One more, removed again after the question.
    keys(r, d, "alt+n", "ctrl+a")
    type_to(r, d, "x;y")
    keys(r, d, "alt+a")
    type_to(r, d, "gone@example.com; touch ~/out/pwned")
    keys(r, d, "Return")
    keep(r, d, "aliases-defined")
    keys(r, d, "alt+t")
    answer_box(r, r"^Delete Alias$", "y", "delete-question")
    # Save writes the aliases into the start-up file (it asks before
    # replacing the file there).
    keys(r, d, "alt+s")
    answer_box(r, r"^(Orvex 4\.0 - .*|Warning|Choice)$", "y", "save-question")
    # Mail to the alias: the removal left "team", the entry above it,
    # selected.
    before = set(r.x.find_windows(r"^Compose[0-9]+$"))
    keys(r, d, "alt+m")
    cw = new_compose(r, before)
    keep(r, cw, "mail-to-alias")
    keys(r, d, "alt+o")
    closed(r, d, "the Mail Aliases dialog")

    listed = listing(r, "aliases.txt")
    print(f"alias lists:\n{listed}")
    r.check(re.search(r"^team\s+.*Smith; Ann.*\$\(id\)@example\.org.*carol@example\.net", listed, re.M),
            f"the alias listing lacks team as defined: {listed!r}")
    r.check("x;y" not in listed and "gone@example.com" not in listed, f"the removed alias is listed: {listed!r}")
    r.check(not os.path.exists(r.path("pwned")), "an address ran as a command")
    with open(os.path.join(r.s.home, "orvex.rc"), encoding="utf-8") as f:
        rc = f.read()
    r.check(re.search(r"^alias team .*carol@example\.net", rc, re.M) and "x;y" not in rc,
            f"saveopts wrote no alias team: {rc!r}")
    msg = draft(r, cw, "mail-to-team.eml")
    to = str(msg["To"] or "")
    print(f"the compose window is to {to!r}")
    r.check("\"Smith; Ann\" <ann@example.com>" in to and "$(id)@example.org" in to and "carol@example.net" in to,
            f"the compose window to the alias is to {to!r}")
    return cw


def browser_online(r, lookup):
    typed(r, "set connected=1", "online")
    d = open_dialog(r, "Browser", r"^Address Browser$")
    type_to(r, d, "ann\n")
    app.wait_for("the search", lambda: "-1 ann" in lookup.requests(), r.proc)
    app.wait_idle(r.proc)
    keep(r, d, "browser-search")
    # Show Addresses and back (a radio group after the list).
    keys(r, d, "alt+p", "Tab", "Tab", "Right")
    keep(r, d, "browser-addresses")
    keys(r, d, "Left")
    # Remember the selected (first) address, then forget it.
    keys(r, d, "alt+e", "r")
    keys(r, d, "alt+e", "f")
    answer_box(r, r"^Orvex 4\.0 - Message$", "Return", "forgotten")
    keys(r, d, "alt+e", "f")
    answer_box(r, r"^Orvex 4\.0 - Message$", "Return", "never-remembered")
    before = set(r.x.find_windows(r"^Compose[0-9]+$"))
    keys(r, d, "alt+m")
    cw = new_compose(r, before)
    closed(r, d, "the browser after Mail")
    msg = draft(r, cw, "browser-mail.eml")
    r.check("ann@smith.example" in str(msg["To"] or ""), f"Mail... addressed {msg['To']!r}")

    # The compose window's own browser: To and Bcc fill its fields.
    before = set(r.x.find_windows(r"^Compose[0-9]+$"))
    typed(r, "mail", "compose-opened")
    cw = new_compose(r, before)
    keys(r, cw, "alt+w")
    b = r.x.wait_window(r"^Address Browser$", alive=r.proc)
    app.wait_idle(r.proc)
    type_to(r, b, "bob\n")
    keys(r, b, "alt+t")
    type_to(r, b, "")
    keys(r, b, "alt+p", "ctrl+a")
    type_to(r, b, "ann\n")
    keys(r, b, "alt+b")
    keep(r, b, "browser-compose")
    keys(r, b, "Escape")
    closed(r, b, "the compose window's browser")
    msg = draft(r, cw, "browser-compose.eml")
    print(f"to {msg['To']!r}, bcc {msg['Bcc']!r}")
    r.check("bob@brown.example" in str(msg["To"] or ""), f"To got {msg['To']!r}")
    r.check("ann@smith.example" in str(msg["Bcc"] or ""), f"Bcc got {msg['Bcc']!r}")

    # The Aliases dialog's Browser button: Close hands the first entry on.
    d = open_dialog(r, "Aliases", r"^Mail Aliases$")
    keys(r, d, "alt+b")
    b = r.x.wait_window(r"^Address Browser$", alive=r.proc)
    app.wait_idle(r.proc)
    type_to(r, b, "bob\n")
    keys(r, b, "alt+c")
    closed(r, b, "the browser of the Aliases dialog")
    keys(r, d, "alt+n")
    type_to(r, d, "bobby\n")
    keep(r, d, "aliases-from-browser")
    keys(r, d, "alt+o")
    closed(r, d, "the Mail Aliases dialog")
    listed = listing(r, "aliases-2.txt")
    r.check(re.search(r"^bobby\s+.*bob@brown\.example", listed, re.M),
            f"the browser's choice is not the alias bobby: {listed!r}")


def scenario(s, x, out, failures):
    open(s.inbox, "wb").write(app.mbox_message(1))
    os.makedirs(os.path.join(s.home, "out"))
    lookup = Lookup(s.root)
    try:
        s.write_rc(["set hold", "set autopinup='compose message'", "set address_cache",
                    f"set address_book=127.0.0.1:{lookup.port}",
                    "button -window compose -mnemonic w -label Browser \"dialog Browser\""])
        profile = os.path.join(s.home, "users", "aliases.ini")
        s.write_profile(profile, [("USER", "tester"), ("MAILHOST", "127.0.0.1:9"),
                                  ("USE_POP", "0"), ("STARTOFFLINE", "1")])
        app.store_password(s, profile, "tester", "aliases-pass")
        r = mainwin.Run(s, x, out, failures)
        with open(os.path.join(out, "orvex.log"), "wb") as log:
            r.proc = s.start(x, profile, log)
            try:
                r.wid = x.wait_window(OFFLINE, alive=r.proc, limit=300)
                app.wait_idle(r.proc)
                aliases_offline(r)
                browser_online(r, lookup)
                app.quit_by_closing(x, r.wid, r.proc, failures)
            except RuntimeError:
                failures.append(f"windows then: {x.titles()}")
                if r.proc.poll() is None:
                    for i, w in enumerate(x.find_windows(".")):
                        x.screenshot(w, os.path.join(out, f"gave-up-{i}.png"))
                raise
            finally:
                app.stop(r.proc)
    finally:
        lookup.stop()


def main():
    out, skipped = app.arguments(__doc__)
    if skipped is not None:
        return skipped
    return app.run_scenario(scenario, out)


if __name__ == "__main__":
    sys.exit(main())
