#!/usr/bin/env python3
"""The summaries list of the window application beside orvex-term, on the
mailboxes of 10,000 and 100,000 messages that mkmbox.py makes (those
folder_compare.sh keeps in <build>/bench, and their copies written back
with the index), in one run (interleaved, medians):

  - the first screen of rows after the start (summaries_figures: the first
    paint of the list with rows in it, while the in-box may still load), on
    the first open of the in-box and on a re-open with its index;
  - the first full listing (the first paint of every row) beside
    orvex-term's open and first screen of the same in-box (under a
    pseudo-terminal of 80x24);
  - the memory per row beyond the engine's: the slope of the application's
    peak between 10,000 and 100,000 messages less orvex-term's (the
    difference of the per-row slopes: the fixed cost of the toolkit
    cancels out), and the same of the application against itself without
    its summaries pane (what the list itself costs a row); beside them,
    for comparison only, the whole difference at 100,000 divided by the
    rows, which counts the toolkit's start-up memory as rows;
  - one update after 1 new message, after 100 flag changes, and after
    hiding and showing again 10% of the messages (the update pass and the
    repaint, without the engine's command itself);
  - each figure at 100,000 against 10,000 messages.

Every figure is printed beside its goal with "yes" or "no".

Usage: summaries_compare.py <release build directory>
RUNS sets the interleaved runs (default 3); SIZES the message counts
(default "10000 100000"); MKMBOX names mkmbox.py when it is not in
../shared/tools.
"""
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from app_start_compare import World, find_mkmbox, run_term  # noqa: E402


def boxes(build, term, n):
    """The plain mailbox of n messages and its copy written back with the
    index, made as folder_compare.sh makes them when missing."""
    box = os.path.join(build, "bench", f"m{n // 1000}k.mbox")
    idx = os.path.join(build, "bench", f"m{n // 1000}k-index.mbox")
    if not os.path.exists(box) or os.path.getsize(box) == 0:
        mk = find_mkmbox()
        if mk is None:
            return None, None
        subprocess.run([sys.executable, mk, str(n), box + ".part"], check=True)
        os.rename(box + ".part", box)
    if (not os.path.exists(idx) or os.path.getmtime(idx) < os.path.getmtime(box)
            or os.path.getmtime(idx) < os.path.getmtime(term)):
        with tempfile.TemporaryDirectory() as home:
            env = {"HOME": home, "PATH": "/usr/bin:/bin", "TMPDIR": home, "LANG": "C.UTF-8"}
            shutil.copyfile(box, idx + ".part")
            cmd = [term, "-n!", "-f", idx + ".part", "-e", "update -x"]
            subprocess.run(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            os.rename(idx + ".part", idx)
            # The write-back's stamp names the file it wrote: once more
            # under the name it has now.
            cmd[3] = idx
            subprocess.run(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return box, idx


def run_figures(prog, world, lib, one, without=False):
    env = world.env()
    env.update({"OVLIB": lib, "ONE": one, "QT_QPA_PLATFORM": "offscreen"})
    if without:
        env["NO_SUMMARIES"] = "1"
    os.chmod(os.path.join(world.home, "tmp"), 0o700)
    out = subprocess.run([prog], env=env, cwd=world.home, stdin=subprocess.DEVNULL,
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=900).stdout.decode()
    m = dict(re.findall(r"(\w+)=([-\d.]+)", out))
    if "first" not in m:
        raise RuntimeError(f"summaries_figures said: {out!r}")
    return {k: float(v) for k, v in m.items()}


def warm(path):
    with open(path, "rb") as f:
        while f.read(1 << 24):
            pass


def measure(build, n, runs, one):
    term = os.path.join(build, "bin", "orvex-term")
    prog = os.path.join(build, "bench", "summaries_figures")
    lib = os.path.join(build, "bin", "lib")
    box, idx = boxes(build, term, n)
    if box is None:
        return None
    res = {"first": [], "full": [], "reopen": [], "term": [], "term_kb": [], "gui_kb": [], "bare_kb": []}
    for key in ("new1", "flags100", "hide10", "unhide10"):
        res[key] = []
    with tempfile.TemporaryDirectory(dir=os.path.join(build, "bench")) as root:
        for r in range(runs):
            warm(box)
            t, tkb, count = run_term(term, World(root, box, f"term{r}"))
            res["term"].append(t)
            res["term_kb"].append(tkb)
            f = run_figures(prog, World(root, box, f"first{r}"), lib, one)
            if f.get("full", -1) < 0 or int(f["count"]) != count:
                raise RuntimeError(f"the list never showed all {count} rows ({int(f['count'])} messages)")
            res["first"].append(f["first"])
            res["full"].append(f["full"])
            res["gui_kb"].append(f["rss_kb"])
            for key in ("new1", "flags100", "hide10", "unhide10"):
                res[key].append(f[key])
            warm(idx)
            res["reopen"].append(run_figures(prog, World(root, idx, f"re{r}"), lib, one)["first"])
            res["bare_kb"].append(run_figures(prog, World(root, box, f"bare{r}"), lib, one, True)["rss_kb"])
            for d in (f"term{r}", f"first{r}", f"re{r}", f"bare{r}"):
                shutil.rmtree(os.path.join(root, d))
    med = {k: statistics.median(v) for k, v in res.items() if not k.endswith("_kb")}
    med["term_kb"] = max(res["term_kb"])
    med["gui_kb"] = max(res["gui_kb"])
    med["bare_kb"] = max(res["bare_kb"])
    med["count"] = count
    return med


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build-release")
    for prog in (os.path.join(build, "bin", "orvex-term"), os.path.join(build, "bench", "summaries_figures")):
        if not os.access(prog, os.X_OK):
            print(f"summaries_compare: {prog} is not built")
            return 0
    sizes = [int(s) for s in os.environ.get("SIZES", "10000 100000").split()]
    runs = int(os.environ.get("RUNS", "3"))
    with tempfile.TemporaryDirectory() as d:
        one = os.path.join(d, "one")
        with open(one, "w") as f:
            f.write("From new@example.com Mon Mar  4 09:00:00 2024\nFrom: New <new@example.com>\n"
                    "Subject: one new message\nDate: Mon, 4 Mar 2024 09:00:00 +0000\n\nBody.\n\n")
        got = {}
        for n in sizes:
            m = measure(build, n, runs, one)
            if m is None:
                print("summaries_compare: mkmbox.py not found (set MKMBOX)")
                return 0
            got[n] = m

    verdicts = []

    def row(name, value, unit, goal, ok):
        print(f"{name:<58} {value:>10.3f} {unit:<3} {goal:<26} {'yes' if ok else 'no'}")
        verdicts.append((f"{name} ({where})", ok))

    print(f"{'figure':<58} {'value':>10} {'':<3} {'goal':<26} met")
    where = ""
    for n, m in got.items():
        where = f"{m['count']} messages"
        print(f"-- {m['count']} messages (medians of {runs} interleaved runs)")
        row("first screen of rows after start, re-open with the index", m["reopen"], "s", "at most 0.5 s",
            m["reopen"] <= 0.5)
        row("first screen of rows after start, first open", m["first"], "s", "at most 1 s", m["first"] <= 1.0)
        print(f"{'orvex-term: open and first screen':<58} {m['term']:>10.3f} s")
        print(f"{'first full listing in the main window':<58} {m['full']:>10.3f} s")
        ratio = m["full"] / m["term"]
        row("first full listing against orvex-term's first screen", ratio, "x", "at most 1.2", ratio <= 1.2)
        for key, name in (("new1", "update after 1 new message"), ("flags100", "update after 100 flag changes")):
            row(name, m[key], "ms", "at most 20 ms", m[key] <= 20)
        for key, name in (("hide10", "hiding 10% of the messages"), ("unhide10", "showing them again")):
            share = m[key] / 1000 / m["full"]
            row(f"{name} ({m[key]:.1f} ms) against the listing", share, "x", "at most 0.2", share <= 0.2)
        print(f"{'peak MB: orvex-term / the application / it without the list':<58} "
              f"{m['term_kb'] / 1024:>10.1f} / {m['gui_kb'] / 1024:.1f} / {m['bare_kb'] / 1024:.1f}")
    if len(got) == 2:
        (n1, a), (n2, b) = sorted(got.items())
        print(f"-- growth from {n1} to {n2} messages")
        where = "growth"
        per_row = ((b["gui_kb"] - b["term_kb"]) - (a["gui_kb"] - a["term_kb"])) * 1024 / (n2 - n1)
        row("memory per row beyond orvex-term's (slope 10k to 100k)", per_row, "B", "at most 64 bytes", per_row <= 64)
        whole = (b["gui_kb"] - b["term_kb"]) * 1024 / n2
        print(f"{'  (whole difference at ' + str(n2) + ' / rows, start-up included)':<58} {whole:>10.3f} B")
        own = ((b["gui_kb"] - b["bare_kb"]) - (a["gui_kb"] - a["bare_kb"])) * 1024 / (n2 - n1)
        row("memory per row of the list (with it less without it)", own, "B", "at most 64 bytes", own <= 64)
        for key, name in (("reopen", "first screen, re-open"), ("first", "first screen, first open"),
                          ("full", "first full listing"),
                          ("new1", "update after 1 new message"), ("flags100", "update after 100 flags"),
                          ("hide10", "hiding 10%"), ("unhide10", "showing 10% again")):
            g = b[key] / a[key] if a[key] > 0 else float("inf")
            row(f"growth of {name}", g, "x", "at most 11", g <= 11)
    missed = [name for name, ok in verdicts if not ok]
    print("goals not met: " + (", ".join(missed) if missed else "none"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
