#!/usr/bin/env python3
"""Opens a mailbox in mutt under a pseudo-terminal and prints the number of
messages its index shows (the "Msgs:" count of its status line), then quits
mutt without changing the file.

Usage: mutt_index.py MUTT MAILBOX HOME

mutt runs as "mutt -F /dev/null -R -f MAILBOX" with HOME as its home (a
scratch directory: mutt may want a Mail directory there) on a terminal of
80 by 24.  A mutt that never shows an index is reported with status 1 and
what it wrote; the deadline only keeps a broken mutt from hanging the test.
"""
import os
import pty
import re
import select
import signal
import struct
import sys
import time

import fcntl
import termios


def main():
    mutt, mailbox, home = sys.argv[1:4]
    os.makedirs(os.path.join(home, "Mail"), exist_ok=True)
    pid, fd = pty.fork()
    if pid == 0:
        env = {"HOME": home, "TERM": "vt100", "LANG": "C.UTF-8", "PATH": "/usr/bin:/bin",
               "MAIL": mailbox, "LINES": "24", "COLUMNS": "80"}
        os.execve(mutt, [mutt, "-F", "/dev/null", "-R", "-f", mailbox], env)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 80, 0, 0))
    seen = b""
    count = None
    deadline = time.monotonic() + 30
    while count is None and time.monotonic() < deadline:
        ready, _, _ = select.select([fd], [], [], 0.5)
        if not ready:
            continue
        try:
            data = os.read(fd, 65536)
        except OSError:
            break
        if not data:
            break
        seen += data
        m = re.search(rb"Msgs:(\d+)", seen)
        if m:
            count = int(m.group(1))
        elif re.search(rb"is not a mailbox|No mailbox", seen):
            count = 0
    # "x" leaves without saving; anything mutt then asks is answered no.
    try:
        os.write(fd, b"x")
        end = time.monotonic() + 5
        while time.monotonic() < end:
            done, _ = os.waitpid(pid, os.WNOHANG)
            if done:
                break
            ready, _, _ = select.select([fd], [], [], 0.2)
            if ready:
                os.read(fd, 65536)
                os.write(fd, b"n")
        else:
            os.kill(pid, signal.SIGKILL)
            os.waitpid(pid, 0)
    except OSError:
        pass
    if count is None:
        sys.stdout.write("mutt showed no index:\n%r\n" % seen[-2000:])
        return 1
    print(count)
    return 0


sys.exit(main())
