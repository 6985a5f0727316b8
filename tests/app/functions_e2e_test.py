#!/usr/bin/env python3
"""The Functions and Toolbox frames end to end: the real `orvex` started
unattended and offline, on a private X display (Xvfb, no window manager),
each frame opened with "dialog NAME" typed into the command line and used
with the keyboard and the mouse (xdotool).

What it checks, in order:
  - in the Functions frame, a function "greet" is defined, a function
    "-dash" whose body holds quotes, ";" and a leading "-" word is defined,
    "greet" is replaced and the start-up script's "old" is removed, all
    with the frame's fields and buttons (their Alt keys);
  - typed into the command line afterwards, both functions run as they were
    last installed (the files they write hold what their bodies say), and
    what "saveopts" writes defines them so, without "old";
  - the toolbox shows the four buttons of "ToolboxItems" from the start-up
    script as two lines of two; a click on the last one runs its script;
    a button added by a typed "button" command while the toolbox is open
    makes it three wide (lines of three and two) and the new button runs
    where it now stands; two removed by "unbutton" leave one line of three
    (half the height), whose first button runs.
Pictures of the frames are kept in the output directory.

Usage: functions_e2e_test.py ORVEX OUTPUT_DIR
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
FUNCTIONS = r"^Functions$"
TOOLBOX = r"^Toolbox$"

RC = [
    "set hold",
    "function old() {",
    "    echo -f ~/out/old-ran old",
    "}",
] + [f"button -b ToolboxItems T{i} 'echo -f ~/out/tool-{i} pressed'" for i in range(1, 5)]

GREET_FIRST = "echo -f ~/out/greet-1 'a b; c'"
GREET = "echo -f ~/out/greet-2 replaced"
DASH = "echo -f ~/out/dash-ran \"it's; -n $(x)\""


def read(path):
    with open(path) as f:
        return f.read()


def keys(x, wid, *names):
    x.run("xdotool", "windowfocus", "--sync", str(wid))
    for k in names:
        x.run("xdotool", "key", k)


def open_frame(r, name, title):
    r.focus_command_line()
    r.x.type_into(r.wid, f"dialog {name}\n")
    wid = r.x.wait_window(title, alive=r.proc)
    app.wait_idle(r.proc)
    return wid


def type_word(x, wid, text):
    """Types `text`; xdotool would take a leading "-" for an option of its
    own, so that one goes as a key."""
    if text.startswith("-"):
        keys(x, wid, "minus")
        text = text[1:]
    x.type_into(wid, text)


def install(r, d, name, body):
    """Types the name (Alt+N selects what the field held) and the text
    (Alt+T the same), and presses Install."""
    keys(r.x, d, "alt+n")
    type_word(r.x, d, name)
    keys(r.x, d, "alt+t")
    r.x.type_into(d, body)
    keys(r.x, d, "alt+i")
    app.wait_idle(r.proc)


def click_at(r, wid, fx, fy):
    """A click at a fraction of the window's width and height."""
    _, _, w, h = r.x.geometry(wid)
    r.x.run("xdotool", "mousemove", "--window", str(wid), str(int(w * fx)), str(int(h * fy)), "click", "1")


def wait_file(r, name):
    path = r.path(name)
    app.wait_for(f"~/out/{name}", lambda: os.path.exists(path), r.proc)
    app.wait_idle(r.proc)
    return read(path)


def functions_part(r):
    x, out = r.x, r.out
    d = open_frame(r, "Functions", FUNCTIONS)
    # The name field has the focus when the frame comes up; Return goes on
    # to the text.
    x.type_into(d, "greet\n")
    x.type_into(d, GREET_FIRST)
    keys(x, d, "alt+i")
    app.wait_idle(r.proc)
    install(r, d, "-dash", DASH)
    install(r, d, "greet", GREET)
    keys(x, d, "alt+n")
    x.type_into(d, "old")
    keys(x, d, "alt+d")
    app.wait_idle(r.proc)
    mainwin.keep_picture(x, d, os.path.join(out, "functions.png"))
    keys(x, d, "alt+c")
    app.wait_for("the Functions frame closed", lambda: not x.find_windows(FUNCTIONS), r.proc)
    app.wait_idle(r.proc)

    r.typed("greet", "after-greet")
    r.typed("'-dash'", "after-dash")
    r.check(not os.path.exists(r.path("greet-1")), "the first body of greet ran after it was replaced")
    got = read(r.path("greet-2")) if os.path.exists(r.path("greet-2")) else None
    r.check(got == "replaced\n", f"greet wrote {got!r}")
    got = read(r.path("dash-ran")) if os.path.exists(r.path("dash-ran")) else None
    print(f"-dash wrote {got!r}")
    r.check(got is not None and got.startswith("it's; -n "), f"-dash wrote {got!r}")

    r.typed("saveopts -f ~/out/saved.rc", "saved")
    saved = read(r.path("saved.rc"))
    defined = re.findall(r"^function (\S+)\(\) \{\n((?:    .*\n)*)\}$", saved, re.M)
    print(f"saveopts wrote the functions {[n for n, _ in defined]}")
    bodies = {n: [line[4:] for line in b.splitlines()] for n, b in defined}
    r.check(bodies.get("greet") == [GREET], f"saveopts wrote greet as {bodies.get('greet')!r}")
    r.check(bodies.get("-dash") == [DASH], f"saveopts wrote -dash as {bodies.get('-dash')!r}")
    r.check("old" not in bodies, "saveopts still defines old")


def toolbox_part(r):
    x, out = r.x, r.out
    t = open_frame(r, "Toolbox", TOOLBOX)
    mainwin.keep_picture(x, t, os.path.join(out, "toolbox-4.png"))
    _, _, w4, h4 = x.geometry(t)
    # Two lines of two: the last button is at the bottom right.
    click_at(r, t, 0.75, 0.75)
    r.check(wait_file(r, "tool-4") == "pressed\n", "T4 wrote something else")

    r.typed("button -b ToolboxItems T5 'echo -f ~/out/tool-5 pressed'", "added")
    app.wait_for("the toolbox three buttons wide", lambda: x.geometry(t)[2] > w4 * 1.3, r.proc)
    mainwin.keep_picture(x, t, os.path.join(out, "toolbox-5.png"))
    _, _, w5, h5 = x.geometry(t)
    print(f"toolbox: 4 buttons {w4}x{h4}, 5 buttons {w5}x{h5}")
    r.check(abs(h5 - h4) <= 2, f"five buttons are not two lines: {h4} then {h5} high")
    # Lines of three and two: T5 is the second of the second line.
    click_at(r, t, 0.5, 0.75)
    r.check(wait_file(r, "tool-5") == "pressed\n", "T5 wrote something else")

    r.typed("unbutton -b ToolboxItems T1", "removed-1")
    r.typed("unbutton -b ToolboxItems T2", "removed-2")
    app.wait_for("the toolbox one line high", lambda: x.geometry(t)[3] < h5 * 0.75, r.proc)
    mainwin.keep_picture(x, t, os.path.join(out, "toolbox-3.png"))
    _, _, w3, h3 = x.geometry(t)
    print(f"toolbox: 3 buttons {w3}x{h3}")
    r.check(abs(w3 - w5) <= 2, f"three buttons are not one line of three: {w5} then {w3} wide")
    click_at(r, t, 1 / 6, 0.5)
    r.check(wait_file(r, "tool-3") == "pressed\n", "T3 wrote something else")
    r.check(not os.path.exists(r.path("tool-1")) and not os.path.exists(r.path("tool-2")),
            "a removed button's script ran")


def scenario(s, x, out, failures):
    with open(s.inbox, "wb") as f:
        f.write(app.mbox_message(1))
    os.makedirs(os.path.join(s.home, "out"))
    s.write_rc(RC)
    profile = os.path.join(s.home, "users", "functions.ini")
    s.write_profile(profile, [("USER", "tester"), ("MAILHOST", "127.0.0.1:9"),
                              ("USE_POP", "1"), ("STARTOFFLINE", "1")])
    app.store_password(s, profile, "tester", "functions-pass")
    r = mainwin.Run(s, x, out, failures)
    with r.started(profile, MAIN):
        functions_part(r)
        toolbox_part(r)
        app.quit_by_closing(x, r.wid, r.proc, failures)


def main():
    out, skipped = app.arguments(__doc__)
    if skipped is not None:
        return skipped
    return app.run_scenario(scenario, out)


if __name__ == "__main__":
    sys.exit(main())
