#!/usr/bin/env python3
"""The setup dialog end to end: the real `orvex` on a private X display,
reached from the login dialog's Setup button, every page driven as a user
drives it (the controls found through the accessibility bus by their
labels, clicked and typed into with xdotool), and judged by the profile it
leaves behind, read with crudini.

Scenarios (one program each, on one display):
  change   A user whose profile sets every key of every page.  Each page's
           settings are changed through the dialog (the font chooser is
           opened and cancelled); OK.  The home directory moved, so the
           profile is the new home's, made from the old one: crudini finds
           exactly the keys the pages changed changed, with the values
           typed, every other line as it was, the password in the keyring
           and not in the file, and the new directories made.
  new      A user nobody knows: the login dialog's Setup asks about the
           profile, New; the dialog shows the defaults; the PC host name
           (which has none) is typed; OK.  The user's directories are made
           below the users directory and a profile file of mode 0600 holds
           the user's name, named in the user's orvex.ini.

Usage: setup_e2e_test.py ORVEX OUTPUT_DIR
Exit status 77 (skipped) when a tool is missing, or when the program was
built without the login dialog or the setup dialog's frame (there is then
no way to the setup pages).
"""
import os
import re
import shutil
import stat
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "support"))
import app_e2e_test as app  # noqa: E402
import xsession  # noqa: E402
from desktop_a11y import A11yBus  # noqa: E402

FIXTURE = os.path.join(HERE, "fixtures", "setup")
SCREEN = (1280, 900)
FIRST_FONT = "Main Window - Column Titles"
ROLES = ("label", "text", "push button", "check box", "radio button", "combo box", "list item")


class Skip(Exception):
    pass


def crudini_lines(path):
    """Every (section, key) of a profile with its value, as crudini reads it."""
    p = subprocess.run(["crudini", "--get", "--format=lines", path], capture_output=True, text=True)
    if p.returncode != 0:
        raise RuntimeError(f"crudini cannot read {path}: {p.stderr.strip()}")
    found = {}
    for line in p.stdout.splitlines():
        m = re.fullmatch(r"\[ (.*?) \] (.*?) = (.*)", line) or re.fullmatch(r"\[ (.*?) \] (.*)", line)
        if m:
            found[(m.group(1), m.group(2))] = m.group(3) if m.lastindex == 3 else ""
    return found


def keyring_lookup(s, attributes):
    """The secret the test's keyring holds under the attributes, or None."""
    argv = ["secret-tool", "lookup"]
    for k, v in attributes.items():
        argv += [k, v]
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": s.home}
    env.update(s.keyring.env())
    p = subprocess.run(argv, env=env, capture_output=True, text=True, timeout=60)
    return p.stdout if p.returncode == 0 else None


def words(value):
    return sorted(w for w in re.split(r"[ ,]+", value or "") if w)


class Session(app.Session):
    """The run's scratch world: the accessibility bus, the user's name, the
    installation root with its modem list, and the shared profile."""

    def __init__(self, root, user):
        super().__init__(root)
        self.user = user
        self.a11y = None
        self.ovroot = os.path.join(root, "ovroot")
        os.makedirs(self.ovroot, mode=0o700)
        shutil.copy(os.path.join(FIXTURE, "modem.lst"), self.ovroot)
        shutil.copy(os.path.join(FIXTURE, "orvex.ini"), os.path.join(self.win, "orvex.ini"))
        # The session opens the system mailbox: an empty one.
        open(self.inbox, "wb").close()
        self.config = os.path.join(self.home, ".config", "orvex")
        os.makedirs(self.config, mode=0o700)

    def env(self, x):
        env = super().env(x)
        env.update({"USER": self.user, "LOGNAME": self.user, "OVROOT": self.ovroot})
        if self.a11y is not None:
            env.update(self.a11y.env())
        return env

    def own_ini(self):
        return os.path.join(self.config, "orvex.ini")

    def start_plain(self, x, log):
        return subprocess.Popen([app.ORVEX], env=self.env(x), cwd=self.home, stdin=subprocess.DEVNULL,
                                stdout=log, stderr=subprocess.STDOUT, preexec_fn=xsession.die_with_parent)


class Dialog:
    """A dialog of the program, its controls read from the accessibility
    bus."""

    def __init__(self, r, title, pattern=None):
        self.r = r
        self.wid = r.x.wait_window(pattern or "^" + re.escape(title) + "$", alive=r.proc)
        self.title = r.x.title(self.wid)
        app.wait_idle(r.proc)

    def controls(self):
        return self.r.s.a11y.shown(ROLES, window=self.title)

    def named(self, role, name):
        # A radio button may be told as a check box.
        roles = ("radio button", "check box") if role == "radio button" else (role,)
        want = name.replace("&", "")
        for c_role, c_name, box in self.controls():
            if c_role in roles and (c_name or "").replace("&", "") == want:
                return box
        raise RuntimeError(f"{self.title}: no {role} {name!r} shown "
                           f"(shown: {[(c[0], c[1]) for c in self.controls()]})")

    def beside(self, label, nth=0, roles=("text", "combo box")):
        """The field to the right of the label or radio button (the `nth`
        of that text, top to bottom, left to right), on its line, else the
        one right below it."""
        shown = self.controls()
        labels = sorted((box for role, name, box in shown
                         if role in ("label", "radio button", "check box") and (name or "").replace("&", "") == label),
                        key=lambda b: (b[1], b[0]))
        if len(labels) <= nth:
            raise RuntimeError(f"{self.title}: no label {label!r} (#{nth})")
        lx, ly, lw, lh = labels[nth]
        mid = ly + lh // 2
        fields = [box for role, name, box in shown
                  if role in roles and box[0] >= lx + lw // 2 and box[1] <= mid <= box[1] + box[3]]
        if not fields:
            fields = [box for role, name, box in shown
                      if role in roles and box[1] >= ly + lh // 2 and box[1] <= ly + 3 * lh
                      and box[0] <= lx + lw // 2 and box[0] + box[2] >= lx]
        if not fields:
            raise RuntimeError(f"{self.title}: no field beside {label!r}")
        return min(fields, key=lambda b: b[0])

    def click(self, box):
        x, y, w, h = box
        self.r.x.run("xdotool", "mousemove", str(x + w // 2), str(y + h // 2), "click", "1")
        app.wait_idle(self.r.proc)

    def focus(self):
        """The window gets the keyboard (there is no window manager to
        give it)."""
        self.r.x.run("xdotool", "windowfocus", "--sync", str(self.wid))

    def keys(self, *keys):
        for k in keys:
            self.r.x.run("xdotool", "key", k)
        app.wait_idle(self.r.proc)

    def type_beside(self, label, text, nth=0):
        self.click(self.beside(label, nth, roles=("text",)))
        self.keys("ctrl+a", "BackSpace")
        self.r.x.run("xdotool", "type", "--delay", "20", text)
        app.wait_idle(self.r.proc)

    def next_in_list(self, label, nth=0):
        """The line after the chosen one in the drop-down list beside the
        label: the list opened by a click, Down, Return."""
        self.click(self.beside(label, nth, roles=("combo box",)))
        self.keys("Down", "Return")

    def press(self, role, name):
        self.click(self.named(role, name))

    def page(self, name):
        self.press("list item", name)

    def keep(self, what):
        self.r.shots += 1
        self.r.x.screenshot(self.wid, os.path.join(self.r.out, f"step-{self.r.shots:02d}-{what}.png"))

    def gone(self):
        return self.wid not in self.r.x.find_windows(".")


class Run:
    def __init__(self, s, x, out, failures):
        self.s, self.x, self.out, self.failures = s, x, out, failures
        self.proc = None
        self.shots = 0

    def check(self, cond, text):
        if not cond:
            self.failures.append(text)
        return cond


def login_to_setup(r, password):
    """The login dialog up (else the build has none: skipped), the
    password typed, Setup pressed."""
    wid = r.x.wait_window(r"^(Orvex Login|Orvex 4\.0.*)$", alive=r.proc)
    if r.x.title(wid) != "Orvex Login":
        raise Skip("this build starts without the login dialog: the setup dialog cannot be reached")
    app.wait_idle(r.proc)
    login = Dialog(r, "Orvex Login")
    app.wait_for("the accessibility bus", r.s.a11y.ready, r.proc)
    login.keep("login")
    login.focus()
    if password:
        r.x.run("xdotool", "type", "--delay", "20", password)
    login.keys("alt+s")
    return login


def change_every_page(r, d, root):
    """Every page's settings changed; what each key must then hold."""
    new = os.path.join(root, "newhome")
    want = {}
    d.page("Connection")
    d.press("radio button", "Serial - Asynchronous dialup UNIX shell account")
    want[("Environment", "CONNECTMODE")] = "serial"
    d.keep("connection")

    d.page("Directories")
    for label, path, key in (("Home:", new, "HOME"), ("Folder:", new + "/Mail", "FOLDER"),
                             ("Detach:", new + "/Mail/att", "DETACH_DIR"), ("Temporary:", new + "/tmp", "TMPDIR")):
        d.type_beside(label, path)
        want[("Environment", key)] = path
    d.keep("directories")

    d.page("Incoming Mail")
    d.type_beside("Mail host:", "POP2.Example.org")
    d.type_beside("Port:", "1110")
    d.type_beside("Inbox file name:", "newbox")
    for box in ("Leave mail on POP host", "Download new mail when connecting",
                "Use synchronization for new mail checks"):
        d.press("check box", box)
    want[("Environment", "MAILHOST")] = "pop2.example.org:1110"
    want[("Environment", "MAIL")] = new + "/Mail/newbox"
    want[("Environment", "POP_OPTIONS")] = ["init_check", "nolock", "use_sync"]
    d.keep("incoming")

    d.page("Outgoing Mail")
    d.type_beside("SMTP host:", "smtp2.example.org")
    d.type_beside("Port:", "2525", nth=0)
    d.type_beside("Address Book host:", "book2.example.org")
    d.type_beside("Port:", "3389", nth=1)
    d.type_beside("PC host name:", "pc2.example.org")
    d.type_beside("Outbox file name:", "out.que")
    boxes = [box for role, name, box in d.controls() if role == "combo box"]
    r.check(len(boxes) == 1, f"the Outgoing Mail page shows {len(boxes)} drop-down lists")
    if boxes:
        d.click(boxes[0])
        d.keys("Down", "Return")
    want.update({("Environment", "SMTPHOST"): "smtp2.example.org:2525",
                 ("Environment", "ADDRESS_BOOK"): "book2.example.org:3389",
                 ("Environment", "OVHOST"): "pc2.example.org",
                 ("Environment", "MAIL_QUEUE"): new + "/Mail/out.que",
                 ("Environment", "TZ"): "PST+08:00"})
    d.keep("outgoing")

    d.page("User Info")
    d.press("radio button", "Set by O-POP host")
    d.type_beside("Set here:", "Rita Q. Reader")
    d.press("check box", "Remember password")
    want[("Environment", "REALNAME")] = "Rita Q. Reader"
    want[("Environment", "PASSWD")] = None   # present; what it says is the settings' mark
    d.keep("userinfo")

    d.page("O-POP Services")
    d.type_beside("O-POP host:", "sync2.example.org")
    d.type_beside("Port:", "3001")
    d.press("check box", "Download configuration files (network only)")
    d.press("check box", "Enable remote preferences")
    want[("Environment", "OYNCHOST")] = "sync2.example.org:3001"
    want[("Environment", "OYNC_OPTIONS")] = ["prefs", "realname"]
    d.keep("opop")

    d.page("Fonts")
    d.press("list item", FIRST_FONT)
    d.press("push button", "Choose ...")
    chooser = r.x.wait_window(r".*[Ff]ont.*", alive=r.proc)
    app.wait_idle(r.proc)
    r.x.screenshot(chooser, os.path.join(r.out, "font-chooser.png"))
    r.x.run("xdotool", "windowfocus", "--sync", str(chooser))
    d.keys("Escape")
    d.focus()
    app.wait_for("the font chooser closed", lambda: chooser not in r.x.find_windows("."), r.proc)
    d.keep("fonts")

    d.page("Modem Settings")
    for label, key, value in (("Modem:", "ModemBrand", "1"), ("Terminal Emulation:", "TerminalEmulation", "VT100"),
                              ("Port:", "Port", "COM3"), ("Speed (Baud):", "Baud", "14400"),
                              ("Parity:", "Parity", "Even"), ("Data (Bits):", "DataBits", "7"),
                              ("Stop (Bits):", "StopBits", "1.5"), ("Handshaking:", "Handshaking", "Both")):
        d.next_in_list(label)
        want[("Modem Settings", key)] = value
    for label, nth, key, value in (("Phone No:", 0, "PhoneNumber", "5550199"),
                                   ("Timeout (secs):", 0, "TimeoutSeconds", "45"),
                                   ("Redial tries:", 0, "DialRetries", "3"),
                                   ("Redial delay:", 0, "RedialDelaySeconds", "7"),
                                   ("Timeout (secs):", 1, "IOTimeoutSeconds", "20")):
        d.type_beside(label, value, nth)
        want[("Modem Settings", key)] = value
    d.keep("modem")

    d.page("Login Script")
    d.type_beside("Host prompt:", "$")
    d.type_beside("Script timeout (secs):", "15")
    d.press("check box", "Log login")
    want.update({("Script Settings", "HostPrompt"): "$", ("Script Settings", "TimeoutSeconds"): "15",
                 ("Script Settings", "LogScriptExchange"): "On"})
    d.keep("script")
    return want


def change(s, x, out, failures):
    """Scenario change."""
    root = s.root
    profile = os.path.join(s.home, "users", "reader", "reader.ini")
    os.makedirs(os.path.dirname(profile), mode=0o700)
    with open(os.path.join(FIXTURE, "reader.ini"), encoding="utf-8") as f:
        text = f.read().replace("@ROOT@", root)
    for sub in ("home/ov/mail/detach.dir", "home/ov/tmp"):
        os.makedirs(os.path.join(root, sub), mode=0o700, exist_ok=True)
    with open(profile, "w", encoding="utf-8") as f:
        f.write(text)
    os.chmod(profile, 0o600)
    with open(s.own_ini(), "w", encoding="utf-8") as f:
        f.write(f"[Users]\nreader={profile}\n")

    r = Run(s, x, out, failures)
    with open(os.path.join(out, "orvex-change.log"), "wb") as log:
        r.proc = s.start_plain(x, log)
        try:
            login = login_to_setup(r, "setup-pass")
            d = Dialog(r, "Orvex Setup - reader")
            d.keep("setup")
            want = change_every_page(r, d, root)
            d.press("push button", "OK")
            app.wait_for("the setup dialog closed", d.gone, r.proc)
            login.focus()
            r.x.run("xdotool", "key", "alt+x")   # Exit: the program ends
            app.wait_for("the program's end", lambda: r.proc.poll() is not None, r.proc)
        finally:
            app.stop(r.proc)

    moved = os.path.join(root, "newhome", "reader.ini")
    if not r.check(os.path.exists(moved), f"no profile {moved} in the new home"):
        return
    # The profile moved: the old one, as the run left it (the login dialog
    # writes its own keys there before Setup), is what the pages started
    # from, and the setup dialog writes only the new one.
    before = crudini_lines(profile)
    after = crudini_lines(moved)
    changed = {k for k in set(before) | set(after) if before.get(k) != after.get(k)}
    r.check(changed == set(want), f"changed keys {sorted(changed)}, the pages changed {sorted(want)}")
    for key, value in want.items():
        got = after.get(key)
        if isinstance(value, list):
            r.check(words(got) == value, f"{key} holds {got!r}, not the words {value}")
        elif value is not None:
            r.check(got == value, f"{key} holds {got!r}, not {value!r}")
    with open(moved, encoding="utf-8") as f:
        r.check("setup-pass" not in f.read(), "the password is in the profile")
    r.check(keyring_lookup(s, {"profile": os.path.realpath(moved), "item": "PASSWD"}) == "setup-pass",
            "the password is not in the keyring under the new profile")
    r.check(stat.S_IMODE(os.stat(moved).st_mode) == 0o600, "the new profile is not mode 0600")
    for d in ("newhome", "newhome/Mail", "newhome/Mail/att", "newhome/tmp"):
        r.check(os.path.isdir(os.path.join(root, d)), f"no directory {d}")
    own = crudini_lines(s.own_ini())
    r.check(own.get(("Users", "reader")) == moved, f"[Users] reader is {own.get(('Users', 'reader'))!r}")


def new_user(s, x, out, failures):
    """Scenario new."""
    r = Run(s, x, out, failures)
    with open(os.path.join(out, "orvex-new.log"), "wb") as log:
        r.proc = s.start_plain(x, log)
        try:
            login = login_to_setup(r, "")
            question = Dialog(r, "Orvex User", pattern=r"^Orvex User( - .*)?$")
            question.keep("user-question")
            question.focus()
            question.keys("alt+n")
            d = Dialog(r, "Orvex Setup - newbie")
            d.keep("new-setup")
            d.page("Outgoing Mail")
            d.type_beside("PC host name:", "pc.example.org")
            d.press("push button", "OK")
            app.wait_for("the setup dialog closed", d.gone, r.proc)
            login.focus()
            r.x.run("xdotool", "key", "alt+x")   # Exit: the program ends
            app.wait_for("the program's end", lambda: r.proc.poll() is not None, r.proc)
        finally:
            app.stop(r.proc)
    users = os.path.join(s.ovroot, "users", "newbie")
    for d in (users, users + "/mail", users + "/mail/detach.dir", os.path.join(s.ovroot, "tmp")):
        r.check(os.path.isdir(d), f"no directory {d}")
    profile = os.path.join(users, "newbie.ini")
    if not r.check(os.path.exists(profile), f"no profile {profile}"):
        return
    r.check(stat.S_IMODE(os.stat(profile).st_mode) == 0o600, "the new profile is not mode 0600")
    got = crudini_lines(profile)
    r.check(got.get(("Environment", "USER")) == "newbie", f"USER is {got.get(('Environment', 'USER'))!r}")
    r.check(got.get(("Environment", "OVHOST")) == "pc.example.org", f"OVHOST is {got.get(('Environment', 'OVHOST'))!r}")
    r.check(got.get(("Environment", "HOME")) == users, f"HOME is {got.get(('Environment', 'HOME'))!r}")
    own = crudini_lines(s.own_ini())
    r.check(own.get(("Users", "newbie")) == profile, f"[Users] newbie is {own.get(('Users', 'newbie'))!r}")


def missing_dialogs(program):
    """The dialogs this test goes through that the program was built
    without, by their templates' captions in its tables."""
    with open(program, "rb") as f:
        image = f.read()
    return [name for name, caption in (("the login dialog", b"Orvex Login"), ("the setup dialog", b"ORVEX SETUP"))
            if caption not in image]


def main():
    out, skipped = app.arguments(__doc__)
    if skipped is not None:
        return skipped
    absent = missing_dialogs(app.ORVEX)
    if absent:
        print(f"skipped: this build has no {' and no '.join(absent)}: the setup dialog cannot be reached")
        return 77
    gone = A11yBus.missing_tools() + [t for t in ("crudini",) if shutil.which(t) is None]
    if gone:
        print(f"skipped: not installed: {', '.join(gone)}")
        return 77
    failures = []
    try:
        for name, user, scenario in (("change", "reader", change), ("new", "newbie", new_user)):
            with tempfile.TemporaryDirectory() as root:
                os.chmod(root, 0o755)
                s = Session(root, user)
                with xsession.XServer(*SCREEN) as x, s.keyring, \
                        A11yBus(os.path.join(root, "a11y"), s.keyring.env()) as a11y:
                    s.a11y = a11y
                    print(f"{name}: display {x.display}")
                    try:
                        scenario(s, x, out, failures)
                    except RuntimeError as e:
                        failures.append(f"{name}: {e}")
    except Skip as e:
        print(f"skipped: {e}")
        return 77
    return app.report(failures, out)


if __name__ == "__main__":
    sys.exit(main())
