#!/usr/bin/env python3
"""opop_sync in spool mode against the test O-POP server with many
messages: 10,000 and 50,000 on each side, 1 % of them differing (half
only in the system mailbox, half only on the server).  For each size it
prints what went over the link for the run that brings them into step and
for a second run that finds nothing to do: request lines and bytes each
way beside the number of differences, and orvex-term's time.  Beside them
stands what a plain POP3 client needs just to learn what the server holds:
Python's poplib asking UIDL of the same server in the same run (one line
per message), the figure a comparison without superhashes starts from.

Usage: opop_sync_compare.py <release build directory>
OPOP_BENCH_SIZES sets other sizes ("1000,5000").
"""
import getpass
import json
import os
import poplib
import resource
import subprocess
import sys
import tempfile
import time

top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(top, "tests", "syncstore"))
from sync_folders_test import UNION, message  # noqa: E402


def scenario():
    return ("[SyncScenarioList]\nScenario_0=SyncScenario:Union\n\n[SyncScenario:Union]\n" +
            "".join(f"{k}={v}\n" for k, v in UNION.items()) + "\n")


def last_stats(path):
    with open(path) as f:
        lines = [json.loads(line) for line in f if line.strip()]
    return lines


def run_size(term, n):
    diff = max(2, n // 100)
    own = diff // 2
    user = getpass.getuser()
    with tempfile.TemporaryDirectory() as home:
        win = os.path.join(home, "win")
        os.mkdir(win)
        with open(os.path.join(win, "orvex.ini"), "w") as f:
            f.write(scenario())
        inbox, drop = os.path.join(home, "inbox"), os.path.join(home, "maildrop")
        # Messages 0 .. own-1 only in the in-box, the last `own` only on the server.
        with open(inbox, "w") as f:
            f.writelines(message(i) for i in range(0, n))
        with open(drop, "w") as f:
            f.writelines(message(i) for i in range(own, n + own))
        portfile, stats = os.path.join(home, "port"), os.path.join(home, "stats")
        server = subprocess.Popen([sys.executable, os.path.join(top, "tests", "syncstore",
                                                                "opop_server.py"),
                                   drop, portfile, "--user", user, "--password", "secret",
                                   "--stats", stats])
        try:
            while not os.path.exists(portfile):
                time.sleep(0.05)
            port = int(open(portfile).read())
            env = {"HOME": home, "PATH": os.environ.get("PATH", "/usr/bin:/bin"), "MAIL": inbox,
                   "ORVEX_WINDIR": win, "TMPDIR": home, "LANG": "C.UTF-8",
                   "MAILHOST": f"127.0.0.1:{port}", "PASSWD": "secret"}
            rows = []
            for label in ("in step", "again"):
                before = len(last_stats(stats)) if os.path.exists(stats) else 0
                t0 = time.perf_counter()
                c0 = resource.getrusage(resource.RUSAGE_CHILDREN)
                r = subprocess.run([term, "-n", "-e", "set connected", "-e", "opop_sync -s Union"],
                                   cwd=home, env=env, capture_output=True, text=True, timeout=3600)
                took = time.perf_counter() - t0
                c1 = resource.getrusage(resource.RUSAGE_CHILDREN)
                # The client's own processor time: the wall time less this is
                # the server's and the link's.
                cpu = (c1.ru_utime - c0.ru_utime) + (c1.ru_stime - c0.ru_stime)
                if r.returncode != 0:
                    print(f"opop_sync failed ({r.returncode}): {r.stdout}{r.stderr}")
                    return
                # The login check and the synchronisation are two sessions.
                s = last_stats(stats)[before:]
                total = {k: sum(x[k] for x in s) for k in s[0]}
                rows.append((label, diff if label == "in step" else 0, total, took, cpu))
            t0 = time.perf_counter()
            p = poplib.POP3("127.0.0.1", port)
            p.user(user)
            p.pass_("secret")
            _, listing, octets = p.uidl()
            p.quit()
            uidl_time = time.perf_counter() - t0
        finally:
            server.kill()
            server.wait()
    print(f"{n} / {n} messages:")
    print(f"  {'run':10} {'differences':>11} {'requests':>9} {'bytes sent':>11} "
          f"{'bytes received':>15} {'seconds':>8} {'client cpu s':>12}")
    for label, d, t, took, cpu in rows:
        print(f"  {label:10} {d:>11} {t['client_lines']:>9} {t['client_bytes']:>11} "
              f"{t['server_bytes']:>15} {took:>8.2f} {cpu:>12.2f}")
    print(f"  poplib UIDL of the maildrop (same server, same run): {len(listing)} lines, "
          f"{octets} bytes received, {uidl_time:.2f} s")


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build-release"
    term = os.path.abspath(os.path.join(build, "bin", "orvex-term"))
    sizes = [int(x) for x in os.environ.get("OPOP_BENCH_SIZES", "10000,50000").split(",")]
    for n in sizes:
        run_size(term, n)


if __name__ == "__main__":
    main()
