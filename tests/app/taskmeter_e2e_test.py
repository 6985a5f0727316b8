#!/usr/bin/env python3
"""The task meter end to end: the real `orvex` started unattended and
offline on an in-box of 100,000 messages, on a private X display (Xvfb, no
window manager), driven with xdotool.

What it checks, in order:
  - with always_show_taskm and intr_level set, a pick over the in-box typed
    into the command line shows the meter window;
  - a command typed meanwhile is lost (the file it would write never
    comes);
  - a click on the meter's Stop ends the pick: its warning says the search
    stopped, the meter goes, and the program takes commands again;
  - Stop ends the open of another folder of 100,000 messages before its
    last message: the folder holds the messages read before the Stop, its
    last one can be copied, the in-box is whole when the program goes back
    to it, and the stopped folder's file is as it was;
  - the in-box is byte for byte what it was when the program quits.
The user's click races with the end of the command: a command that ended
first is run again (on a copy of the folder for the open).
A picture of the meter is kept in the output directory (meter.png), and
of the warnings (pick-stopped.png, open-stopped.png).

Usage: taskmeter_e2e_test.py ORVEX OUTPUT_DIR
Exit status 77 (skipped) when a tool is missing.
"""
import hashlib
import mailbox
import os
import re
import shutil
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "support"))
import app_e2e_test as app  # noqa: E402
import mainwin_e2e_test as mainwin  # noqa: E402
import xsession  # noqa: E402

COUNT = 100000
MAIN = r"^Orvex 4\.0 \(Offline\)( - \[.*\])?$"
METER = r"^Progress$"
# What a stopped command says (a stopped open reports an error).
WARNING = r"^Orvex 4\.0 - (Warning|Error)$"


def write_inbox(path, name="meter", body=0):
    """COUNT messages, every tenth with "needle" in its subject, their
    Message-IDs <N@name.example>, their bodies `body` bytes longer than
    one line."""
    extra = ("x" * 71 + "\n") * (body // 72)
    with open(path, "wb") as f:
        for i in range(COUNT):
            subject = "needle" if i % 10 == 0 else "hay"
            f.write((f"From a@example.org Mon Jan  1 00:00:00 2024\nFrom: a@example.org\n"
                     f"Subject: {subject} {i}\nMessage-ID: <{i}@{name}.example>\n\n"
                     f"plain body\n{extra}\n").encode())


def digest(path):
    h = hashlib.sha256()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            h.update(block)
    return h.hexdigest()


def stop_box(pic):
    """Where to click Stop in a picture of the meter: the first button
    below the detail text, the lowest white field of the window."""
    band = pic.lowest_white_band(pic.width // 2)
    if band is None:
        return None
    return 24, band[1] + 16


def run_and_stop(r, line, probe=False, at=None):
    """Types the command `line` into the main window and clicks the Stop
    of the meter it shows (after typing a command into the main window,
    with `probe`); returns where Stop was, once the meter has gone and the
    program is idle.  Stop is found in a picture of the meter, or, given
    `at`, clicked there until the meter goes: it is offered from the
    command's first progress on."""
    x = r.x
    r.focus_command_line()
    x.type_into(r.wid, line + "\n")
    if probe:
        # Typed at once, while the command runs: the keys wait in the
        # window system's queue and reach the program while its meter is
        # up, which loses them.
        x.run("xdotool", "type", "--delay", "5", "echo -f ~/out/leaked x")
        x.run("xdotool", "key", "Return")
    meter = x.wait_window(METER, alive=r.proc)
    shot = os.path.join(r.out, "meter.png")
    found = at
    for _ in range(200):
        try:
            if at is None:
                x.screenshot(meter, shot)
                found = stop_box(xsession.Picture(shot))
            if found:
                x.run("xdotool", "mousemove", "--window", str(meter), str(found[0]), str(found[1]),
                      "click", "1")
                if at is None:
                    break
        except RuntimeError:
            break   # the command ended and took its meter with it
        if not x.find_windows(METER):
            break
    app.wait_for("the meter gone", lambda: not x.find_windows(METER), r.proc)
    app.wait_idle(r.proc)
    return found


def close_warnings(r, picture):
    """Closes the warning and error boxes, one after the other as the
    program shows them (the first one's picture kept as `picture`);
    whether there were any."""
    x = r.x
    closed = 0
    while True:
        app.wait_idle(r.proc)
        boxes = x.find_windows(WARNING)
        if not boxes:
            return closed > 0
        for box in boxes:
            if closed == 0:
                mainwin.keep_picture(x, box, os.path.join(r.out, picture))
            print(f"closing {x.title(box)!r}")
            x.close_window(box)
            closed += 1
        app.wait_for("the boxes gone", lambda: not set(boxes) & set(x.find_windows(WARNING)), r.proc)


def quietly(r, line, marker):
    """Runs a typed line with the meter off: the marker line typed right
    behind it would be lost while a meter is up."""
    r.typed("set intr_level=-1", f"{marker}-quiet")
    r.typed(line, f"{marker}-done")
    r.typed("set intr_level=1", f"{marker}-loud")


def last_message(r, marker):
    """The Message-ID of the current folder's last message (copied to a
    file of the test's)."""
    quietly(r, f"copy $ ~/out/{marker}", marker)
    got = [m["Message-ID"] for m in mailbox.mbox(r.path(marker))]
    return got[-1] if got else None


def scenario(s, x, out, failures):
    write_inbox(s.inbox)
    before = digest(s.inbox)
    write_inbox(os.path.join(s.home, "second0"), "second", 1000)
    shutil.copy(os.path.join(s.home, "second0"), os.path.join(s.home, "second1"))
    second = digest(os.path.join(s.home, "second0"))
    os.makedirs(os.path.join(s.home, "out"))
    s.write_rc(["set hold"])
    profile = os.path.join(s.home, "users", "meter.ini")
    s.write_profile(profile, [("USER", "tester"), ("MAILHOST", "127.0.0.1:9"),
                              ("USE_POP", "1"), ("STARTOFFLINE", "1")])
    app.store_password(s, profile, "tester", "meter-pass")
    r = mainwin.Run(s, x, out, failures)
    with open(os.path.join(out, "orvex.log"), "wb") as log:
        r.proc = s.start(x, profile, log)
        try:
            r.wid = x.wait_window(MAIN, alive=r.proc, limit=300)
            app.wait_idle(r.proc)
            r.typed("set always_show_taskm intr_level=1", "meter-set")
            # The first pick has a command typed while its meter is up;
            # the user's click on Stop races with the end of the pick, and
            # a pick that ended first is run again.
            stopped = False
            at = None
            for attempt in range(4):
                at = run_and_stop(r, "pick -s needle", probe=attempt == 0)
                stopped = close_warnings(r, "pick-stopped.png")
                print(f"pick {attempt}: {'stopped' if stopped else 'ended first'}")
                if stopped:
                    break
            r.check(stopped, "Stop never ended the pick")
            # The open of another folder of 100,000 messages, stopped: the
            # open ends before the folder's last message, its file stays
            # as it was.
            last = None
            for attempt in range(2):
                run_and_stop(r, f"folder ~/second{attempt}", at=at)
                close_warnings(r, "open-stopped.png")
                last = last_message(r, f"last-{attempt}")
                print(f"the stopped open of second{attempt}: the last message is {last}")
                if last != f"<{COUNT - 1}@second.example>":
                    break
            r.check(last != f"<{COUNT - 1}@second.example>", "Stop never ended an open")
            # What the stopped open leaves is a folder of the messages read
            # before the Stop, in their order, whole.
            m = re.fullmatch(r"<(\d+)@second\.example>", last or "")
            r.check(m is not None, f"the stopped open's last message is {last!r}")
            # The program goes on: back in the in-box, all of it is there.
            quietly(r, "folder %", "back")
            got = last_message(r, "inbox-last")
            r.check(got == f"<{COUNT - 1}@meter.example>",
                    f"back in the in-box after the stopped open, its last message is {got!r}")
            for attempt in range(2):
                path = os.path.join(s.home, f"second{attempt}")
                r.check(digest(path) == second, f"second{attempt} changed")
            r.typed("echo after the stop", "after-stop")
            r.check(not os.path.exists(r.path("leaked")), "a command typed while the meter was up ran")
            app.quit_by_closing(x, r.wid, r.proc, failures)
        finally:
            app.stop(r.proc)
    after = digest(s.inbox)
    r.check(after == before, "the in-box changed")


def main():
    out, skipped = app.arguments(__doc__)
    if skipped is not None:
        return skipped
    return app.run_scenario(scenario, out)


if __name__ == "__main__":
    sys.exit(main())
