#!/usr/bin/env python3
"""The window application's start beside the terminal program's, on the same
in-box of 100,000 messages, in one run (interleaved, medians):

  - orvex: from the start to the shown main window with the in-box open:
    the later of the main window mapped on a private Xvfb display (found by
    its title) and the user function startup_hook run (the engine runs it
    once the first folder is open; it writes a marker file);
  - orvex-term: from the start to its first screen under a pseudo-terminal
    of 80x24 (the summaries and the "Msg 1 of 100000" prompt).

Each program then ends with "exit" (typed into the command line or at the
prompt), which writes nothing back, so every run opens the same folder; the
peak resident memory of each process is its own (peak_kb), read while it
runs.  Prints
both figures, the ratio (goal: at most 1.3) and the memory of both (goal:
the application's at most the engine's plus 10 MB).

The in-box is the 100,000-message mailbox that folder_compare.sh makes in
<build>/bench with mkmbox.py (made here the same way when it is missing).

Usage: app_start_compare.py <release build directory>
RUNS sets the number of interleaved runs (default 3); BOX names another
mailbox; MKMBOX names mkmbox.py when it is not in ../shared/tools.
"""
import os
import pty
import re
import select
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TOP = os.path.dirname(HERE)
sys.path.insert(0, os.path.join(TOP, "tests", "app"))
import xsession  # noqa: E402

LIMIT = 600.0


def find_mkmbox():
    if os.environ.get("MKMBOX"):
        return os.environ["MKMBOX"]
    for c in (os.path.join(TOP, "..", "shared", "tools", "mkmbox.py"),
              os.path.join(TOP, "..", "..", "shared", "tools", "mkmbox.py")):
        if os.path.isfile(c):
            return c
    return None


def the_box(build):
    box = os.environ.get("BOX") or os.path.join(build, "bench", "m100k.mbox")
    if os.path.getsize(box) if os.path.exists(box) else 0:
        return box
    mk = find_mkmbox()
    if mk is None:
        return None
    os.makedirs(os.path.dirname(box), exist_ok=True)
    subprocess.run([sys.executable, mk, "100000", box + ".part"], check=True)
    os.rename(box + ".part", box)
    return box


class World:
    """A scratch home whose in-box is the run's copy of the mailbox (both
    programs open it writable, as a user's in-box is, and leave it as it
    was)."""

    def __init__(self, root, inbox, name):
        self.home = os.path.join(root, name)
        os.makedirs(os.path.join(self.home, "tmp"))
        self.inbox = inbox
        self.ready = os.path.join(self.home, "ready")
        with open(os.path.join(self.home, "orvex.rc"), "w") as f:
            f.write("set hold\nfunction startup_hook() { 'save $ ~/ready' }\n")

    def env(self):
        return {"HOME": self.home, "PATH": "/usr/bin:/bin", "MAIL": self.inbox,
                "TMPDIR": os.path.join(self.home, "tmp"),
                "ORVEX_WINDIR": os.path.join(self.home, "win"), "LANG": "C.UTF-8",
                "XDG_RUNTIME_DIR": os.path.join(self.home, "tmp")}


def peak_kb(pid, before=0):
    """The peak resident memory of the program process `pid` runs now (its
    VmHWM), or `before` when that is larger or cannot be read.  Not the
    rusage of wait4: that counts what the process held before its exec, and
    a child forked from this script starts with the script's own pages."""
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return max(before, int(line.split()[1]))
    except OSError:
        pass
    return before


def run_gui(orvex, world, x):
    env = x.env(world.env())
    start = time.monotonic()
    p = subprocess.Popen([orvex], env=env, cwd=world.home, stdin=subprocess.DEVNULL,
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wid, mapped, ready, peak = None, None, None, 0
    while mapped is None or ready is None:
        peak = peak_kb(p.pid, peak)
        if p.poll() is not None:
            raise RuntimeError(f"orvex ended ({p.returncode}) before its window was shown")
        if time.monotonic() - start > LIMIT:
            p.kill()
            raise RuntimeError("orvex: no main window")
        if mapped is None:
            ids = x.find_windows(r"^Orvex 4\.0 \((On|Off)line\)( - \[.*\])?$")
            if ids:
                wid, mapped = ids[0], time.monotonic()
        if ready is None and os.path.exists(world.ready):
            ready = time.monotonic()
        time.sleep(0.005)
    seconds = max(mapped, ready) - start
    x.type_into(wid, "exit\n")
    while p.poll() is None:
        peak = peak_kb(p.pid, peak)
        time.sleep(0.005)
    return seconds, peak


def run_term(term, world):
    want = re.compile(rb"Msg \d+ of (\d+): ")
    start = time.monotonic()
    pid, fd = pty.fork()
    if pid == 0:
        os.environ.clear()
        os.environ.update(world.env())
        os.environ.update({"TERM": "vt100", "LINES": "24", "COLUMNS": "80"})
        os.execv(term, [term])
    import fcntl
    import termios
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 80, 0, 0))
    seen, seconds, count, peak, started = b"", None, 0, 0, False
    deadline = time.monotonic() + LIMIT
    while True:
        # Sampled often, since the program may say nothing while it loads;
        # only once it has written, so that the process is the program and
        # not still this script's copy before the exec.
        ready, _, _ = select.select([fd], [], [], 0.02)
        if started:
            peak = peak_kb(pid, peak)
        if not ready:
            if time.monotonic() > deadline:
                os.kill(pid, 9)
                break
            continue
        started = True
        peak = peak_kb(pid, peak)
        try:
            data = os.read(fd, 65536)
        except OSError:
            break
        if not data:
            break
        if seconds is None:
            seen = (seen + data)[-4096:]
            if m := want.search(seen):
                seconds = time.monotonic() - start
                count = int(m.group(1))
                os.write(fd, b"exit\n")
    os.waitpid(pid, 0)
    os.close(fd)
    if seconds is None:
        raise RuntimeError(f"orvex-term: no first screen in {seen[-300:]!r}")
    return seconds, peak, count


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build-release")
    orvex = os.path.join(build, "bin", "orvex")
    term = os.path.join(build, "bin", "orvex-term")
    for prog in (orvex, term):
        if not os.access(prog, os.X_OK):
            print(f"app_start_compare: {prog} is not built")
            return 0
    gone = xsession.missing_tools()
    if gone:
        print(f"app_start_compare: not installed: {', '.join(gone)}")
        return 0
    box = the_box(build)
    if box is None:
        print("app_start_compare: mkmbox.py not found (set MKMBOX or BOX)")
        return 0
    runs = int(os.environ.get("RUNS", "3"))
    gui, tty = [], []
    with tempfile.TemporaryDirectory(dir=os.path.join(build, "bench")) as root, \
            xsession.XServer(1024, 768) as x:
        inbox = os.path.join(root, "inbox")
        shutil.copyfile(box, inbox)
        for r in range(runs):
            # The in-box read once before each pair, so that both find it in
            # the page cache.
            with open(inbox, "rb") as f:
                while f.read(1 << 24):
                    pass
            tty.append(run_term(term, World(root, inbox, f"term{r}")))
            gui.append(run_gui(orvex, World(root, inbox, f"gui{r}"), x))
            shutil.rmtree(os.path.join(root, f"term{r}"))
            shutil.rmtree(os.path.join(root, f"gui{r}"))
    g = statistics.median(s for s, _ in gui)
    t = statistics.median(s for s, _, _ in tty)
    gm = max(k for _, k in gui) / 1024
    tm = max(k for _, k, _ in tty) / 1024
    n = tty[0][2]
    print(f"{'program':<44} {'seconds':>8} {'peak-MB':>8}")
    print(f"{'orvex-term, open and first screen':<44} {t:8.3f} {tm:8.1f}")
    print(f"{'orvex, start to the shown main window':<44} {g:8.3f} {gm:8.1f}")
    print(f"(in-box of {n} messages, {os.path.getsize(box) / 1e6:.0f} MB; medians of {runs} "
          f"interleaved runs; peak: the largest of the runs)")
    ratio = g / t if t > 0 else float("inf")
    print(f"{'orvex against orvex-term (at most 1.3)':<62} {ratio:<12.2f} "
          f"{'yes' if ratio <= 1.3 else 'no'}")
    print(f"{'orvex peak MB less orvex-term peak MB (at most 10)':<62} {gm - tm:<12.1f} "
          f"{'yes' if gm - tm <= 10 else 'no'}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
