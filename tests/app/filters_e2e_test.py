#!/usr/bin/env python3
"""The Filters frame end to end: the real `orvex` started unattended and
offline on an in-box of two messages, on a private X display (Xvfb, no
window manager), the frame opened with "dialog Filters" typed into the
command line and used with the keyboard (xdotool).

What it checks, in order:
  - one filter of each kind of action argument is built through the
    frame's controls and installed: a file (Save to File into "+news box"),
    a directory (Save by Author into "+authors"), none (Mark, a filter by
    date whose name begins with "-"), an address (Forward) and an O-Script
    command (its name holds a quote);
  - the file filter, chosen in the frame's list, is replaced with a new
    pattern, and the forward filter is deleted;
  - "saveopts" typed into the command line writes the filters, and the
    engine's own listing ("filter", run by orvex-term on that file) shows
    each one as the frame built it, the deleted one gone;
  - a new message that matches, appended to the in-box, is acted on: the
    file filter saves it to "news box" and the author filter under
    "authors" (both read by Python's mailbox), the O-Script filter runs its
    command; a message that matches none is saved nowhere.
Pictures of the frame are kept in the output directory.

Usage: filters_e2e_test.py ORVEX OUTPUT_DIR
Exit status 77 (skipped) when a tool is missing.
"""
import glob
import mailbox
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "support"))
import app_e2e_test as app  # noqa: E402
import mainwin_e2e_test as mainwin  # noqa: E402

MAIN = r"^Orvex 4\.0 \(Online\)( - \[.*\])?$"
FRAME = r"^Filters$"

# Positions in the action list and the where list.
SAVE_TO_FILE, SAVE_BY_AUTHOR, MARK, FORWARD, OSCRIPT = 0, 1, 4, 8, 10
TO, FROM, SUBJECT = 1, 2, 3


def message(n, sender, subject, date):
    return (f"From {sender} Mon Jan  {n} 09:00:00 2024\nFrom: {sender}\nTo: team@example.org\n"
            f"Subject: {subject}\nDate: {date}\nMessage-ID: <{n}@filters.example>\n\nbody {n}\n\n")


def keys(x, wid, *names):
    x.run("xdotool", "windowfocus", "--sync", str(wid))
    for k in names:
        x.run("xdotool", "key", k)


def choose(x, d, row):
    """Moves the drop-down list that has the focus to `row`."""
    keys(x, d, "Home", *(["Down"] * row))


def type_text(x, d, text):
    """Types `text` into the control that has the focus ("-" first by its
    key: a leading "-" would be an option of xdotool's type)."""
    if text.startswith("-"):
        keys(x, d, "minus")
        text = text[1:]
    x.type_into(d, text)


# The argument kind of each action list position used: whether it has an
# argument field and a Browse button after it.
ARGUMENT = {SAVE_TO_FILE: (True, True), SAVE_BY_AUTHOR: (True, True), MARK: (False, False),
            FORWARD: (True, False), OSCRIPT: (True, True)}


def action_and_name(r, d, action, argument, name):
    """From the action list (which has the focus): the action, its argument
    and the filter's name, each reached with Tab; then Install."""
    x = r.x
    choose(x, d, action)
    has_field, has_browse = ARGUMENT[action]
    if has_field:
        keys(x, d, "Tab")
        type_text(x, d, argument)
    keys(x, d, *(["Tab"] * (2 if has_browse else 1)))
    type_text(x, d, name)
    picture = "".join(ch if ch.isalnum() else "_" for ch in name)
    mainwin.keep_picture(x, d, os.path.join(r.out, f"filter-{picture}.png"))
    keys(x, d, "alt+i")                        # Install
    app.wait_idle(r.proc)


def pattern_filter(r, d, pattern, where, action, argument, name):
    x = r.x
    keys(x, d, "alt+l")                        # Clear
    keys(x, d, "alt+s")
    type_text(x, d, pattern)
    keys(x, d, "alt+k")
    choose(x, d, where)
    # On from the where list: the type group, the new-mail toggle, the
    # action list (the header field is off, the date rows hidden).
    keys(x, d, "Tab", "Tab", "Tab")
    action_and_name(r, d, action, argument, name)


def date_filter(r, d, name):
    """Mark, for messages older than one year."""
    x = r.x
    # The list takes the focus: from there Tab reaches the date rows.
    choose_listed(r, d, 0)
    keys(x, d, "alt+l", "alt+d")               # Clear, Filter By Date
    keys(x, d, "Tab", "space")                 # the older toggle, on
    keys(x, d, "Tab")
    type_text(x, d, "1")
    keys(x, d, "Tab")                          # the unit: years
    choose(x, d, 0)
    # On to the action list: the newer toggle, the type group, the
    # new-mail toggle.
    keys(x, d, "Tab", "Tab", "Tab", "Tab")
    action_and_name(r, d, MARK, None, name)


def choose_listed(r, d, row):
    keys(r.x, d, "alt+n", "Home", *(["Down"] * row))
    app.wait_idle(r.proc)


def listing(orvex, home, rc):
    """The engine's own listing of the filters that `rc` defines: name to
    the words after it."""
    term = os.path.join(os.path.dirname(orvex), "orvex-term")
    out = subprocess.run([term, "-n", "-e", f"source {rc}", "-e", "filter"], env={
        "HOME": home, "PATH": os.environ.get("PATH", "/usr/bin:/bin"), "MAIL": os.path.join(home, "inbox"),
        "LANG": "C.UTF-8"}, cwd=home, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60,
        check=False).stdout.decode()
    found = {}
    for line in out.splitlines():
        name, sep, rest = line.partition(":\t")
        if sep:
            found[name] = rest.strip()
    return found, out


def ids(path):
    return sorted(m["Message-ID"] for m in mailbox.mbox(path)) if os.path.exists(path) else []


def scenario(s, x, out, failures):
    with open(s.inbox, "w") as f:
        f.write(message(1, "ann@example.com", "hello", "Mon, 1 Jan 2024 12:00:00 +0000"))
        f.write(message(2, "bob@example.com", "lunch", "Tue, 2 Jan 2024 12:00:00 +0000"))
    os.makedirs(os.path.join(s.home, "out"))
    # Save by Author writes into a directory that is there.
    os.makedirs(os.path.join(s.home, "Mail", "authors"))
    # The periodic check (every `timeout` seconds) is what brings new mail
    # in and runs the filters on it.
    s.write_rc(["set hold", "set folder=~/Mail", "set timeout=2"])
    profile = os.path.join(s.home, "users", "filters.ini")
    # Mail is the local in-box alone; started online, the program checks it
    # every `timeout` seconds.
    s.write_profile(profile, [("USER", "tester"), ("USE_POP", "0"), ("STARTOFFLINE", "0")])
    app.store_password(s, profile, "tester", "filters-pass")
    r = mainwin.Run(s, x, out, failures)
    with r.started(profile, MAIN):
        r.focus_command_line()
        x.type_into(r.wid, "dialog Filters\n")
        d = x.wait_window(FRAME, alive=r.proc)
        app.wait_idle(r.proc)
        mainwin.keep_picture(x, d, os.path.join(out, "filters-opened.png"))

        pattern_filter(r, d, "it's weekly", SUBJECT, SAVE_TO_FILE, "+news box", "save-news")
        pattern_filter(r, d, "carol", FROM, SAVE_BY_AUTHOR, "+authors", "author")
        date_filter(r, d, "-old")
        pattern_filter(r, d, "list", TO, FORWARD, "someone@example.org", "fwd")
        pattern_filter(r, d, "weekly", SUBJECT, OSCRIPT, "echo -f ~/out/oscript ran", "o'script")
        # The list: -old, author, fwd, o'script, save-news.
        choose_listed(r, d, 4)
        keys(x, d, "alt+s")
        x.type_into(d, "\"weekly\" news")
        keys(x, d, "alt+i")
        app.wait_idle(r.proc)
        choose_listed(r, d, 2)
        mainwin.keep_picture(x, d, os.path.join(out, "forward-chosen.png"))
        keys(x, d, "alt+e")                # Delete
        app.wait_idle(r.proc)
        mainwin.keep_picture(x, d, os.path.join(out, "after-delete.png"))

        r.typed("saveopts -o filter ~/out/saved.rc", "saved")
        rc = r.path("saved.rc")
        with open(rc) as f:
            saved = f.read()
        print(saved)
        found, text = listing(app.ORVEX, s.home, rc)
        print(text)
        want = {
            "-old": "mark -ago -1y",
            "author": "save -a +authors -f -e carol",
            "o'script": "echo -f ~/out/oscript ran -s -e weekly",
            "save-news": "save +news' box' -s -e \"weekly\" news",
        }
        r.check(found == want, f"the engine lists {found}, the frame built {want}")

        # New mail: one message for the pattern filters, one for none.
        with open(s.inbox, "a") as f:
            f.write(message(3, "carol@example.org", "it's \"weekly\" news", "Wed, 3 Jan 2024 12:00:00 +0000"))
            f.write(message(4, "dave@example.net", "nothing", "Thu, 4 Jan 2024 12:00:00 +0000"))
        oscript = r.path("oscript")
        app.wait_for("the O-Script filter's command", lambda: os.path.exists(oscript), r.proc)
        news = os.path.join(s.home, "Mail", "news box")
        app.wait_for("the message saved to news box", lambda: ids(news), r.proc)
        r.check(ids(news) == ["<3@filters.example>"], f"news box holds {ids(news)}")
        by_author = [p for p in glob.glob(os.path.join(s.home, "Mail", "authors", "*"))
                     if "<3@filters.example>" in ids(p)]
        r.check(len(by_author) == 1, f"the author filter saved {by_author}")
        others = [p for p in glob.glob(os.path.join(s.home, "Mail", "**"), recursive=True)
                  if os.path.isfile(p) and "<4@filters.example>" in ids(p)]
        r.check(not others, f"the message no filter matches was saved to {others}")
        mainwin.keep_picture(x, r.wid, os.path.join(out, "main-after-mail.png"))
        app.quit_by_closing(x, r.wid, r.proc, failures)


def main():
    out, skipped = app.arguments(__doc__)
    if skipped is not None:
        return skipped
    return app.run_scenario(scenario, out)


if __name__ == "__main__":
    sys.exit(main())
