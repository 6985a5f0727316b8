#!/usr/bin/env python3
"""Runs a full-screen mail reader under a pseudo-terminal of 80x24 until its
first screen shows a text, then types the keys that quit it; prints the
seconds from start to exit and the peak resident memory of the process in
kilobytes ("seconds kilobytes"), as /usr/bin/time -f '%e %M' does.

Usage: pty_first_screen.py TEXT KEYS COMMAND [ARG ...]
TEXT is what the first screen holds once it is drawn (a bytes match on the
output), KEYS what is typed then (Python escapes allowed, as "q").
"""
import fcntl
import os
import pty
import select
import struct
import sys
import termios
import time


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    want = sys.argv[1].encode()
    keys = sys.argv[2].encode().decode("unicode_escape").encode("latin-1")
    argv = sys.argv[3:]
    start = time.monotonic()
    pid, fd = pty.fork()
    if pid == 0:
        os.environ["TERM"] = "vt100"
        os.environ["LINES"], os.environ["COLUMNS"] = "24", "80"
        os.execvp(argv[0], argv)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 80, 0, 0))
    seen, sent = b"", False
    while True:
        ready, _, _ = select.select([fd], [], [], float(os.environ.get("PTY_WAIT", "120")))
        if not ready:
            sys.stderr.write("pty_first_screen: no %r in %r\n" % (want, seen[-400:]))
            os.kill(pid, 9)
            break
        try:
            data = os.read(fd, 65536)
        except OSError:
            break
        if not data:
            break
        if not sent:
            seen = (seen + data)[-65536:]
            if want in seen:
                os.write(fd, keys)
                sent = True
    _, status, usage = os.wait4(pid, 0)
    seconds = time.monotonic() - start
    print(f"{seconds:.2f} {usage.ru_maxrss}")
    sys.exit(0 if sent and os.WIFEXITED(status) else 1)


if __name__ == "__main__":
    main()
