#!/usr/bin/env python3
"""The main window end to end: the real `orvex` started unattended and
offline on a fixture profile (tests/app/fixtures/mainwin) whose start-up
script defines a button panel, a menu with a pull-right submenu, a key of
a menu item and a toolbar with images, driven with xdotool on a private
X display (Xvfb, no window manager) and judged by what the items' command
lines leave behind: every item copies a message of the folder to a file of
its own, and Python's mailbox reads which message it copied.

What it checks, in order:
  - the summaries of the in-box show, with the current message selected;
    the buttons and the toolbar show their images (found by their colours
    in a picture of the window);
  - the toolbar entry, the button that needs no messages, the menu item,
    the pull-right submenu's item (through the keyboard) and that item's
    key each run their command line in the main frame;
  - clicking a row of the summaries selects its message in the engine: the
    button that copies the selected messages then copies that one;
  - in an empty folder the button that needs messages refuses ("Select one
    or more messages." in a warning box) and copies nothing;
  - a redefinition typed into the command line (a new image for the toolbar
    entry) shows at once, a removal (the entry, the submenu's item) too: the
    entry's image is gone and the removed item's key runs nothing;
  - "ask -i v" with choices typed into the command line shows the list
    prompt (its picture kept as list-prompt.png); the second line picked
    sets the variable;
  - pictures of the main window at 800 x 600 and 1280 x 800 are kept in the
    output directory (mainwin-800x600.png, mainwin-1280x800.png).
Closing the window runs quit.  Then the program starts again on the same
folder with a private accessibility bus: the rows its summaries list shows,
read through AT-SPI, are the first lines orvex-term's `headers` prints for
the folder with the window's summary_fmt (without at-spi2-core or busctl
that part is skipped, and says so).

Usage: mainwin_e2e_test.py ORVEX OUTPUT_DIR
Exit status 77 (skipped) when a tool is missing.
"""
import contextlib
import mailbox
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "support"))
import app_e2e_test as app  # noqa: E402
import xsession  # noqa: E402
from desktop_a11y import A11yBus  # noqa: E402

FIXTURE = os.path.join(HERE, "fixtures", "mainwin")
SCREEN = (1600, 1000)
# The accessible name of the summaries list (the name its list box gives it).
SUMMARIES = "summaries"
SUBJECTS = ["alpha", "bravo", "charlie", "delta", "echo"]
# The images of the items, each of one colour no other part of the window
# has (the selection's colour is a blue).
COLOURS = {"red": (255, 0, 0), "yellow": (255, 255, 0), "magenta": (255, 0, 255),
           "green": (0, 160, 0)}


def message(n):
    return (f"From s{n}@example.org Tue Dec 29 12:00:00 2026\n"
            f"From: Sender {n} <s{n}@example.org>\nTo: tester@example.org\n"
            f"Subject: {SUBJECTS[n - 1]}\nMessage-ID: <{n}@mainwin.example>\n"
            f"Date: Tue, 29 Dec 2026 12:0{n}:00 +0000\n\nBody of message {n}.\n\n").encode()


def copied(path):
    """The message numbers in the mbox `path` (by their Message-ID)."""
    if not os.path.exists(path):
        return []
    return [int(m["Message-ID"].strip("<>").split("@")[0]) for m in mailbox.mbox(path)]


class Picture(xsession.Picture):
    """A screenshot, and the parts of the main window found by colour."""

    def colour_box(self, rgb):
        return self.box(lambda r, g, b: (r, g, b) == rgb)

    def selection_box(self):
        """The selected row of the summaries: the lowest band of the
        selection's blue down the left of the window (the open folders'
        list above the summaries has its own selected line)."""
        def blue(p):
            r, g, b = p
            return b > 150 and b > r + 60 and b > g + 20
        x = 12
        bands, y = [], 0
        while y < self.height:
            if blue(self.pixel(x, y)):
                top = y
                while y < self.height and blue(self.pixel(x, y)):
                    y += 1
                bands.append((top, y - 1))
            y += 1
        if not bands:
            return None
        top, bottom = bands[-1]
        mid = (top + bottom) // 2
        right = x
        while right + 1 < self.width and blue(self.pixel(right + 1, mid)):
            right += 1
        return x, top, right, bottom


class Run:
    def __init__(self, s, x, out, failures):
        self.s, self.x, self.out, self.failures = s, x, out, failures
        self.proc = None
        self.wid = None
        self.shots = 0

    @contextlib.contextmanager
    def started(self, profile, title, limit=300):
        """Starts the program on `profile` (its output in orvex.log of the
        output directory) and waits for its main window, titled `title`, and
        for it to be idle; the body then drives it.  When the body gives up
        (RuntimeError), the windows on the screen then are kept as pictures
        gave-up-N.png for the run's reader; the program is stopped in any
        case."""
        with open(os.path.join(self.out, "orvex.log"), "wb") as log:
            self.proc = self.s.start(self.x, profile, log)
            try:
                self.wid = self.x.wait_window(title, alive=self.proc, limit=limit)
                app.wait_idle(self.proc)
                yield self
            except RuntimeError:
                self.failures.append(f"windows then: {self.x.titles()}")
                if self.proc.poll() is None:
                    for i, w in enumerate(self.x.find_windows(".")):
                        self.x.screenshot(w, os.path.join(self.out, f"gave-up-{i}.png"))
                raise
            finally:
                app.stop(self.proc)

    def keys_to(self, wid, *keys):
        """Presses `keys` in the window `wid`, then waits for the program."""
        self.x.run("xdotool", "windowfocus", "--sync", str(wid))
        for k in keys:
            self.x.run("xdotool", "key", k)
        app.wait_idle(self.proc)

    def type_to(self, wid, text):
        self.x.type_into(wid, text)
        app.wait_idle(self.proc)

    def keep(self, wid, what):
        """Keeps a picture of the window `wid` as the run's next step."""
        self.shots += 1
        keep_picture(self.x, wid, os.path.join(self.out, f"step-{self.shots:02d}-{what}.png"))

    def path(self, name):
        return os.path.join(self.s.home, "out", name)

    def wait_copied(self, name, count):
        app.wait_for(f"{name} holding {count} message(s)",
                     lambda: len(copied(self.path(name))) >= count, self.proc)
        app.wait_idle(self.proc)
        return copied(self.path(name))

    def picture(self, name):
        path = os.path.join(self.out, name)
        self.x.screenshot(self.wid, path)
        return Picture(path)

    def shot(self, what):
        self.shots += 1
        return self.picture(f"step-{self.shots:02d}-{what}.png")

    def click(self, box):
        cx, cy = (box[0] + box[2]) // 2, (box[1] + box[3]) // 2
        self.x.run("xdotool", "mousemove", "--window", str(self.wid), str(cx), str(cy),
                   "click", "1")

    def keys(self, *keys):
        self.x.run("xdotool", "windowfocus", "--sync", str(self.wid))
        for k in keys:
            self.x.run("xdotool", "key", k)

    def typed(self, line, marker):
        """Types a command line and then one that writes the file
        `marker`: when that file is there, the line before it has run."""
        self.focus_command_line()
        self.x.type_into(self.wid, line + "\n")
        self.x.type_into(self.wid, f"echo -f ~/out/{marker} done\n")
        path = self.path(marker)
        app.wait_for(f"the typed line before {marker}", lambda: os.path.exists(path), self.proc)
        app.wait_idle(self.proc)

    def focus_command_line(self):
        """Clicks into the command line until it shows the focus frame: a
        click that comes while the program is busy (the periodic check
        runs) is thrown away with the rest of the queued mouse input when
        the wait cursor ends, and the keys typed then would go elsewhere."""
        path = os.path.join(self.out, "before-typing.png")
        for _ in range(10):
            self.x.focus_command_line(self.wid, path)
            app.wait_idle(self.proc)
            self.x.screenshot(self.wid, path)
            pic = xsession.Picture(path)
            band = pic.lowest_white_band(pic.width // 2)
            if band is not None and band[0] >= 2:
                r, g, b = pic.pixel(pic.width // 2, band[0] - 2)
                if b > r + 60:
                    return
        raise RuntimeError(f"the command line never took the focus (see {path})")

    def fail(self, text):
        self.failures.append(text)

    def check(self, cond, text):
        if not cond:
            self.fail(text)
        return cond


def keep_picture(x, wid, path):
    """A picture of a window kept for a reader, not judged: taken again a
    few times while the window is not drawn yet."""
    for _ in range(50):
        if x.screenshot(wid, path)[2] > 1:
            return
        time.sleep(0.1)


def make_icons(home):
    d = os.path.join(home, "icons")
    os.makedirs(d)
    for name, (r, g, b) in COLOURS.items():
        subprocess.run(["convert", "-size", "20x20", f"xc:rgb({r},{g},{b})",
                        os.path.join(d, f"{name}.png")], check=True)


class Session(app.Session):
    """The run's scratch world, with the accessibility bus's variables in
    the program's environment."""

    a11y = None

    def env(self, x):
        env = super().env(x)
        if self.a11y is not None:
            env.update(self.a11y.env())
        return env


def normalised(line):
    """A summary line as compared: the list draws a tab as a move to the
    next column and headers prints it as it is, so runs of blanks (tabs
    and spaces) count as one space, and blanks at the ends not at all."""
    return " ".join(line.split())


def check_summaries_by_a11y(r):
    """The summaries list's rows as AT-SPI reads them against what
    orvex-term prints for `headers` with the summary_fmt the window uses
    (which the window writes to a file: its columns are laid out for its
    width)."""
    a11y = r.s.a11y
    app.wait_for("the accessibility bus", a11y.ready, r.proc)
    r.typed('echo -f ~/out/summary_fmt "$summary_fmt"', "fmt-written")
    with open(r.path("summary_fmt")) as f:
        fmt = f.read().rstrip("\n")
    if not r.check("'" not in fmt, f"summary_fmt {fmt!r} cannot be quoted for orvex-term"):
        return
    found = []

    def listed():
        found[:] = [rows for name, rows in a11y.find("list") if name == SUMMARIES and rows]
        return bool(found)
    app.wait_for(f"the list {SUMMARIES} on the accessibility bus", listed, r.proc)
    shown = [normalised(t) for t in found[0]]
    term = os.path.join(os.path.dirname(app.ORVEX), "orvex-term")
    env = {k: v for k, v in r.s.env(r.x).items() if k != "DISPLAY"}
    p = subprocess.run([term, "-n", "-f", r.s.inbox, "-e", f"set summary_fmt = '{fmt}'",
                        "-e", "headers"], cwd=r.s.home, env=env, capture_output=True,
                       text=True, timeout=120)
    r.check(p.returncode == 0, f"orvex-term headers failed ({p.returncode}): {p.stderr.strip()}")
    printed = [normalised(t) for t in p.stdout.splitlines() if t.strip()][:len(shown)]
    print(f"summaries by AT-SPI: {shown}")
    r.check(shown == printed and len(shown) == len(SUBJECTS),
            f"the summaries by AT-SPI {shown} are not headers' first lines {printed}")


def scenario(s, x, out, failures):
    with open(s.inbox, "wb") as f:
        for n in range(1, 6):
            f.write(message(n))
    open(os.path.join(s.home, "empty"), "w").close()
    os.makedirs(os.path.join(s.home, "out"))
    make_icons(s.home)
    shutil.copy(os.path.join(FIXTURE, "orvex.rc"), os.path.join(s.home, "orvex.rc"))
    profile = os.path.join(s.home, "users", "mainwin.ini")
    s.write_profile(profile, [("USER", "tester"), ("MAILHOST", "127.0.0.1:9"),
                              ("USE_POP", "1"), ("STARTOFFLINE", "1")])
    app.store_password(s, profile, "tester", "mainwin-pass")
    r = Run(s, x, out, failures)
    with open(os.path.join(out, "orvex.log"), "wb") as log:
        r.proc = s.start(x, profile, log)
        try:
            r.wid = x.wait_window(r"^Orvex 4\.0 \(Offline\)( - \[.*\])?$", alive=r.proc)
            x.run("xdotool", "windowsize", "--sync", str(r.wid), "1024", "768")
            try:
                drive(r)
            except RuntimeError:
                # What the window showed when the run gave up.
                r.picture("gave-up.png")
                raise
            app.quit_by_closing(x, r.wid, r.proc, failures)
        finally:
            app.stop(r.proc)
    return profile


def a11y_scenario(s, a11y, x, profile, out, failures):
    """A second start of the program on the same folder, this time with
    the accessibility bus (only this run has it, so that the driven run
    above is not slowed or changed by it): the summaries list is read
    through AT-SPI and closed again."""
    s.a11y = a11y
    r = Run(s, x, out, failures)
    with open(os.path.join(out, "orvex-a11y.log"), "wb") as log:
        r.proc = s.start(x, profile, log)
        try:
            r.wid = x.wait_window(r"^Orvex 4\.0 \(Offline\)( - \[.*\])?$", alive=r.proc)
            check_summaries_by_a11y(r)
            app.quit_by_closing(x, r.wid, r.proc, failures)
        finally:
            app.stop(r.proc)
            s.a11y = None


def drive(r):
    # The first picture is taken again while the window is still being
    # drawn or laid out (a slow build, under the sanitizers, paints late;
    # the panes move once the folder list fills): until the three images
    # and the selected row show in the same places in two pictures running,
    # for at most 10 s.
    before = None
    for _ in range(100):
        pic = r.shot("start")
        r.shots -= 1
        boxes = {name: pic.colour_box(rgb) for name, rgb in COLOURS.items()}
        found = (boxes["red"], boxes["yellow"], boxes["magenta"], pic.selection_box())
        if all(found) and found == before:
            break
        before = found
        time.sleep(0.2)
    r.shots += 1
    app.wait_idle(r.proc)
    for name, what in (("red", "the Stamp button"), ("yellow", "the Keep button"),
                       ("magenta", "the toolbar's Tool entry")):
        r.check(boxes[name] is not None, f"{what}'s image ({name}) is not in the window")
    r.check(boxes["green"] is None, "the green image shows before it was given")
    first = pic.selection_box()
    r.check(first is not None, "no selected row of the summaries shows")

    # Each item runs its line in the main frame.
    if boxes["magenta"]:
        r.click(boxes["magenta"])
        r.check(r.wait_copied("tool", 1) == [4], f"the toolbar copied {copied(r.path('tool'))}")
    if boxes["red"]:
        r.click(boxes["red"])
        r.check(r.wait_copied("stamp", 1) == [1], f"Stamp copied {copied(r.path('stamp'))}")
    r.keys("alt+f", "c")
    r.check(r.wait_copied("menu", 1) == [2], f"File > Copy copied {copied(r.path('menu'))}")
    r.keys("alt+f", "m", "d")
    r.check(r.wait_copied("deep", 1) == [3], f"File > More > Deep copied {copied(r.path('deep'))}")
    r.keys("ctrl+t")
    r.check(r.wait_copied("deep", 2) == [3, 3], f"ctrl+t (Deep) copied {copied(r.path('deep'))}")

    # A click on the fourth row selects message 4 in the engine.
    if first and boxes["yellow"]:
        row = first[3] - first[1] + 1
        y = first[1] + 3 * row + row // 2
        r.click((first[0] + 20, y, first[0] + 20, y))
        app.wait_for("the fourth row drawn selected",
                     lambda: (r.picture("row-4-selected.png").selection_box() or (0, 0))[1] == first[1] + 3 * row,
                     r.proc)
        app.wait_idle(r.proc)
        r.click(boxes["yellow"])
        r.check(r.wait_copied("keep", 1) == [4], f"Keep after a click on row 4 copied {copied(r.path('keep'))}")

    # A question of the engine is a prompt window: the list of ask, its
    # second line picked from the keyboard (the list has the focus, the
    # first line is the default), sets the variable.
    r.focus_command_line()
    r.x.type_into(r.wid, 'ask -i v "Pick" a b c\n')
    prompt = r.x.wait_window(r"^Input$", alive=r.proc)
    keep_picture(r.x, prompt, os.path.join(r.out, "list-prompt.png"))
    r.x.run("xdotool", "windowfocus", "--sync", str(prompt))
    r.x.run("xdotool", "key", "Down", "Return")
    app.wait_for("the list prompt gone", lambda: not r.x.find_windows(r"^Input$"), r.proc)
    r.typed("echo -f ~/out/picked $v", "after-ask")
    with open(r.path("picked")) as f:
        picked = f.read().strip()
    r.check(picked == "b", f"ask set v to {picked!r}, the line picked was b")

    # In an empty folder nothing is selected: the button that needs
    # messages refuses.
    r.typed("folder -a ~/empty", "in-empty")
    if boxes["yellow"]:
        r.click(boxes["yellow"])
        box = r.x.wait_window(r"^Orvex 4\.0 - Warning$", alive=r.proc)
        keep_picture(r.x, box, os.path.join(r.out, "refusal-box.png"))
        r.x.close_window(box)
        r.typed("folder #0", "back-in-inbox")
        r.check(copied(r.path("keep")) == [4], f"the refused Keep copied {copied(r.path('keep'))}")

    # A redefinition and removals typed in the command line show at once.
    r.typed("Button -b MainChildToolbar -icon ~/icons/green.png Tool copy 4 ~/out/tool", "redefined")
    pic = r.shot("redefined")
    r.check(pic.colour_box(COLOURS["green"]) is not None, "the toolbar entry's new image does not show")
    r.check(pic.colour_box(COLOURS["magenta"]) is None, "the toolbar entry's old image still shows")
    r.typed("unbutton -b MainChildToolbar Tool", "tool-removed")
    pic = r.shot("tool-removed")
    r.check(pic.colour_box(COLOURS["green"]) is None, "the removed toolbar entry still shows")
    r.typed("unmenu -b OrvexMore Deep", "deep-removed")
    r.keys("ctrl+t")
    r.typed("echo after the removed key", "after-key")
    r.check(copied(r.path("deep")) == [3, 3], f"the removed item's key still ran: {copied(r.path('deep'))}")

    for w, h in ((800, 600), (1280, 800)):
        r.x.run("xdotool", "windowsize", "--sync", str(r.wid), str(w), str(h))
        # Drawn at its new size: no corner is left black.
        app.wait_for(f"the window drawn at {w}x{h}",
                     lambda: r.picture("resized.png").pixel(w - 4, h - 4) != (0, 0, 0), r.proc)
        r.typed("echo resized", f"resized-{w}")
        gx, gy, gw, gh = r.x.geometry(r.wid)
        r.check((gw, gh) == (w, h), f"the main window is {gw}x{gh}, asked for {w}x{h}")
        app.check_screenshot(r.x, r.wid, r.out, f"mainwin-{w}x{h}.png", r.failures)


def main():
    out, skipped = app.arguments(__doc__)
    if skipped is not None:
        return skipped
    failures = []
    with tempfile.TemporaryDirectory() as root:
        os.chmod(root, 0o755)
        s = Session(root)
        no_a11y = A11yBus.missing_tools()
        if no_a11y:
            print(f"the AT-SPI check is skipped: not installed: {', '.join(no_a11y)}")
        with xsession.XServer(*SCREEN) as x, s.keyring, contextlib.ExitStack() as stack:
            print(f"display {x.display}")
            try:
                profile = scenario(s, x, out, failures)
                if not no_a11y:
                    a11y = stack.enter_context(A11yBus(os.path.join(root, "a11y"), s.keyring.env()))
                    a11y_scenario(s, a11y, x, profile, out, failures)
            except RuntimeError as e:
                failures.append(str(e))
    return app.report(failures, out)


if __name__ == "__main__":
    sys.exit(main())
