#!/usr/bin/env python3
"""The scenario editor end to end: the real `orvex` started unattended and
offline on a private X display (Xvfb, no window manager); "dialog SyncEdit"
typed into the command line opens the list of synchronisation scenarios,
whose controls are found on the accessibility bus by their names and
clicked with xdotool.  The shared "orvex.ini" holds the scenario
"Standard", the user's profile "Daily".

What it checks, in order:
  - the list shows both; Edit on "Standard" brings up the notice, whose
    Copy makes "Copy of Standard" and opens the editor on it; OK saves it;
  - "Daily" edited page by page (its name, the common messages, a size
    limit for read messages only on the host, the deleted messages, the
    preview) and OK: the profile (read with crudini) holds what the pages
    showed under its new name, and nothing under the old one;
  - a limit of 0 keeps the user on the Host Only page with an error box;
    Cancel then leaves the profile as it was;
  - New and Cancel lists "New Scenario" without saving it;
  - Delete of the copy, confirmed, takes it from the list and the profile;
  - the shared profile is never written to.
A picture of each dialog is kept in the output directory.

Usage: scenedit_e2e_test.py ORVEX OUTPUT_DIR
Exit status 77 (skipped) when a tool is missing.
"""
import contextlib
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "support"))
import app_e2e_test as app  # noqa: E402
import mainwin_e2e_test as mainwin  # noqa: E402
import xsession  # noqa: E402
from desktop_a11y import A11yBus  # noqa: E402

MAIN = r"^Orvex 4\.0 \(Offline\)( - \[.*\])?$"
LIST = "Edit Synchronization Scenario"
GROUPS = ("Folder1Read", "Folder2Read", "Folder1Unread", "Folder2Unread")


def section(name, description):
    lines = [f"[SyncScenario:{name}]", f"Description={description}", "CommonHandling=Ignore"]
    for g in GROUPS:
        lines += [f"{g}Handling=Copy", f"{g}SizeFilter=False", f"{g}SizeLimit=100",
                  f"{g}AgeFilter=False", f"{g}AgeLimit=7"]
    lines += ["Folder1DeletedHandling=Ignore", "Folder2DeletedHandling=Ignore",
              "PreviewHandling=Inquire"]
    return "\n".join(lines) + "\n"


def crudini(path, sect, key=None):
    """A value (or a section's keys) as crudini reads it; None when absent."""
    argv = ["crudini", "--get", path, sect] + ([key] if key else [])
    p = subprocess.run(argv, capture_output=True, text=True, timeout=60)
    if p.returncode != 0:
        return None
    return p.stdout.rstrip("\n") if key else p.stdout.split()


class Run(mainwin.Run):
    a11y = None

    def controls(self, title, roles):
        """(role, name, screen box) of what the window titled `title` shows."""
        return self.a11y.shown(roles, title)

    def wait_control(self, title, role, name, index=0):
        """The screen box of the `index`th shown control of `role` named
        `name` (None: any name) in the window titled `title`."""
        found = []

        def there():
            found[:] = [b for _, n, b in self.controls(title, (role,)) if name is None or n == name]
            return len(found) > index
        try:
            app.wait_for(f"{role} {name!r} in {title!r}", there, self.proc)
        except RuntimeError:
            raise RuntimeError(f"no {role} {name!r} in {title!r}: it shows "
                               f"{self.controls(title, (role,))}; windows {self.x.titles()}")
        return found[index]

    def press(self, title, role, name, index=0):
        """Clicks a control of the window titled `title`."""
        x, y, w, h = self.wait_control(title, role, name, index)
        # With no window manager a window closed over this one may leave
        # another above it: the click must land on this one.
        for wid in self.x.find_windows("^" + re_escape(title) + "$"):
            self.x.run("xdotool", "windowraise", str(wid))
        self.x.run("xdotool", "mousemove", str(x + w // 2), str(y + h // 2), "click", "1")
        app.wait_idle(self.proc)

    def fill(self, title, index, text):
        """Replaces the text of the `index`th shown text field of the window."""
        self.press(title, "text", None, index)
        self.x.run("xdotool", "key", "ctrl+a")
        self.x.run("xdotool", "type", "--delay", "20", text)
        app.wait_idle(self.proc)

    def rows(self, title):
        return [n for _, n, _ in self.controls(title, ("list item",))]

    def wait_dialog(self, title, picture=None):
        wid = self.x.wait_window("^" + re_escape(title) + "$", alive=self.proc)
        app.wait_idle(self.proc)
        if picture:
            mainwin.keep_picture(self.x, wid, os.path.join(self.out, picture))
        return wid

    def gone(self, title):
        app.wait_for(f"{title!r} closed", lambda: not self.x.find_windows("^" + re_escape(title) + "$"),
                     self.proc)
        app.wait_idle(self.proc)


def re_escape(text):
    return "".join("\\" + c if c in r".^$*+?()[]{}|\"" else c for c in text)


def edit_daily(r, profile):
    r.press(LIST, "list item", "Daily")
    r.press(LIST, "push button", "Edit")
    editor = 'Scenario "Daily"'
    r.wait_dialog(editor, "editor-name.png")
    r.fill(editor, 0, "Weekly")
    r.press(editor, "list item", "Messages Common to Both Systems")
    # The caption follows the accepted name.
    editor = 'Scenario "Weekly"'
    r.wait_dialog(editor)
    # The bus shows a radio button as a check box.
    r.press(editor, "check box", "Propagate changes from host to PC")
    r.press(editor, "list item", "Messages on Host Only")
    r.press(editor, "check box", "Ignore messages larger than", 0)
    r.wait_dialog(editor, "editor-host-only.png")
    # The shown fields: older and larger for read, then for unread.
    r.fill(editor, 1, "30")
    r.press(editor, "list item", "Deleted Messages")
    r.press(editor, "check box", "Restore from the host to the PC")
    r.press(editor, "list item", "Preview Preference")
    r.press(editor, "check box", "Always preview the changes")
    r.press(editor, "push button", "OK")
    r.gone(editor)
    s = "SyncScenario:Weekly"
    want = {"CommonHandling": "CopyToFolder1", "Folder2ReadSizeFilter": "True",
            "Folder2ReadSizeLimit": "30", "Folder2ReadHandling": "Copy",
            "Folder2DeletedHandling": "Restore", "PreviewHandling": "Always",
            "Description": "Every day"}
    for key, value in want.items():
        got = crudini(profile, s, key)
        r.check(got == value, f"{s} {key}: {got!r}, the page showed {value!r}")
    r.check(crudini(profile, "SyncScenario:Daily") is None, "the old name's section is still there")
    listed = [crudini(profile, "SyncScenarioList", k) for k in crudini(profile, "SyncScenarioList") or []]
    r.check(listed == ["SyncScenario:Weekly", "SyncScenario:Copy of Standard"],
            f"the profile lists {listed!r}")


def refused_limit(r, profile):
    with open(profile) as f:
        before = f.read()
    r.press(LIST, "list item", "Weekly")
    r.press(LIST, "push button", "Edit")
    editor = 'Scenario "Weekly"'
    r.wait_dialog(editor)
    r.press(editor, "list item", "Messages on Host Only")
    # The unread messages' size limit: 0 typed while its filter is on,
    # then the filter turned off.
    r.press(editor, "check box", "Ignore messages larger than", 1)
    r.fill(editor, 3, "0")
    r.press(editor, "check box", "Ignore messages larger than", 1)
    r.press(editor, "list item", "Deleted Messages")
    r.wait_dialog("Error", "limit-refused.png")
    r.press("Error", "push button", "OK")
    r.gone("Error")
    labels = [n for _, n, _ in r.controls(editor, ("label",))]
    r.check("For messages that are on the host but not on the PC:" in labels,
            f"the Host Only page was left: the editor shows {labels!r}")
    r.press(editor, "push button", "Cancel")
    r.gone(editor)
    with open(profile) as f:
        r.check(f.read() == before, "Cancel after a refused page changed the profile")


def scenario(s, a11y, x, out, failures):
    s.a11y = a11y
    os.makedirs(os.path.join(s.home, "out"))
    with open(s.inbox, "wb") as f:
        f.write(app.mbox_message(1))
    s.write_rc(["set hold"])
    profile = os.path.join(s.home, "users", "scenarios.ini")
    s.write_profile(profile, [("USER", "tester"), ("MAILHOST", "127.0.0.1:9"),
                              ("USE_POP", "0"), ("STARTOFFLINE", "1")],
                    "[SyncScenarioList]\nScenario_0=SyncScenario:Daily\n" + section("Daily", "Every day"))
    app.store_password(s, profile, "tester", "scenario-pass")
    shared = os.path.join(s.win, "orvex.ini")
    with open(shared, "w") as f:
        # The engine finds the user's own scenarios through the session's
        # user name.
        f.write(f"[Users]\ntester={profile}\n[SyncScenarioList]\nScenario_0=SyncScenario:Standard\n"
                + section("Standard", "The site's rules"))
    r = Run(s, x, out, failures)
    r.a11y = a11y
    with open(os.path.join(out, "orvex.log"), "wb") as log:
        r.proc = s.start(x, profile, log)
        try:
            r.wid = x.wait_window(MAIN, alive=r.proc, limit=300)
            app.wait_for("the accessibility bus", a11y.ready, r.proc)
            app.wait_idle(r.proc)
            with open(shared) as f:
                shared_before = [line for line in f.read().splitlines() if "Scenario" in line]
            r.focus_command_line()
            x.type_into(r.wid, "dialog SyncEdit\n")
            r.wait_dialog(LIST, "list.png")
            rows = r.rows(LIST)
            r.check(rows == ["Standard", "Daily"], f"the list shows {rows!r}")

            # A shared scenario is edited as a copy.
            r.press(LIST, "list item", "Standard")
            r.press(LIST, "push button", "Edit")
            r.wait_dialog("System Scenario", "system-scenario.png")
            r.press("System Scenario", "push button", "Copy")
            r.wait_dialog('Scenario "Copy of Standard"')
            r.press('Scenario "Copy of Standard"', "push button", "OK")
            r.gone('Scenario "Copy of Standard"')
            rows = r.rows(LIST)
            r.check(rows == ["Standard", "Daily", "Copy of Standard"], f"after the copy: {rows!r}")

            edit_daily(r, profile)
            refused_limit(r, profile)

            r.press(LIST, "push button", "New")
            r.wait_dialog('Scenario "New Scenario"')
            r.press('Scenario "New Scenario"', "push button", "Cancel")
            r.gone('Scenario "New Scenario"')
            rows = r.rows(LIST)
            r.check(rows == ["Standard", "Weekly", "Copy of Standard", "New Scenario"], f"after New: {rows!r}")
            r.check(crudini(profile, "SyncScenario:New Scenario") is None, "a cancelled new scenario was saved")

            r.press(LIST, "list item", "Copy of Standard")
            r.press(LIST, "push button", "Delete")
            r.wait_dialog("Delete Scenario", "delete-question.png")
            r.press("Delete Scenario", "push button", "OK")
            r.gone("Delete Scenario")
            rows = r.rows(LIST)
            r.check(rows == ["Standard", "Weekly", "New Scenario"], f"after Delete: {rows!r}")
            r.check(crudini(profile, "SyncScenario:Copy of Standard") is None, "the deleted scenario's section stayed")
            listed = [crudini(profile, "SyncScenarioList", k) for k in crudini(profile, "SyncScenarioList") or []]
            r.check(listed == ["SyncScenario:Weekly"], f"after Delete the profile lists {listed!r}")

            r.press(LIST, "push button", "Close")
            r.gone(LIST)
            with open(shared) as f:
                shared_after = [line for line in f.read().splitlines() if "Scenario" in line]
            r.check(shared_after == shared_before, "the shared profile's scenarios changed")
            app.quit_by_closing(x, r.wid, r.proc, failures)
        except RuntimeError:
            if r.wid:
                r.picture("gave-up.png")
            raise
        finally:
            app.stop(r.proc)


def main():
    out, skipped = app.arguments(__doc__)
    if skipped is not None:
        return skipped
    gone = A11yBus.missing_tools() + [t for t in ("crudini",) if shutil.which(t) is None]
    if gone:
        print(f"skipped: not installed: {', '.join(gone)}")
        return 77
    failures = []
    with tempfile.TemporaryDirectory() as root:
        os.chmod(root, 0o755)
        s = mainwin.Session(root)
        with xsession.XServer(1280, 900) as x, s.keyring, contextlib.ExitStack() as stack:
            print(f"display {x.display}")
            try:
                a11y = stack.enter_context(A11yBus(os.path.join(root, "a11y"), s.keyring.env()))
                scenario(s, a11y, x, out, failures)
            except RuntimeError as e:
                failures.append(str(e))
                failures.append(f"windows: {x.titles()}")
    return app.report(failures, out)


if __name__ == "__main__":
    sys.exit(main())
