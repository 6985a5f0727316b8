#!/usr/bin/env python3
"""The search, sort and About dialogs end to end: the real `orvex` started
unattended and offline on an in-box of six dated messages, on a private X
display (Xvfb, no window manager), each dialog opened with "dialog NAME"
typed into the command line and used with the keyboard (xdotool).

What it checks, in order:
  - Pattern Search with "budget" in Subject selects what "pick -i -n -s -e
    budget" typed into the command line selects;
  - Date Search, its year put to the first of the list (the folder's
    earliest, 1995) and "On or Before" chosen, selects what "pick -d
    -12/1/1995" selects;
  - Custom Sort's Help shows the help window, which Escape closes;
  - Custom Sort with Author then Subject ticked orders the folder as
    "sort -a -s" does (both orders read back from copies of the folder
    with Python's mailbox);
  - the About box's credits start with OK while Home and End are held,
    run while the program keeps taking events, end on Escape, and the
    next OK closes the box.
Pictures of each dialog are kept in the output directory.

Usage: search_e2e_test.py ORVEX OUTPUT_DIR
Exit status 77 (skipped) when a tool is missing.
"""
import mailbox
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "support"))
import app_e2e_test as app  # noqa: E402
import mainwin_e2e_test as mainwin  # noqa: E402

MAIN = r"^Orvex 4\.0 \(Offline\)( - \[.*\])?$"

# (from, subject, Date:); received in the opposite order.
MAIL = [
    ("ann@example.com", "Budget report", "Sun, 15 Jan 1995 12:00:00 +0000"),
    ("bob@example.com", "Re: budget report", "Fri, 3 Mar 1995 12:00:00 +0000"),
    ("carol@example.org", "lunch", "Fri, 31 Mar 1995 12:00:00 +0000"),
    ("ann@example.com", "Holiday", "Thu, 29 Feb 2024 12:00:00 +0000"),
    ("dave@example.net", "it's \"quoted\" -x", "Thu, 1 Jan 2026 12:00:00 +0000"),
    ("eve@example.net", "zebra", "Wed, 30 Apr 2025 12:00:00 +0000"),
]


def write_inbox(path):
    with open(path, "w") as f:
        for i, (sender, subject, date) in enumerate(MAIL):
            f.write(f"From {sender} Mon Jan {10 - i:2d} 09:00:00 2024\nFrom: {sender}\n"
                    f"Subject: {subject}\nDate: {date}\nMessage-ID: <{i + 1}@search.example>\n\n"
                    f"body {i + 1}\n\n")


def subjects(path):
    return [m["Subject"] for m in mailbox.mbox(path)]


def keys(x, wid, *names):
    x.run("xdotool", "windowfocus", "--sync", str(wid))
    for k in names:
        x.run("xdotool", "key", k)


def typed(r, line, marker):
    """Types a command line, and once the program is idle again one that
    writes the file `marker`.  The two go separately: a command that
    shows its progress (copy does) takes no keys while it runs, and the
    second line typed meanwhile would lose its first letters."""
    r.focus_command_line()
    r.x.type_into(r.wid, line + "\n")
    app.wait_idle(r.proc)
    r.typed(f"echo -f ~/out/{marker} done", marker)


def selection(r, name):
    """The messages of the main frame's selection, by their numbers in the
    in-box as written: a command with no message list works on the
    selection, so copy writes the selected ones to ~/out/NAME."""
    typed(r, f"copy ~/out/{name}", f"{name}-written")
    return sorted(mainwin.copied(r.path(name)))


def open_dialog(r, name, title):
    """Types "dialog NAME" into the command line; the dialog's window."""
    r.focus_command_line()
    r.x.type_into(r.wid, f"dialog {name}\n")
    wid = r.x.wait_window(title, alive=r.proc)
    app.wait_idle(r.proc)
    return wid


def closed(r, title):
    app.wait_for(f"{title} closed", lambda: not r.x.find_windows(title), r.proc)
    app.wait_idle(r.proc)


def scenario(s, x, out, failures):
    write_inbox(s.inbox)
    os.makedirs(os.path.join(s.home, "out"))
    s.write_rc(["set hold"])
    profile = os.path.join(s.home, "users", "search.ini")
    s.write_profile(profile, [("USER", "tester"), ("MAILHOST", "127.0.0.1:9"),
                              ("USE_POP", "1"), ("STARTOFFLINE", "1")])
    app.store_password(s, profile, "tester", "search-pass")
    r = mainwin.Run(s, x, out, failures)
    with r.started(profile, MAIN):

        # Pattern search: Alt+S goes to the Subject field.
        typed(r, "pick -i -n -s -e budget", "picked-by-hand")
        by_hand = selection(r, "pattern-by-hand")
        typed(r, "pick -s -e zebra", "reset-1")
        d = open_dialog(r, "Search", r"^Pattern Search$")
        keys(x, d, "alt+s")
        x.type_into(d, "budget")
        mainwin.keep_picture(x, d, os.path.join(out, "pattern-search.png"))
        keys(x, d, "Return")
        closed(r, r"^Pattern Search$")
        got = selection(r, "pattern")
        print(f"pattern search: {got!r}, pick: {by_hand!r}")
        r.check(by_hand == [1, 2] and got == by_hand, f"the pattern search selected {got!r}, pick {by_hand!r}")

        # Date search: the year list's first year, On or Before.
        typed(r, "pick -d -12/1/1995", "dated-by-hand")
        by_hand = selection(r, "date-by-hand")
        typed(r, "pick -s -e zebra", "reset-2")
        d = open_dialog(r, "Dates", r"^Date Search$")
        keys(x, d, "alt+g", "Tab", "Home", "alt+b")
        mainwin.keep_picture(x, d, os.path.join(out, "date-search.png"))
        keys(x, d, "Return")
        closed(r, r"^Date Search$")
        got = selection(r, "date")
        print(f"date search: {got!r}, pick: {by_hand!r}")
        r.check(by_hand == [1, 2, 3] and got == by_hand, f"the date search selected {got!r}, pick {by_hand!r}")

        # Custom sort: Author, then Subject.
        typed(r, "sort -a -s", "sorted-by-hand")
        typed(r, "copy 1-6 ~/out/by-hand.mbox", "copied-by-hand")
        typed(r, "sort -d", "sorted-by-date")
        d = open_dialog(r, "Sort", r"^Custom Sort$")
        keys(x, d, "alt+a", "alt+s")
        mainwin.keep_picture(x, d, os.path.join(out, "custom-sort.png"))
        # Its Help opens the help window at the dialog's part, above
        # the modal dialog and taking keys: Escape closes it.
        keys(x, d, "alt+h")
        h = x.wait_window(r"^Orvex Help$", alive=r.proc)
        mainwin.keep_picture(x, h, os.path.join(out, "sort-help.png"))
        keys(x, h, "Escape")
        closed(r, r"^Orvex Help$")
        keys(x, d, "Return")
        closed(r, r"^Custom Sort$")
        typed(r, "copy 1-6 ~/out/dialog.mbox", "copied-dialog")
        want, got = subjects(r.path("by-hand.mbox")), subjects(r.path("dialog.mbox"))
        print(f"sorted: {got}")
        r.check(len(got) == len(MAIL) and got == want, f"the sort gave {got}, sort -a -s {want}")

        # The About box and its credits.
        d = open_dialog(r, "About", r"^About Orvex for Windows$")
        mainwin.keep_picture(x, d, os.path.join(out, "about.png"))
        x.run("xdotool", "windowfocus", "--sync", str(d))
        x.run("xdotool", "keydown", "Home", "keydown", "End", "key", "Return", "keyup", "End", "keyup", "Home")
        credits = x.wait_window(r"Credits$", alive=r.proc)
        # The animation runs in the event loop: a picture is drawn
        # while it runs, and the window takes the next key.
        app.wait_for("stars drawn", lambda: x.screenshot(credits, os.path.join(out, "credits.png"))[2] > 2,
                     r.proc)
        keys(x, credits, "Escape")
        app.wait_for("the credits ended", lambda: x.find_windows(r"^About Orvex for Windows$"), r.proc)
        keys(x, d, "Return")
        closed(r, r"^About Orvex for Windows$")
        r.typed("echo after the About box", "after-about")
        app.quit_by_closing(x, r.wid, r.proc, failures)


def main():
    out, skipped = app.arguments(__doc__)
    if skipped is not None:
        return skipped
    return app.run_scenario(scenario, out)


if __name__ == "__main__":
    sys.exit(main())
