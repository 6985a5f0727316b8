#!/usr/bin/env python3
"""Runs a command-language script test through orvex-term.

A test file holds lines of these kinds:
  "$ text"     a line fed to the program's standard input
  "$\\ text"    the same, with the escapes \\0, \\xNN, \\t and \\\\ in the text
               standing for a NUL, the byte NN, a tab and a backslash
  "$*N text"   one line made of the text repeated N times
  "+ text"     text fed without a line end
  "> text"     a line the program must write (standard output and standard
               error together, in order)
  ">*N text"   N such lines, all the same
  ">~ regex"   a line the program must write that the regular expression
               (Python's re, matching the whole line) describes
  "! SIG"      the signal SIG (INT, TERM, ...) is sent once the program has
               written every line expected before this one and waits for
               input; the input after it is fed once the lines expected
               between the two have been written
  "? N"        the exit status the program must end with (default 0)
  "= N=V"      the environment variable N is V ("{home}" in V is the home)
  "@ memory K" the program's address space is limited to K kilobytes; the
               test is skipped (status 77) for a program built with the
               address sanitizer, which needs far more
  "& ARGS"     arguments of the program, split as a shell splits words
               (several such lines add up); without them the program runs
               with none
  "@ library"  the program's library directory is copied to {home}/lib
               (before any file is placed), for a test that runs it with
               "-L {home}/lib" and files of its own there
  "< PATH"     a file placed at PATH below the home (replacing one there);
               its lines follow as "| text" lines ("|" alone: an empty line)
  "<+ PATH"    the same, the lines added to the end of the file at PATH
  "| text"     a line of the file named last
In every text "{home}" is the home and "{lib}" the program's own library
directory.  Other lines are comments.  The program runs in a fresh home
directory, which is also its working directory, as the user "tester"
(USER) named "Test User" (NAME).  Its system mailbox (MAIL) is {home}/inbox,
holding one message, unless the test sets MAIL.
Without "!" lines the whole input is fed at once; with them it is fed a
piece at a time, each signal in its place.
"""
import os
import platform
import re
import resource
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time

# The message of the system mailbox every test has unless it names its own.
INBOX = ("From tester Mon Jan  1 09:00:00 2024\n"
         "From: tester\nSubject: welcome\nDate: Mon, 01 Jan 2024 09:00:00 +0000\n\n"
         "The mailbox of the tests.\n")

# How long the program is given to go back to its read once the output
# expected so far has appeared, where the system does not show it.
SETTLE = 0.3
# The number of the read system call, by machine.
READ_CALL = {"x86_64": "0", "aarch64": "63"}.get(platform.machine())


def reading_input(pid):
    """True when the process is blocked reading its standard input; None
    when the system does not tell."""
    if READ_CALL is None:
        return None
    try:
        with open(f"/proc/{pid}/syscall", encoding="ascii") as f:
            fields = f.read().split()
    except OSError:
        return None
    return len(fields) > 1 and fields[0] == READ_CALL and int(fields[1], 16) == 0


def wait_until_reading(pid):
    """Waits until the process sits in its read of standard input (seen twice
    in a row, so that a read about to return does not count)."""
    deadline = time.monotonic() + 30
    seen = 0
    while time.monotonic() < deadline:
        state = reading_input(pid)
        if state is None:
            time.sleep(SETTLE)
            return
        seen = seen + 1 if state else 0
        if seen >= 2:
            return
        time.sleep(0.05)


def run_with_signals(command, steps, env, cwd):
    """Feeds the steps one by one; returns (output, exit status)."""
    proc = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, cwd=cwd, env=env)
    out = bytearray()
    lock = threading.Lock()

    def reader():
        while True:
            chunk = proc.stdout.read1(65536)
            if not chunk:
                return
            with lock:
                out.extend(chunk)

    thread = threading.Thread(target=reader, daemon=True)
    thread.start()

    def wait_for(lines):
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            with lock:
                if out.count(b"\n") >= lines:
                    return
            time.sleep(0.01)

    expected = 0
    signalled = False
    for kind, value in steps:
        if kind == "want":
            expected += 1
        elif kind == "feed":
            if signalled:
                wait_for(expected)
                signalled = False
            proc.stdin.write(value)
            proc.stdin.flush()
        else:
            wait_for(expected)
            wait_until_reading(proc.pid)
            proc.send_signal(getattr(signal, "SIG" + value))
            signalled = True
    proc.stdin.close()
    status = proc.wait(timeout=60)
    thread.join(timeout=10)
    return bytes(out), status

SKIPPED = 77


class Pattern(str):
    """An expected line given as a regular expression."""

    def matches(self, line):
        return re.fullmatch(str(self), line) is not None


def same(got, want):
    return want.matches(got) if isinstance(want, Pattern) else got == want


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
    feed, want, status, extra, memory, steps = [], [], 0, {}, None, []
    args, files, library = [], [], False
    with open(test, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("$ ") or line == "$":
                feed.append(line[2:].encode("utf-8"))
                steps.append(("feed", feed[-1] + b"\n"))
            elif line.startswith("$\\ "):
                feed.append(unescape(line[3:]))
                steps.append(("feed", feed[-1] + b"\n"))
            elif line.startswith("$*"):
                n, text = repeated(line, "$*")
                feed.append(text.encode("utf-8") * n)
                steps.append(("feed", feed[-1] + b"\n"))
            elif line.startswith("+ "):
                steps.append(("feed", line[2:].encode("utf-8")))
            elif line.startswith("! "):
                steps.append(("signal", line[2:].strip()))
            elif line.startswith("> ") or line == ">":
                want.append(line[2:])
                steps.append(("want", line[2:]))
            elif line.startswith(">~ "):
                want.append(Pattern(line[3:]))
                steps.append(("want", line[3:]))
            elif line.startswith(">*"):
                n, text = repeated(line, ">*")
                want.extend([text] * n)
                steps.extend([("want", text)] * n)
            elif line.startswith("? "):
                status = int(line[2:])
            elif line.startswith("= "):
                name, _, value = line[2:].partition("=")
                extra[name] = value
            elif line.startswith("@ memory "):
                memory = int(line[len("@ memory "):]) * 1024
            elif line == "@ library":
                library = True
            elif line.startswith("& "):
                args.extend(shlex.split(line[2:]))
            elif line.startswith("<+ ") or line.startswith("< "):
                append, _, path = line.partition(" ")
                files.append((path, append == "<+", []))
            elif line.startswith("| ") or line == "|":
                files[-1][2].append(line[2:])
    if memory is not None and sanitized(program):
        print("skipped: the address sanitizer cannot run with a memory limit")
        sys.exit(SKIPPED)

    def limit():
        if memory is not None:
            resource.setrlimit(resource.RLIMIT_AS, (memory, memory))

    lib = os.path.join(os.path.dirname(os.path.realpath(program)), "lib")
    with tempfile.TemporaryDirectory() as made, tempfile.TemporaryDirectory() as tmp:
        home = os.path.realpath(made)

        def fill(text):
            return text.replace("{home}", home).replace("{lib}", lib)

        env = {"HOME": home, "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
               "ORVEX_WINDIR": os.path.join(home, ".config"),
               "USER": "tester", "NAME": "Test User", "TMPDIR": tmp}
        for k in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            if k in os.environ:
                env[k] = os.environ[k]
        for k, v in extra.items():
            env[k] = fill(v)
        if "MAIL" not in extra:
            env["MAIL"] = os.path.join(home, "inbox")
            with open(env["MAIL"], "w", encoding="utf-8") as f:
                f.write(INBOX)
        want = [w if isinstance(w, Pattern) else fill(w) for w in want]
        if library:
            shutil.copytree(lib, os.path.join(home, "lib"))
        for path, append, lines in files:
            target = os.path.join(home, path)
            os.makedirs(os.path.dirname(target), exist_ok=True)
            with open(target, "a" if append else "w", encoding="utf-8") as f:
                f.write("".join(fill(l) + "\n" for l in lines))
        command = [program] + [fill(a) for a in args]
        if any(kind == "signal" for kind, _ in steps):
            output, returncode = run_with_signals(command, steps, env, home)
        else:
            run = subprocess.run(command, input=b"".join(l + b"\n" for l in feed),
                                 stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                 cwd=home, env=env, timeout=60, preexec_fn=limit)
            output, returncode = run.stdout, run.returncode
    got = output.decode("utf-8", errors="backslashreplace").split("\n")
    if got and got[-1] == "":
        got.pop()
    ok = True
    if len(got) != len(want) or not all(same(g, w) for g, w in zip(got, want)):
        ok = False
        print("output differs:")
        shown = 0
        for i in range(max(len(got), len(want))):
            g = got[i] if i < len(got) else "<none>"
            w = want[i] if i < len(want) else "<none>"
            if i < len(got) and i < len(want) and same(g, w):
                continue
            print(f"!! line {i + 1}\n   want: {w[:200]!r}\n   got:  {g[:200]!r}")
            shown += 1
            if shown == 20:
                print("   ...")
                break
    if returncode != status:
        ok = False
        print(f"exit status {returncode}, wanted {status}")
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
