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
  - the in-box is byte for byte what it was when the program quits.
A picture of the meter is kept in the output directory (meter.png), and
one of the warning (stopped-box.png).

Usage: taskmeter_e2e_test.py ORVEX OUTPUT_DIR
Exit status 77 (skipped) when a tool is missing.
"""
import hashlib
import os
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "support"))
import app_e2e_test as app  # noqa: E402
import mainwin_e2e_test as mainwin  # noqa: E402
import xsession  # noqa: E402

COUNT = 100000
MAIN = r"^Orvex 4\.0 \(Offline\)( - \[.*\])?$"
METER = r"^Progress$"
WARNING = r"^Orvex 4\.0 - Warning$"


def write_inbox(path):
    with open(path, "wb") as f:
        for i in range(COUNT):
            subject = "needle" if i % 10 == 0 else "hay"
            f.write((f"From a@example.org Mon Jan  1 00:00:00 2024\nFrom: a@example.org\n"
                     f"Subject: {subject} {i}\nMessage-ID: <{i}@meter.example>\n\n"
                     f"plain body\n\n").encode())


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


def pick(r, probe):
    """Runs a pick and clicks the meter's Stop (after typing a command
    into the main window, with `probe`); whether the pick was stopped."""
    x = r.x
    r.focus_command_line()
    x.type_into(r.wid, "pick -s needle\n")
    if probe:
        # Typed at once, while the pick runs: the keys wait in the window
        # system's queue and reach the program while its meter is up,
        # which loses them.
        x.run("xdotool", "type", "--delay", "5", "echo -f ~/out/leaked x")
        x.run("xdotool", "key", "Return")
    meter = x.wait_window(METER, alive=r.proc)
    shot = os.path.join(r.out, "meter.png")
    at = None
    for _ in range(50):
        if not x.find_windows(METER):
            break
        x.screenshot(meter, shot)
        at = stop_box(xsession.Picture(shot))
        if at:
            x.run("xdotool", "mousemove", "--window", str(meter), str(at[0]), str(at[1]), "click", "1")
            break
    app.wait_for("the meter gone", lambda: not x.find_windows(METER), r.proc)
    app.wait_idle(r.proc)
    boxes = x.find_windows(WARNING)
    if not boxes:
        return False
    mainwin.keep_picture(x, boxes[0], os.path.join(r.out, "stopped-box.png"))
    x.close_window(boxes[0])
    app.wait_for("the warning gone", lambda: not x.find_windows(WARNING), r.proc)
    return True


def scenario(s, x, out, failures):
    write_inbox(s.inbox)
    before = digest(s.inbox)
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
            stopped = pick(r, probe=True)
            for _ in range(3):
                if stopped:
                    break
                stopped = pick(r, probe=False)
            r.check(stopped, "Stop never ended the pick")
            r.typed("echo after the stop", "after-stop")
            r.check(not os.path.exists(r.path("leaked")), "a command typed while the meter was up ran")
            app.quit_by_closing(x, r.wid, r.proc, failures)
        finally:
            app.stop(r.proc)
    after = digest(s.inbox)
    r.check(after == before, "the in-box changed")


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    app.ORVEX = os.path.abspath(sys.argv[1])
    out = os.path.abspath(sys.argv[2])
    skipped = app.begin(out)
    if skipped is not None:
        return skipped
    failures = []
    with tempfile.TemporaryDirectory() as root:
        os.chmod(root, 0o755)
        s = app.Session(root)
        with xsession.XServer(1280, 900) as x, s.keyring:
            print(f"display {x.display}")
            try:
                scenario(s, x, out, failures)
            except RuntimeError as e:
                failures.append(str(e))
    for f in failures:
        print(f)
    if failures:
        print(f"(the program's output: {out}/orvex.log; pictures: {out})")
    print("ok" if not failures else f"{len(failures)} failure(s)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
