#!/usr/bin/env python3
"""Runs a command-language test through orvex-term on a pseudo-terminal.

The program's standard input, output and error are the terminal, so it
behaves as it does for a user typing: it shows its prompt, the terminal
echoes what is typed, and Ctrl-D on an empty line is an end of input.

A test file holds lines of these kinds:
  "$ text"     the text typed, then Enter, once the prompt has come
  "$\\ text"    the same, with Python escapes in the text (\\x17 for
               Ctrl-W, \\t for a tab, ...), all typed at once
  "+ text"     the text typed without Enter, once the prompt has come
  "^ K"        the control key K typed (D for Ctrl-D, C for Ctrl-C, which
               interrupts: the terminal is the program's controlling
               terminal), once the prompt has come
  "% text"     the prompt from now on ("Msg 1 of 1: " at the start, the
               system mailbox holding one message)
  "> text"     a line the program must come to write, after the lines
               already matched (other lines may come between, such as
               the echo of what was typed)
  "< text"     text the program must come to write, not necessarily a
               whole line (a prompt)
  "- text"     text the program must never write (checked at the end,
               over all it wrote)
  "-\\ text"    the same, with Python escapes in the text, checked against
               the bytes as they came (\\x9b is that byte, not text)
  "~"          all the program wrote is well-formed UTF-8 holding no
               control character but tab, line end, carriage return and
               backspace (checked at the end)
  "@ copy SOURCE PATH"  the file SOURCE below tests/data is copied to PATH
               below the home before the program starts
  "@ same PATH SOURCE"  once the program has ended, the file PATH below the
               home holds exactly the bytes of SOURCE below tests/data
  "? N"        the exit status the program must end with (default 0)
  "@ within N" the program must end within N seconds of the last step
               (default 30)
  "= N=V"      the environment variable N is V ("{home}" in V is the home)
  "@ size CxR" the terminal's window is C columns by R rows: before the
               first other step, as the program starts (otherwise the
               terminal has no size), later a change of its size, which
               the system tells the program by SIGWINCH
  "<< PATH"    a file placed at PATH below the home before the program
               starts; its lines follow as "| text" lines ("|" alone: an
               empty line)
Other lines are comments.  Each line is acted on once everything expected
before it has appeared; what is expected must appear within 30 seconds.
Keys are typed only at a prompt, as a user would type them: a key typed
right after a "<" line answers what that line waited for instead.
The program runs in a fresh home directory and must end by itself once
the lines are done.
"""
import fcntl
import os
import re
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import termios
import time

TIMEOUT = 30
DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, "data")
# What a terminal may be sent besides printable UTF-8: the line editor's own
# moves and the line ends.
CONTROLS = re.compile("[\x00-\x07\x0b-\x0c\x0e-\x1f\x7f-\x9f]")


def set_size(fd, size):
    columns, rows = size
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))


class Terminal:
    def __init__(self, program, env, cwd, size):
        self.master, slave = os.openpty()
        if size:
            set_size(self.master, size)

        # The terminal is the program's controlling terminal, so that the
        # signal keys (Ctrl-C) send their signals as they do for a user.
        def own_terminal():
            os.setsid()
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)

        self.proc = subprocess.Popen([program], stdin=slave, stdout=slave, stderr=slave,
                                     env=env, cwd=cwd, preexec_fn=own_terminal)
        os.close(slave)
        self.output = ""  # line ends as "\n"
        self.raw = b""     # the bytes as they came
        self.seen = 0     # how much of the output the expectations used
        self.closed = False

    def pump(self, timeout):
        if self.closed:
            time.sleep(timeout)
            return
        ready, _, _ = select.select([self.master], [], [], timeout)
        if not ready:
            return
        try:
            data = os.read(self.master, 65536)
        except OSError:  # the program ended and closed the terminal
            data = b""
        if not data:
            self.closed = True
            return
        self.raw += data
        self.output += data.decode("utf-8", errors="backslashreplace").replace("\r\n", "\n")

    def expect(self, find):
        """Waits until find(output, start) gives the end of a match."""
        deadline = time.monotonic() + TIMEOUT
        while True:
            end = find(self.output, self.seen)
            if end is not None:
                self.seen = end
                return True
            if time.monotonic() > deadline or (self.closed and self.proc.poll() is not None):
                return False
            self.pump(0.05)

    def type(self, data):
        os.write(self.master, data)

    def finish(self, within=TIMEOUT):
        deadline = time.monotonic() + within
        while self.proc.poll() is None and time.monotonic() < deadline:
            self.pump(0.05)
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
            return None
        while not self.closed:
            self.pump(0.05)
        return self.proc.returncode


def whole_line(text):
    def find(output, start):
        pos = start
        while True:
            at = output.find(text + "\n", pos)
            if at < 0:
                return None
            if at == 0 or output[at - 1] == "\n":
                return at + len(text) + 1
            pos = at + 1
    return find


def at_prompt(text):
    """The prompt counts only as the last thing written: the program shows
    it and waits.  A prompt shown again inside a line being edited, with the
    line after it, is no place to type ahead."""
    def find(output, start):
        at = output.rfind(text, start)
        return at + len(text) if at >= 0 and at + len(text) == len(output) else None
    return find


def anywhere(text):
    def find(output, start):
        at = output.find(text, start)
        return None if at < 0 else at + len(text)
    return find


def main():
    program, test = sys.argv[1], sys.argv[2]
    steps, status, extra, never, files = [], 0, {}, [], {}
    never_bytes, plain, copies, same = [], False, [], []
    start_size, current_file, within = None, None, TIMEOUT
    with open(test, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("| ") or line == "|":
                files[current_file].append(line[2:])
                continue
            current_file = None
            if line.startswith("@ within "):
                within = float(line[9:])
            elif line.startswith("@ size "):
                columns, _, rows = line[7:].strip().partition("x")
                size = (int(columns), int(rows))
                if steps:
                    steps.append(("size", size))
                else:
                    start_size = size
            elif line.startswith("<< "):
                current_file = line[3:].strip()
                files[current_file] = []
            elif line.startswith("$ ") or line == "$":
                steps.append(("type", line[2:].encode("utf-8") + b"\r"))
            elif line.startswith("$\\ "):
                text = line[3:].encode("utf-8").decode("unicode_escape").encode("latin-1")
                steps.append(("type", text + b"\r"))
            elif line.startswith("+ "):
                steps.append(("type", line[2:].encode("utf-8")))
            elif line.startswith("^ "):
                key = line[2:].strip().upper()
                steps.append(("type", bytes([ord(key) & 0x1f])))
            elif line.startswith("> ") or line == ">":
                steps.append(("line", line[2:]))
            elif line.startswith("< "):
                steps.append(("text", line[2:]))
            elif line.startswith("% "):
                steps.append(("prompt", line[2:]))
            elif line.startswith("- "):
                never.append(line[2:])
            elif line.startswith("-\\ "):
                never_bytes.append(line[3:].encode("utf-8").decode("unicode_escape")
                                   .encode("latin-1"))
            elif line == "~":
                plain = True
            elif line.startswith("@ copy "):
                copies.append(line[7:].split())
            elif line.startswith("@ same "):
                same.append(line[7:].split())
            elif line.startswith("? "):
                status = int(line[2:])
            elif line.startswith("= "):
                name, _, value = line[2:].partition("=")
                extra[name] = value

    with tempfile.TemporaryDirectory() as home, tempfile.TemporaryDirectory() as tmp:
        env = {"HOME": home, "PATH": os.environ.get("PATH", "/usr/bin:/bin"), "TERM": "dumb",
               "ORVEX_WINDIR": os.path.join(home, ".config"), "TMPDIR": tmp}
        for k in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            if k in os.environ:
                env[k] = os.environ[k]
        for k, v in extra.items():
            env[k] = v.replace("{home}", home)
        for source, path in copies:
            shutil.copyfile(os.path.join(DATA, source), os.path.join(home, path))
        if "MAIL" not in extra:
            # The system mailbox: one message, so that the start goes on.
            env["MAIL"] = os.path.join(home, "inbox")
            with open(env["MAIL"], "w", encoding="utf-8") as f:
                f.write("From tester Mon Jan  1 09:00:00 2024\nSubject: welcome\n\nhello\n")
        for path, lines in files.items():
            full = os.path.join(home, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as out:
                out.write("".join(text + "\n" for text in lines))
        term = Terminal(program, env, home, start_size)
        ok = True
        prompt = "Msg 1 of 1: "
        previous = None
        for kind, value in steps:
            if kind == "prompt":
                prompt = value
                continue
            if kind == "size":
                set_size(term.master, value)
                continue
            if kind == "type":
                if previous != "text" and not term.expect(at_prompt(prompt)):
                    ok = False
                    print(f"the prompt never came: {prompt!r}")
                    break
                term.type(value)
                previous = kind
                continue
            previous = kind
            value = value.replace("{home}", home)
            find = whole_line(value) if kind == "line" else anywhere(value)
            if not term.expect(find):
                ok = False
                print(f"never came: {value!r}")
                break
        returncode = term.finish(within)
        for path, source in same:
            if not ok:
                break
            with open(os.path.join(DATA, source), "rb") as g:
                want = g.read()
            try:
                with open(os.path.join(home, path), "rb") as f:
                    ok = f.read() == want
            except OSError:
                ok = False
            if not ok:
                print(f"{path} does not hold the bytes of {source}")
    for text in never:
        if ok and text in term.output:
            ok = False
            print(f"came, but never should have: {text!r}")
    for data in never_bytes:
        if ok and data in term.raw:
            ok = False
            print(f"came, but never should have: {data!r}")
    if ok and plain:
        try:
            bad = CONTROLS.search(term.raw.decode("utf-8"))
            if bad:
                ok = False
                at = bad.start()
                print(f"a control came: {term.raw.decode('utf-8')[max(0, at - 40):at + 10]!r}")
        except UnicodeDecodeError as e:
            ok = False
            print(f"what came is not UTF-8: {term.raw[max(0, e.start - 40):e.end + 10]!r}")
    if ok and returncode != status:
        ok = False
        print("the program did not end" if returncode is None
              else f"exit status {returncode}, wanted {status}")
    if not ok:
        print("output after the last match:")
        print(term.output[term.seen:][-3000:])
    sys.exit(0 if ok else 1)


if __name__ == "__main__":
    main()
