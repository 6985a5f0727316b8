#!/usr/bin/env python3
"""A scripted address lookup service on 127.0.0.1, for the client tests.

Usage: lookup_server.py DIR [SECONDS]
DIR/answers holds one answer a line: the query, a tab, the status line as
sent, and then the address lines, each after a tab.  A query not listed is
answered with status 0 and no addresses; the query "*close*" is answered
by closing without a word.  The server writes its port to DIR/port, appends
every request line it receives to DIR/requests, serves at most 50
connections and ends by itself after SECONDS (60 unless given).
"""
import os
import socket
import sys
import time

d = sys.argv[1]
answers = {}
with open(os.path.join(d, "answers"), encoding="utf-8") as f:
    for line in f:
        line = line.rstrip("\n")
        if not line:
            continue
        parts = line.split("\t")
        answers[parts[0]] = parts[1:]

srv = socket.socket()
srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
srv.bind(("127.0.0.1", 0))
srv.listen(5)
srv.settimeout(1.0)
with open(os.path.join(d, "port.tmp"), "w") as f:
    f.write(str(srv.getsockname()[1]))
os.rename(os.path.join(d, "port.tmp"), os.path.join(d, "port"))

deadline = time.time() + (int(sys.argv[2]) if len(sys.argv) > 2 else 60)
served = 0
while served < 50 and time.time() < deadline:
    try:
        c, _ = srv.accept()
    except socket.timeout:
        continue
    served += 1
    c.settimeout(10)
    data = b""
    while not data.endswith(b"\n"):
        chunk = c.recv(4096)
        if not chunk:
            break
        data += chunk
    request = data.decode("utf-8", "replace").rstrip("\r\n")
    with open(os.path.join(d, "requests"), "a", encoding="utf-8") as f:
        f.write(request + "\n")
    query = request.split(" ", 1)[1] if " " in request else ""
    if query == "*close*":
        c.close()
        continue
    reply = answers.get(query, ["0"])
    c.sendall(("\r\n".join(reply) + "\r\n").encode("utf-8"))
    c.close()
