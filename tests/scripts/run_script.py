#!/usr/bin/env python3
"""Runs a command-language script test through orvex-term.

A test file holds lines of three kinds:
  "$ text"   a line fed to the program's standard input
  "> text"   a line the program must write (standard output and standard
             error together, in order)
  "? N"      the exit status the program must end with (default 0)
  "= N=V"    the environment variable N is V ("{home}" in V is the home)
Other lines are comments.  The program runs in a fresh home directory.
"""
import os
import subprocess
import sys
import tempfile


def main():
    program, test = sys.argv[1], sys.argv[2]
    feed, want, status, extra = [], [], 0, {}
    with open(test, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("$ ") or line == "$":
                feed.append(line[2:])
            elif line.startswith("> ") or line == ">":
                want.append(line[2:])
            elif line.startswith("? "):
                status = int(line[2:])
            elif line.startswith("= "):
                name, _, value = line[2:].partition("=")
                extra[name] = value
    with tempfile.TemporaryDirectory() as home:
        env = {"HOME": home, "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
               "ORVEX_WINDIR": os.path.join(home, ".config")}
        for k in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            if k in os.environ:
                env[k] = os.environ[k]
        for k, v in extra.items():
            env[k] = v.replace("{home}", home)
        want = [w.replace("{home}", home) for w in want]
        run = subprocess.run([program], input="".join(l + "\n" for l in feed),
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                             cwd=home, env=env, text=True, timeout=60)
    got = run.stdout.split("\n")
    if got and got[-1] == "":
        got.pop()
    ok = True
    if got != want:
        ok = False
        print("output differs:")
        for i in range(max(len(got), len(want))):
            g = got[i] if i < len(got) else "<none>"
            w = want[i] if i < len(want) else "<none>"
            mark = "  " if g == w else "!!"
            print(f"{mark} want: {w!r}\n   got:  {g!r}")
    if run.returncode != status:
        ok = False
        print(f"exit status {run.returncode}, wanted {status}")
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
