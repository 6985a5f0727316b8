#!/usr/bin/env python3
"""Debian's aiosmtpd on 127.0.0.1 for the tests, with scripted faults.

Usage: smtp_server.py DIR [options]

The server listens behind a small recording relay: DIR/wire.log holds every
byte the client sent, as it crossed the wire (ciphertext once TLS is up),
and DIR/replies.log every byte the server answered.  Each message taken is
stored as DIR/msg-N (the DATA as aiosmtpd received it, dot-stuffing undone)
with DIR/env-N beside it: the MAIL FROM address and its parameters, then one
line per recipient.  When it is ready the port is written to DIR/port.  It
runs until it is terminated.

Faults are counted over the server's life, so that a run of several
messages can fail in the middle: "--data 3=554 no" refuses the third message
after its final ".", "--rcpt 2=451 later" defers the second recipient.
"--hold STEP" stops the conversation at a step of the first message and
writes DIR/held once it got there, so that a test can kill the client at
exactly that step.
"""
import argparse
import asyncio
import os
import signal
import socket
import ssl
import threading

from aiosmtpd.controller import Controller
from aiosmtpd.smtp import AuthResult, LoginPassword

p = argparse.ArgumentParser()
p.add_argument("dir")
p.add_argument("--mail", default="", help="N=reply for the N-th MAIL FROM")
p.add_argument("--rcpt", default="", help="N=reply for the N-th RCPT TO")
p.add_argument("--data", default="", help="N=reply after the N-th message's final dot")
p.add_argument("--silent-after-body", default=0, type=int,
               help="stop answering once the N-th message's body has come")
p.add_argument("--drop-in-body", default=0, type=int,
               help="cut the connection inside the N-th message's body")
p.add_argument("--close-after", default=0, type=int,
               help="cut every connection once it has carried N messages, without a word")
p.add_argument("--hold", default="", choices=["", "connect", "mail", "data", "body"],
               help="stop answering at this step of the first message (connect: before the "
                    "greeting; mail, data: once that command came; body: once the final dot "
                    "came, which the server then never sees), and say so in DIR/held")
p.add_argument("--cert")
p.add_argument("--key")
p.add_argument("--login", default="", help="user:password that must log in (inside TLS)")
p.add_argument("--size", default=33554432, type=int, help="the SIZE limit offered")
a = p.parse_args()


def scripted(fault):
    if not fault:
        return 0, ""
    n, reply = fault.split("=", 1)
    return int(n), reply


mail_fault = scripted(a.mail)
rcpt_fault = scripted(a.rcpt)
data_fault = scripted(a.data)
counts = {"mail": 0, "rcpt": 0, "data": 0, "stored": 0}
lock = threading.Lock()


class Handler:
    async def handle_MAIL(self, server, session, envelope, address, options):
        with lock:
            counts["mail"] += 1
            n = counts["mail"]
        if n == mail_fault[0]:
            return mail_fault[1]
        envelope.mail_from = address
        envelope.mail_options.extend(options)
        return "250 OK"

    async def handle_RCPT(self, server, session, envelope, address, options):
        with lock:
            counts["rcpt"] += 1
            n = counts["rcpt"]
        if n == rcpt_fault[0]:
            return rcpt_fault[1]
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        with lock:
            counts["data"] += 1
            n = counts["data"]
        if n == a.silent_after_body:
            await asyncio.sleep(3600)
        if n == data_fault[0]:
            return data_fault[1]
        with lock:
            counts["stored"] += 1
            k = counts["stored"]
        with open(os.path.join(a.dir, "msg-%d" % k), "wb") as f:
            f.write(envelope.original_content)
        with open(os.path.join(a.dir, "env-%d" % k), "w") as f:
            f.write(" ".join([envelope.mail_from] + envelope.mail_options) + "\n")
            for r in envelope.rcpt_tos:
                f.write(r + "\n")
        return "250 2.0.0 stored as %d" % k


def authenticate(server, session, envelope, mechanism, auth_data):
    user, _, password = a.login.partition(":")
    ok = (isinstance(auth_data, LoginPassword) and auth_data.login == user.encode()
          and auth_data.password == password.encode())
    return AuthResult(success=ok, handled=False)


kwargs = {"data_size_limit": a.size, "decode_data": False}
if a.cert:
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(a.cert, a.key)
    kwargs["tls_context"] = ctx
if a.login:
    kwargs.update(authenticator=authenticate, auth_required=True, auth_require_tls=True)
probe = socket.socket()
probe.bind(("127.0.0.1", 0))
inner_port = probe.getsockname()[1]
probe.close()
controller = Controller(Handler(), hostname="127.0.0.1", port=inner_port, **kwargs)
controller.start()

wire = open(os.path.join(a.dir, "wire.log"), "ab", buffering=0)
replies = open(os.path.join(a.dir, "replies.log"), "ab", buffering=0)


HOLD_AT = {"mail": b"MAIL FROM", "data": b"\r\nDATA\r\n", "body": b"\r\n.\r\n"}
holding = asyncio.Event()


def hold():
    holding.set()
    with open(os.path.join(a.dir, "held.tmp"), "w") as f:
        f.write(a.hold + "\n")
    os.rename(os.path.join(a.dir, "held.tmp"), os.path.join(a.dir, "held"))


async def relay(client_r, client_w):
    if a.hold == "connect":
        hold()
        await client_r.read()
        client_w.close()
        return
    server_r, server_w = await asyncio.open_connection("127.0.0.1", inner_port)
    data_seen = 0
    in_body = False
    sent = b""

    async def up():
        nonlocal data_seen, in_body, sent
        try:
            while True:
                b = await client_r.read(65536)
                if not b:
                    break
                wire.write(b)
                if holding.is_set():
                    continue
                if a.hold:
                    sent += b
                    at = HOLD_AT[a.hold]
                    if a.hold == "body":
                        start = sent.find(b"\r\nDATA\r\n")
                        found = start >= 0 and sent.find(at, start + 8) >= 0
                    else:
                        found = at in sent
                    if found:
                        hold()
                        continue
                if in_body and data_seen == a.drop_in_body:
                    client_w.close()
                    server_w.close()
                    return
                server_w.write(b)
                await server_w.drain()
        except (ConnectionError, OSError):
            pass
        server_w.close()

    async def down():
        nonlocal data_seen, in_body
        try:
            while True:
                b = await server_r.read(65536)
                if not b:
                    break
                replies.write(b)
                if holding.is_set():
                    continue
                if b.startswith(b"354"):
                    data_seen += 1
                    in_body = True
                elif in_body:
                    in_body = False
                    client_w.write(b)
                    await client_w.drain()
                    if data_seen == a.close_after:
                        client_w.close()
                        server_w.close()
                        return
                    continue
                client_w.write(b)
                await client_w.drain()
        except (ConnectionError, OSError):
            pass
        client_w.close()

    await asyncio.gather(up(), down())


async def main():
    srv = await asyncio.start_server(relay, "127.0.0.1", 0)
    port = srv.sockets[0].getsockname()[1]
    with open(os.path.join(a.dir, "port.tmp"), "w") as f:
        f.write(str(port))
    os.rename(os.path.join(a.dir, "port.tmp"), os.path.join(a.dir, "port"))
    stop = asyncio.Event()
    asyncio.get_running_loop().add_signal_handler(signal.SIGTERM, stop.set)
    await stop.wait()
    srv.close()


asyncio.run(main())
controller.stop()
