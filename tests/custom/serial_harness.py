#!/usr/bin/env python3
"""The far end of a dial-up line for tests, on a pseudo-terminal.

It plays the modem ("ATZ" answers "OK", "ATDT<number>" answers
"CONNECT 38400"), then a shell account's login ("login:", "Password:",
then the prompt "$ "), then the shell: "telnet HOST PORT" connects to the
TCP port and relays the line to it and back (this harness is the hop
itself; no telnet program runs), printing the telnet client's banner first
and "Connection closed by foreign host." when the server closes.  With
--echo every byte the client sends during a hop is echoed back first, as a
terminal in line mode would.  After --hops sessions it exits, which takes
the line away (the carrier drops).

Usage: serial_harness.py TTYFILE LOG --user U --password P [--hops N] [--echo]
       [--busy N]
It writes the path of the line's device to TTYFILE once it listens.  The
log notes each step; it never holds the password.
"""
import argparse
import os
import select
import socket
import sys
import tty


class Line:
    def __init__(self, fd, log):
        self.fd, self.log, self.buf = fd, log, b""

    def note(self, text):
        self.log.write(text + "\n")
        self.log.flush()

    def send(self, data):
        os.write(self.fd, data)

    def read_line(self):
        """Up to a CR (or LF); None when the client went."""
        while True:
            for end in (b"\r", b"\n"):
                if end in self.buf:
                    line, self.buf = self.buf.split(end, 1)
                    if end == b"\r" and self.buf.startswith(b"\n"):
                        self.buf = self.buf[1:]
                    return line
            try:
                got = os.read(self.fd, 4096)
            except OSError:
                return None
            if not got:
                return None
            self.buf += got


def relay(line, host, port, echo):
    try:
        sock = socket.create_connection((host, port))
    except OSError as e:
        line.send(f"telnet: Unable to connect to remote host: {e}\r\n$ ".encode())
        return
    line.send(f"Trying {host}...\r\nConnected to {host}.\r\nEscape character is '^]'.\r\n".encode())
    pending, line.buf = line.buf, b""
    if pending:
        if echo:
            line.send(pending)
        sock.sendall(pending)
    while True:
        r, _, _ = select.select([line.fd, sock], [], [])
        if sock in r:
            # A peer that resets the connection after its last answer has
            # closed it, as one that shuts it down cleanly has.
            try:
                got = sock.recv(65536)
            except ConnectionResetError:
                got = b""
            if not got:
                break
            line.send(got)
        if line.fd in r:
            try:
                got = os.read(line.fd, 65536)
            except OSError:
                got = b""
            if not got:
                sock.close()
                return
            if echo:
                line.send(got)
            try:
                sock.sendall(got)
            except (BrokenPipeError, ConnectionResetError):
                break
    sock.close()
    line.send(b"Connection closed by foreign host.\r\n$ ")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("ttyfile")
    ap.add_argument("log")
    ap.add_argument("--user", required=True)
    ap.add_argument("--password", required=True)
    ap.add_argument("--hops", type=int, default=0)
    ap.add_argument("--echo", action="store_true")
    ap.add_argument("--busy", type=int, default=0, help="answer BUSY to this many dials first")
    args = ap.parse_args()
    master, slave = os.openpty()
    tty.setraw(slave)
    with open(args.ttyfile + ".tmp", "w") as f:
        f.write(os.ttyname(slave))
    os.replace(args.ttyfile + ".tmp", args.ttyfile)
    log = open(args.log, "a")
    line = Line(master, log)
    # The modem.
    while True:
        cmd = line.read_line()
        if cmd is None:
            return
        cmd = cmd.strip().decode("latin-1")
        if not cmd:
            continue
        line.note("modem: " + cmd)
        line.send(cmd.encode() + b"\r\n")
        if cmd.upper().startswith("ATDT"):
            if args.busy > 0:
                args.busy -= 1
                line.send(b"\r\nBUSY\r\n")
                continue
            line.send(b"\r\nCONNECT 38400\r\n")
            break
        line.send(b"\r\nOK\r\n" if cmd.upper().startswith("AT") else b"\r\nERROR\r\n")
    # The login.
    line.send(b"login: ")
    user = line.read_line()
    line.send(b"\r\nPassword: ")
    password = line.read_line()
    if user is None or password is None:
        return
    ok = user.decode("latin-1") == args.user and password.decode("latin-1") == args.password
    line.note("login: " + user.decode("latin-1") + (" password right" if ok else " password wrong"))
    if not ok:
        line.send(b"\r\nLogin incorrect\r\n")
        return
    line.send(b"\r\nWelcome\r\n$ ")
    # The shell.
    hops = 0
    while True:
        cmd = line.read_line()
        if cmd is None:
            return
        words = cmd.decode("latin-1").split()
        if not words:
            line.send(b"\r\n$ ")
            continue
        line.note("shell: " + " ".join(words))
        if words[0] == "telnet" and len(words) == 3:
            relay(line, words[1], int(words[2]), args.echo)
            hops += 1
            line.note(f"hop {hops} ended")
            if args.hops and hops >= args.hops:
                line.note("hanging up")
                return
        else:
            line.send(f"\r\n{words[0]}: command not found\r\n$ ".encode())


if __name__ == "__main__":
    sys.exit(main())
