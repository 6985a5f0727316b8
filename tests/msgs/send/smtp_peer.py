#!/usr/bin/env python3
"""A scripted SMTP server for one session on 127.0.0.1, for the client tests.

It writes the port it listens on to DIR/port, serves one connection and
exits.  What the client sent is kept in DIR: plain.log (every byte received
outside TLS), tls.log (every byte received inside TLS) and message (the
DATA bytes as they came on the wire, up to and without the final ".").
Options choose the replies and the faults.
"""
import argparse
import os
import socket
import ssl
import time

p = argparse.ArgumentParser()
p.add_argument("dir")
p.add_argument("--greeting", default="220 peer ready", help="lines split by |")
p.add_argument("--ehlo", default="250-peer|250-SIZE 1000000|250 8BITMIME")
p.add_argument("--helo", default="250 peer")
p.add_argument("--mail", default="250 ok")
p.add_argument("--rcpt", default="250 ok", help="for every RCPT; or N=reply for the N-th (from 1)")
p.add_argument("--data", default="354 go ahead")
p.add_argument("--end", default="250 queued")
p.add_argument("--silent-after", default="", help="stop answering after this command word")
p.add_argument("--drop-in-body", action="store_true")
p.add_argument("--starttls", action="store_true")
p.add_argument("--implicit-tls", action="store_true")
p.add_argument("--auth", default="", help="mechanisms to offer, e.g. 'PLAIN LOGIN'")
p.add_argument("--cert")
p.add_argument("--key")
a = p.parse_args()

logs = {"plain": open(os.path.join(a.dir, "plain.log"), "ab"),
        "tls": open(os.path.join(a.dir, "tls.log"), "ab")}

srv = socket.socket()
srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
srv.bind(("127.0.0.1", 0))
srv.listen(1)
with open(os.path.join(a.dir, "port.tmp"), "w") as f:
    f.write(str(srv.getsockname()[1]))
os.rename(os.path.join(a.dir, "port.tmp"), os.path.join(a.dir, "port"))
srv.settimeout(30)
conn, _ = srv.accept()
conn.settimeout(30)

ctx = None
if a.cert:
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(a.cert, a.key)
in_tls = False
if a.implicit_tls:
    try:
        conn = ctx.wrap_socket(conn, server_side=True)
    except (ssl.SSLError, OSError):
        raise SystemExit(0)
    in_tls = True

buf = b""


def readline():
    global buf
    while b"\n" not in buf:
        try:
            got = conn.recv(65536)
        except (OSError, ssl.SSLError):
            got = b""
        if not got:
            return None
        logs["tls" if in_tls else "plain"].write(got)
        logs["tls" if in_tls else "plain"].flush()
        buf += got
    line, buf = buf.split(b"\n", 1)
    return line + b"\n"


def reply(text):
    conn.sendall(("\r\n".join(text.split("|")) + "\r\n").encode())


def hang():
    time.sleep(20)
    raise SystemExit(0)


def ehlo_reply():
    lines = a.ehlo.split("|")
    extra = []
    if a.starttls and not in_tls:
        extra.append("STARTTLS")
    if a.auth:
        extra.append("AUTH " + a.auth)
    if extra:
        last = lines[-1]
        lines = lines[:-1] + ["250-" + last[4:]] + ["250-" + e for e in extra[:-1]] + ["250 " + extra[-1]]
    return "|".join(lines)


if a.silent_after == "CONNECT":
    hang()
reply(a.greeting)
rcpt_n = 0
while True:
    line = readline()
    if line is None:
        break
    word = line.split(b" ")[0].split(b":")[0].strip().upper().decode("latin-1")
    if a.silent_after == word:
        hang()
    if word == "EHLO":
        reply(ehlo_reply())
    elif word == "HELO":
        reply(a.helo)
    elif word == "STARTTLS":
        reply("220 go ahead")
        try:
            conn = ctx.wrap_socket(conn, server_side=True)
        except (ssl.SSLError, OSError):
            break
        in_tls = True
    elif word == "AUTH":
        if line.split()[1].upper() == b"LOGIN":
            reply("334 VXNlcm5hbWU6")
            readline()
            reply("334 UGFzc3dvcmQ6")
            readline()
        reply("235 welcome")
    elif word == "MAIL":
        reply(a.mail)
    elif word == "RCPT":
        rcpt_n += 1
        r = a.rcpt
        if "=" in r.split(" ")[0]:
            n, r = r.split("=", 1)
            r = r if int(n) == rcpt_n else "250 ok"
        reply(r)
    elif word == "DATA":
        reply(a.data)
        if not a.data.startswith("354"):
            continue
        body = b""
        while True:
            l = readline()
            if l is None:
                break
            if a.drop_in_body:
                conn.close()
                raise SystemExit(0)
            if l == b".\r\n":
                break
            body += l
        with open(os.path.join(a.dir, "message"), "wb") as f:
            f.write(body)
        reply(a.end)
    elif word == "RSET":
        reply("250 ok")
    elif word == "QUIT":
        reply("221 bye")
        break
    else:
        reply("502 unknown")
conn.close()
