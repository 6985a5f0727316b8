#!/usr/bin/env python3
"""The Variables frame end to end: the real `orvex` started unattended and
offline on a private X display (Xvfb, no window manager) with a private
accessibility bus, the frame opened with "dialog variables" typed into the
main window's command line, and its controls used with the mouse and the
keyboard (xdotool), found through AT-SPI by their labels.  Each variable is
reached with the frame's description search, which is how the test knows
the search finds.

What it checks, in order, each through what "saveopts" (the engine's
listing of the set variables) writes afterwards:
  - a toggle (alternates) is set with its On check box; unset by a command
    typed into the main window while the frame shows it, the frame follows:
    the next click sets it again;
  - a text (indent_str) typed with spaces, quotes, ";", "|" and "$(...)" is
    the value as typed (read back by orvex-term from what saveopts wrote),
    and no command in it ran; turned off and on again it comes back;
  - a number (record_max) dragged to the right end of its slider is the
    slider's maximum;
  - choice words (record_control): two check buttons add their words; set
    by a command to another word, the frame follows and the next button
    adds its word to that one;
  - one word of a list (display_headers): a radio button sets it, another
    replaces it;
  - the toggle turned off unsets the variable.
Pictures of the frame with each kind's controls are kept in the output
directory.

Usage: variables_e2e_test.py ORVEX OUTPUT_DIR
Exit status 77 (skipped) when a tool is missing.
"""
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "support"))
import app_e2e_test as app  # noqa: E402
import mainwin_e2e_test as mainwin  # noqa: E402
import setup_e2e_test as setup  # noqa: E402
import xsession  # noqa: E402
from desktop_a11y import A11yBus  # noqa: E402

MAIN = r"^Orvex 4\.0 \(Offline\)( - \[.*\])?$"
SCREEN = (1400, 900)
# Where the frame goes, clear of the main window's command line.
FRAME_AT = (560, 0)
TEXT = "it's \"two\" words; echo -f ~/out/pwned $(echo x) | y"


class Session(app.Session):
    def __init__(self, root):
        super().__init__(root)
        self.a11y = None

    def env(self, x):
        env = super().env(x)
        if self.a11y is not None:
            env.update(self.a11y.env())
        return env


def saved(r, n):
    """The set variables as saveopts writes them, by name: the text after
    "=" (None for a variable set with no value)."""
    r.typed(f"saveopts ~/out/opts-{n}", f"saved-{n}")
    found = {}
    with open(r.path(f"opts-{n}")) as f:
        for line in f:
            m = re.match(r"^set (\w+)(?:=(.*))?$", line.rstrip("\n"))
            if m:
                found[m.group(1)] = m.group(2)
    return found


def value_read_back(r, n, name):
    """The value of `name` after orvex-term reads what saveopts wrote."""
    term = os.path.join(os.path.dirname(app.ORVEX), "orvex-term")
    out = r.path(f"value-{n}")
    subprocess.run([term, "-n", "-e", f"source {r.path(f'opts-{n}')}; echo -f {out} \"${name}\""],
                   env={"HOME": r.s.home, "PATH": os.environ.get("PATH", "/usr/bin:/bin"), "TMPDIR": r.s.tmp},
                   cwd=r.s.home, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, check=False, timeout=60)
    with open(out) as f:
        return f.read().rstrip("\n")


class Frame(setup.Dialog):
    def controls(self):
        # The list's two hundred rows are not walked: only the controls
        # around it are looked for, and a walk of every row takes seconds.
        return self.r.s.a11y.shown(setup.ROLES, window=self.title, prune=("list",))

    def keys(self, *keys):
        # The main window's command line had the keyboard last.
        self.focus()
        super().keys(*keys)

    def type_beside(self, label, text, nth=0):
        # Activated by a click, the frame gives the keyboard to its list:
        # it is activated first, so that the click leaves the field with it.
        self.focus()
        app.wait_idle(self.r.proc)
        super().type_beside(label, text, nth)

    def find(self, phrase):
        """The description search: the phrase typed into Search For:, Return."""
        self.type_beside("Search For:", phrase)
        self.keys("Return")

    def toggle(self, label):
        self.press("check box", label)

    def drag_slider_right(self, label):
        """The slider beside its label, its thumb (at the left end: the
        variable has no number yet) dragged to the right end of the
        window's client area."""
        lx, ly, lw, lh = self.named("label", label)
        wx, wy, ww, wh = self.r.x.geometry(self.wid)
        y = ly + lh // 2
        self.r.x.run("xdotool", "mousemove", str(lx + lw + 12), str(y), "mousedown", "1")
        self.r.x.run("xdotool", "mousemove", str(lx + lw + 60), str(y))
        self.r.x.run("xdotool", "mousemove", str(wx + ww - 2), str(y), "mouseup", "1")
        app.wait_idle(self.r.proc)


def command(r, line, n):
    r.typed(line, f"command-{n}")


def scenario(s, x, out, failures):
    with open(s.inbox, "w") as f:
        f.write("From ann@example.com Mon Jan  1 09:00:00 2024\nFrom: ann@example.com\n"
                "Subject: hello\nMessage-ID: <1@vars.example>\n\nbody\n\n")
    os.makedirs(os.path.join(s.home, "out"))
    s.write_rc(["set hold"])
    profile = os.path.join(s.home, "users", "vars.ini")
    s.write_profile(profile, [("USER", "tester"), ("MAILHOST", "127.0.0.1:9"),
                              ("USE_POP", "1"), ("STARTOFFLINE", "1")])
    app.store_password(s, profile, "tester", "vars-pass")
    r = mainwin.Run(s, x, out, failures)
    with r.started(profile, MAIN):
        app.wait_for("the accessibility bus", s.a11y.ready, r.proc)
        r.focus_command_line()
        x.type_into(r.wid, "dialog variables\n")
        d = Frame(r, "Variables")
        x.run("xdotool", "windowmove", "--sync", str(d.wid), str(FRAME_AT[0]), str(FRAME_AT[1]))
        app.wait_idle(r.proc)
        d.keep("opened")

        # A toggle and a text.  The text has spaces, quotes, ";", "|"
        # and "$(...)": it is the value as typed, and runs nothing.
        d.find("other machines")
        d.toggle("On")
        d.keep("toggle")
        d.find("each line of a message included")
        d.toggle("Set")
        d.type_beside("Indent string", TEXT)
        d.keys("Return")
        d.keep("text")
        got = saved(r, 1)
        r.check("alternates" in got and got["alternates"] is None, f"On did not set alternates: {got.get('alternates')!r}")
        text = value_read_back(r, 1, "indent_str")
        print(f"indent_str: {text!r}")
        r.check(text == TEXT, f"indent_str is {text!r}, typed {TEXT!r}")
        r.check(not os.path.exists(r.path("pwned")), "a command inside the typed value ran")

        # Unset by a command while the frame shows it, the toggle
        # follows: the next click sets it again.  The text turned off.
        d.find("other machines")
        command(r, "unset alternates", 1)
        d.toggle("On")
        d.find("each line of a message included")
        d.toggle("Set")
        got = saved(r, 2)
        r.check("alternates" in got, "after the command's unset, On did not set alternates again")
        r.check("indent_str" not in got, "Set turned off did not unset indent_str")

        # The text on again comes back; a number on its slider; two
        # choice words.
        d.toggle("Set")
        d.find("not recorded")
        d.toggle("Set")
        d.drag_slider_right("Largest recorded message")
        d.keep("number")
        d.find("left out of the record folder")
        d.toggle("Set")
        d.toggle("priority")
        d.toggle("resend")
        d.keep("choices")
        got = saved(r, 3)
        text = value_read_back(r, 3, "indent_str")
        r.check(text == TEXT, f"turned on again, indent_str is {text!r}")
        r.check(got.get("record_max") == "100", f"the slider's right end gave record_max={got.get('record_max')!r}")
        r.check(got.get("record_control") == "priority,resend",
                f"two choices gave record_control={got.get('record_control')!r}")

        # Set to another word by a command, the choices follow; one
        # word of a list by its radio button.
        command(r, "set record_control=attachments", 2)
        d.toggle("resend")
        d.find("which headers are shown")
        d.toggle("Set")
        d.press("radio button", "retained")
        d.keep("one-choice")
        got = saved(r, 4)
        r.check(got.get("record_control") == "attachments,resend",
                f"after the command, resend gave record_control={got.get('record_control')!r}")
        r.check(got.get("display_headers") == "retained", f"display_headers={got.get('display_headers')!r}")

        # Another radio button replaces the word; the toggle off unsets.
        d.press("radio button", "none")
        d.find("other machines")
        d.toggle("On")
        got = saved(r, 5)
        r.check(got.get("display_headers") == "none", f"display_headers={got.get('display_headers')!r}")
        r.check("alternates" not in got, "On turned off did not unset alternates")

        d.press("push button", "&Close")
        app.wait_for("the frame closed", d.gone, r.proc)
        app.quit_by_closing(x, r.wid, r.proc, failures)


def main():
    out, skipped = app.arguments(__doc__)
    if skipped is not None:
        return skipped
    gone = A11yBus.missing_tools()
    if gone:
        print(f"skipped: not installed: {', '.join(gone)}")
        return 77
    failures = []
    with tempfile.TemporaryDirectory() as root:
        os.chmod(root, 0o755)
        s = Session(root)
        with xsession.XServer(*SCREEN) as x, s.keyring, \
                A11yBus(os.path.join(root, "a11y"), s.keyring.env()) as a11y:
            s.a11y = a11y
            print(f"display {x.display}")
            try:
                scenario(s, x, out, failures)
            except RuntimeError as e:
                failures.append(str(e))
    return app.report(failures, out)


if __name__ == "__main__":
    sys.exit(main())
