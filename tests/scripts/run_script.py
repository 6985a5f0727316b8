#!/usr/bin/env python3
"""Runs a command-language script test through orvex-term.

A test file holds lines of these kinds:
  "$ text"     a line fed to the program's standard input
  "$\\ text"    the same, with the escapes \\0, \\xNN, \\t and \\\\ in the text
               standing for a NUL, the byte NN, a tab and a backslash
  "$*N text"   one line made of the text repeated N times
  "> text"     a line the program must write (standard output and standard
               error together, in order)
  ">*N text"   N such lines, all the same
  "? N"        the exit status the program must end with (default 0)
  "= N=V"      the environment variable N is V ("{home}" in V is the home)
  "@ memory K" the program's address space is limited to K kilobytes; the
               test is skipped (status 77) for a program built with the
               address sanitizer, which needs far more
Other lines are comments.  The program runs in a fresh home directory.
"""
import os
import re
import resource
import subprocess
import sys
import tempfile

SKIPPED = 77


def unescape(text):
    """The bytes of `text` with its escapes decoded."""
    def one(m):
        s = m.group(0)
        if s == b"\\0":
            return b"\0"
        if s == b"\\t":
            return b"\t"
        if s == b"\\\\":
            return b"\\"
        return bytes([int(s[2:], 16)])
    return re.sub(rb"\\x[0-9a-fA-F]{2}|\\0|\\t|\\\\", one, text.encode("utf-8"))


def repeated(line, prefix):
    """(count, text) of a "$*N text" or ">*N text" line."""
    count, _, text = line[len(prefix):].partition(" ")
    return int(count), text


def sanitized(program):
    with open(program, "rb") as f:
        return b"__asan_init" in f.read()


def main():
    program, test = sys.argv[1], sys.argv[2]
    feed, want, status, extra, memory = [], [], 0, {}, None
    with open(test, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("$ ") or line == "$":
                feed.append(line[2:].encode("utf-8"))
            elif line.startswith("$\\ "):
                feed.append(unescape(line[3:]))
            elif line.startswith("$*"):
                n, text = repeated(line, "$*")
                feed.append(text.encode("utf-8") * n)
            elif line.startswith("> ") or line == ">":
                want.append(line[2:])
            elif line.startswith(">*"):
                n, text = repeated(line, ">*")
                want.extend([text] * n)
            elif line.startswith("? "):
                status = int(line[2:])
            elif line.startswith("= "):
                name, _, value = line[2:].partition("=")
                extra[name] = value
            elif line.startswith("@ memory "):
                memory = int(line[len("@ memory "):]) * 1024
    if memory is not None and sanitized(program):
        print("skipped: the address sanitizer cannot run with a memory limit")
        sys.exit(SKIPPED)

    def limit():
        if memory is not None:
            resource.setrlimit(resource.RLIMIT_AS, (memory, memory))

    with tempfile.TemporaryDirectory() as home:
        env = {"HOME": home, "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
               "ORVEX_WINDIR": os.path.join(home, ".config")}
        for k in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            if k in os.environ:
                env[k] = os.environ[k]
        for k, v in extra.items():
            env[k] = v.replace("{home}", home)
        want = [w.replace("{home}", home) for w in want]
        run = subprocess.run([program], input=b"".join(l + b"\n" for l in feed),
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                             cwd=home, env=env, timeout=60, preexec_fn=limit)
    got = run.stdout.decode("utf-8", errors="backslashreplace").split("\n")
    if got and got[-1] == "":
        got.pop()
    ok = True
    if got != want:
        ok = False
        print("output differs:")
        shown = 0
        for i in range(max(len(got), len(want))):
            g = got[i] if i < len(got) else "<none>"
            w = want[i] if i < len(want) else "<none>"
            if g == w:
                continue
            print(f"!! line {i + 1}\n   want: {w[:200]!r}\n   got:  {g[:200]!r}")
            shown += 1
            if shown == 20:
                print("   ...")
                break
    if run.returncode != status:
        ok = False
        print(f"exit status {run.returncode}, wanted {status}")
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
