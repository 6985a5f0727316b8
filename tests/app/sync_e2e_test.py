#!/usr/bin/env python3
"""A synchronisation in windows end to end: the real `orvex` started
unattended on a private X display (Xvfb, no window manager), its in-box
and the maildrop of the project's O-POP test server 1,000 messages each,
50 of each side's (5%) not on the other; driven with xdotool.

What it checks, in order:
  - "opop_sync" typed into the command line shows the scenario choice;
    Down and Return in its list choose the one scenario there;
  - that scenario asks whether to preview: Return takes Preview;
  - the preview lists the differences, those to copy to the host before
    those to copy to the PC; Ctrl+A and Unmark unmark them all, the first
    50 lines selected and Mark mark only the copies to the host, and
    Synchronize makes them;
  - afterwards, read by Python's `mailbox`: the host holds its 1,000 and
    the PC's 50, and the PC is as it was (nothing was copied to it).
Pictures of the three dialogs are kept in the output directory.

Usage: sync_e2e_test.py ORVEX OUTPUT_DIR
Exit status 77 (skipped) when a tool is missing.
"""
import mailbox
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "syncstore"))
import app_e2e_test as app  # noqa: E402
import mainwin_e2e_test as mainwin  # noqa: E402
from sync_folders_test import UNION, message  # noqa: E402
from sync_spools_test import Server  # noqa: E402

MAIN = r"^Orvex 4\.0 \(Offline\)( - \[.*\])?$"
ONLINE = r"^Orvex 4\.0 \(Online\)( - \[.*\])?$"
SELECT = r"^Select Synchronization Scenario$"
CONFIRM = r"^Synchronization Preview Confirmation$"
PREVIEW = r"^Synchronization Preview$"
COUNT, OWN = 1000, 50
PASSWORD = "secret"   # the one the test server class starts with


def ids(path):
    box = mailbox.mbox(path, create=False)
    try:
        return [m["Message-ID"] for m in box]
    finally:
        box.close()


def write_mbox(path, numbers):
    with open(path, "w") as f:
        f.write("".join(message(n) for n in numbers))


def keys(x, wid, *names):
    x.run("xdotool", "windowfocus", "--sync", str(wid))
    for k in names:
        x.run("xdotool", "key", k)


def scenario(s, x, out, failures):
    common = range(0, COUNT - OWN)
    pc_own = range(COUNT, COUNT + OWN)
    host_own = range(2 * COUNT, 2 * COUNT + OWN)
    write_mbox(s.inbox, [*common, *pc_own])
    drop = os.path.join(s.root, "maildrop")
    write_mbox(drop, [*common, *host_own])
    pc_before, host_before = ids(s.inbox), ids(drop)

    values = dict(UNION, PreviewHandling="Inquire", Description="Copy everything both ways")
    with open(os.path.join(s.win, "orvex.ini"), "w") as f:
        f.write("[SyncScenarioList]\nScenario_0=SyncScenario:Union\n\n[SyncScenario:Union]\n")
        f.write("".join(f"{k}={v}\n" for k, v in values.items()))
    s.write_rc(["set hold"])
    server = Server(s.root, drop, "tester")
    r = mainwin.Run(s, x, out, failures)
    try:
        os.makedirs(os.path.join(s.home, "out"))
        profile = os.path.join(s.home, "users", "sync.ini")
        s.write_profile(profile, [("USER", "tester"), ("MAILHOST", f"127.0.0.1:{server.port}"),
                                  ("USE_POP", "1"), ("STARTOFFLINE", "1")])
        app.store_password(s, profile, "tester", PASSWORD)
        with open(os.path.join(out, "orvex.log"), "wb") as log:
            r.proc = s.start(x, profile, log)
            try:
                r.wid = x.wait_window(MAIN, alive=r.proc, limit=300)
                app.wait_idle(r.proc)
                # Going online logs in to the server; a line typed while
                # that runs would be thrown away, so the next waits for the
                # title to say it is done.
                r.focus_command_line()
                x.type_into(r.wid, "set connected\n")
                app.wait_for("the main window online",
                             lambda: x.find_windows(ONLINE) == [r.wid], r.proc)
                app.wait_idle(r.proc)
                r.focus_command_line()
                x.type_into(r.wid, "opop_sync\n")

                select = x.wait_window(SELECT, alive=r.proc)
                mainwin.keep_picture(x, select, os.path.join(out, "select.png"))
                keys(x, select, "Down", "Return")

                confirm = x.wait_window(CONFIRM, alive=r.proc)
                mainwin.keep_picture(x, confirm, os.path.join(out, "confirm.png"))
                keys(x, confirm, "Return")

                preview = x.wait_window(PREVIEW, alive=r.proc, limit=300)
                mainwin.keep_picture(x, preview, os.path.join(out, "preview.png"))
                keys(x, preview, "ctrl+a", "alt+u", "Home", *["shift+Down"] * (OWN - 1), "alt+m")
                mainwin.keep_picture(x, preview, os.path.join(out, "preview-marked.png"))
                keys(x, preview, "alt+s")
                app.wait_for("the preview gone", lambda: not x.find_windows(PREVIEW), r.proc)

                r.typed("echo synchronised", "synchronised")
                app.quit_by_closing(x, r.wid, r.proc, failures)
            finally:
                app.stop(r.proc)
    finally:
        server.stop()

    pc, host = ids(s.inbox), ids(drop)
    want_host = set(host_before) | {f"<{n}@example.org>" for n in pc_own}
    r.check(len(host) == COUNT + OWN and set(host) == want_host,
            f"the host holds {len(host)} messages, not its {COUNT} and the PC's {OWN}")
    r.check(sorted(pc) == sorted(pc_before),
            f"the PC holds {len(pc)} messages; the unmarked copies to it were made anyway")


def main():
    out, skipped = app.arguments(__doc__)
    if skipped is not None:
        return skipped
    return app.run_scenario(scenario, out)


if __name__ == "__main__":
    sys.exit(main())
