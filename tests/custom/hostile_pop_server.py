#!/usr/bin/env python3
"""A POP3 / O-POP server that attacks its client, for tests.

Usage: hostile_pop_server.py PORTFILE MODE [--bind ADDRESS] [--log FILE]

It listens on ADDRESS (default 127.0.0.1) on a free port, writes the port
to PORTFILE and serves one session after another until it is killed.  Every
line the client sends is appended to the log.  It takes any login.  MODE
says how it misbehaves:
  apop         greets with an APOP stamp and offers no STLS (a plain POP3
               server with one message)
  opop-apop    the same as an O-POP server
  stat         STAT counts 2147483647 messages
  uidl         STAT counts 2, UIDL lists without end
  list         STAT counts 2, UIDL lists 2, LIST lists without end
  endless      one message whose RETR answer streams without a line end
  esc          the greeting is an -ERR whose text holds terminal controls
  rset         O-POP: RSET says the maildrop has 2147483647 messages
  opsh         O-POP: OPSH answers digest lines without end
  malformed    O-POP: OPSH answers a line that is no digest
  owho         O-POP: OWHO names the user with terminal controls in the name
"""
import argparse
import os
import socket
import sys

MESSAGE = b"From: a@example.org\r\nSubject: one\r\n\r\nbody\r\n"


def serve(conn, args):
    f = conn.makefile("rb")
    opop = args.mode in ("opop-apop", "rset", "opsh", "malformed", "owho")
    stamp = " <1234.5678@evil.example>" if args.mode in ("apop", "opop-apop") else ""
    if args.mode == "esc":
        conn.sendall(b"-ERR \x1b]0;pwned\x07\x1b[2J closed \xe2\x80\xaeevil\r\n")
        return
    greeting = "+OK OPOP server version 1.0 ready" if opop else "+OK POP3 ready"
    conn.sendall((greeting + stamp + "\r\n").encode())
    log = open(args.log, "ab") if args.log else None
    while True:
        line = f.readline()
        if not line:
            return
        if log:
            log.write(line.rstrip(b"\r\n") + b"\n")
            log.flush()
        words = line.decode("latin-1").split()
        verb = words[0].upper() if words else ""

        def send(text):
            conn.sendall(text if isinstance(text, bytes) else text.encode() + b"\r\n")

        if verb == "CAPA":
            send("+OK\r\nUSER\r\nUIDL\r\n.")
        elif verb in ("USER", "PASS", "APOP", "NOOP", "DELE", "UPDT", "D4IP"):
            send("+OK")
        elif verb == "OMOI":
            send("+OK tell me")
            while f.readline().rstrip(b"\r\n") != b".":
                pass
            send("+OK")
        elif verb == "STAT":
            send("+OK 2147483647 99999999999" if args.mode == "stat" else
                 "+OK 1 %d" % len(MESSAGE) if args.mode in ("apop", "endless") else "+OK 2 300")
        elif verb == "UIDL":
            if args.mode == "uidl":
                send("+OK")
                n = 1
                while True:
                    send(b"".join(b"%d uid-%d\r\n" % (k, k) for k in range(n, n + 1000)))
                    n += 1000
            count = 1 if args.mode in ("apop", "endless") else 2
            send("+OK\r\n" + "".join(f"{k} uid-{k}\r\n" for k in range(1, count + 1)) + ".")
        elif verb == "LIST":
            if args.mode == "list":
                send("+OK")
                while True:
                    send(b"1 100\r\n" * 1000)
            send("+OK\r\n1 %d\r\n." % len(MESSAGE))
        elif verb == "RETR":
            if args.mode == "endless":
                send("+OK")
                chunk = b"x" * 65536
                while True:
                    conn.sendall(chunk)
            send(b"+OK\r\n" + MESSAGE + b".\r\n")
        elif verb == "RSET":
            send("+OK Maildrop has %d messages" % (2147483647 if args.mode == "rset" else 2))
        elif verb == "OPSH":
            if args.mode == "opsh":
                send("+OK")
                while True:
                    send(("0123456789abcdef0123456789abcdef\r\n" * 1000).encode())
            send("+OK\r\nzzz\r\n.")
        elif verb == "OWHO":
            send(b"+OK Evil\x1b]0;pwned\x07 Name\r\n")
        elif verb == "QUIT":
            send("+OK bye")
            return
        else:
            send("-ERR unknown")


def main():
    p = argparse.ArgumentParser()
    p.add_argument("portfile")
    p.add_argument("mode")
    p.add_argument("--bind", default="127.0.0.1")
    p.add_argument("--log")
    args = p.parse_args()
    s = socket.socket()
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.bind((args.bind, 0))
    s.listen(5)
    tmp = args.portfile + ".tmp"
    with open(tmp, "w") as f:
        f.write(str(s.getsockname()[1]))
    os.replace(tmp, args.portfile)
    while True:
        conn, _ = s.accept()
        try:
            serve(conn, args)
        except (BrokenPipeError, ConnectionResetError):
            pass
        finally:
            conn.close()


if __name__ == "__main__":
    sys.exit(main())
