#!/usr/bin/env python3
"""opop_sync -f between two local folders, driven through orvex-term.

Two mailboxes with messages in common and messages of their own are
synchronised by a scenario "Union" (copy everywhere, no filters, no
preview) that the shared profile holds.  Afterwards both hold the union,
counted by Python's mailbox module and compared by the key digests of the
independent oracle; a second run changes neither file.

Usage: sync_folders_test.py ORVEX_TERM
"""
import mailbox
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import digest_oracle  # noqa: E402

UNION = {
    "CommonHandling": "Ignore",
    "Folder1DeletedHandling": "Ignore", "Folder2DeletedHandling": "Ignore",
    "PreviewHandling": "Never", "Description": "Copy everything both ways",
}
for group in ("Folder1Read", "Folder2Read", "Folder1Unread", "Folder2Unread"):
    UNION.update({group + "Handling": "Copy", group + "SizeFilter": "False",
                  group + "SizeLimit": "100", group + "AgeFilter": "False",
                  group + "AgeLimit": "7"})


def message(n):
    return (f"From sender{n}@example.org Mon Dec  1 10:00:{n % 60:02d} 2026\n"
            f"From: Sender {n} <sender{n}@example.org>\n"
            f"To: user@example.org\n"
            f"Subject: message {n}\n"
            f"Date: Mon, 1 Dec 2026 10:00:{n % 60:02d} +0000\n"
            f"Message-ID: <{n}@example.org>\n\n"
            f"Body of message {n}.\n>From the start of a line.\n\n")


def key_set(path):
    with open(path, "rb") as f:
        return {digest_oracle.digests(m)[0] for m in digest_oracle.split_mbox(f.read())}


def count(path):
    box = mailbox.mbox(path, create=False)
    n = len(box)
    box.close()
    return n


def run(term, home, env, *commands):
    args = [term, "-n", "-f", os.path.join(home, "other")]
    for c in commands:
        args += ["-e", c]
    return subprocess.run(args, cwd=home, env=env, capture_output=True, text=True, timeout=120)


def main():
    term = sys.argv[1]
    with tempfile.TemporaryDirectory() as home:
        env = {"HOME": home, "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
               "MAIL": os.path.join(home, "inbox"), "ORVEX_WINDIR": os.path.join(home, "win"),
               "TMPDIR": home, "LANG": "C.UTF-8"}
        os.mkdir(env["ORVEX_WINDIR"])
        with open(os.path.join(env["ORVEX_WINDIR"], "orvex.ini"), "w") as f:
            f.write("[SyncScenarioList]\nScenario_0=SyncScenario:Union\n\n[SyncScenario:Union]\n")
            f.write("".join(f"{k}={v}\n" for k, v in UNION.items()))
        a, b = os.path.join(home, "a"), os.path.join(home, "b")
        with open(a, "w") as f:
            f.write("".join(message(n) for n in range(0, 15)))
        with open(b, "w") as f:
            f.write("".join(message(n) for n in range(5, 25)))
        open(env["MAIL"], "w").close()
        open(os.path.join(home, "other"), "w").close()
        want = key_set(a) | key_set(b)

        r = run(term, home, env, "opop_sync -f a b Union")
        failures = []
        if r.returncode != 0:
            failures.append(f"first run: status {r.returncode}: {r.stderr}")
        for path in (a, b):
            if count(path) != 25:
                failures.append(f"{os.path.basename(path)} holds {count(path)} messages, not 25")
            if key_set(path) != want:
                failures.append(f"{os.path.basename(path)} does not hold the union")
        before = (open(a, "rb").read(), open(b, "rb").read())
        r = run(term, home, env, "opop_sync -f a b Union")
        if r.returncode != 0:
            failures.append(f"second run: status {r.returncode}: {r.stderr}")
        if (open(a, "rb").read(), open(b, "rb").read()) != before:
            failures.append("the second run changed a folder")

        r = run(term, home, env, "opop_sync -f a")
        if "opop_sync: a folder is missing: two are needed" not in r.stderr + r.stdout:
            failures.append("one folder: " + r.stderr + r.stdout)
        r = run(term, home, env, "opop_sync -x")
        if "opop_sync: unrecognized option: -x" not in r.stderr + r.stdout:
            failures.append("bad option: " + r.stderr + r.stdout)
        r = run(term, home, env, "opop_sync -f a b Nothing")
        if 'Synchronization scenario not defined: "Nothing"' not in r.stderr + r.stdout:
            failures.append("unknown scenario: " + r.stderr + r.stdout)
        for f_ in failures:
            print(f_)
        return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
