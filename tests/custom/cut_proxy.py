#!/usr/bin/env python3
"""A TCP relay that cuts connections where a test tells it to.

  cut_proxy.py PORT_FILE TARGET_PORT CONTROL_FILE [BIND_ADDRESS]

Listens on a free port of BIND_ADDRESS, 127.0.0.1 unless given (the port
written to PORT_FILE), and relays every
connection to TARGET_PORT.  Before each new connection it reads
CONTROL_FILE, one line "GEN MODE BYTES [PID]":

  pass               relay everything
  drop BYTES         close both sides once BYTES bytes came from the server
  kill BYTES PID     at that point send SIGKILL to PID (a negative PID is a
                     process group), then close both sides
  quitcut            close both sides when the client sends QUIT: its reply
                     never comes (a session in clear text only)
  delerefuse         answer each DELE with "-ERR" in the server's place (a
                     session in clear text only)

BYTES counts the server's bytes over all connections since the line's GEN
changed, so a cut falls anywhere in a session of several connections.
"""
import os
import signal
import socket
import sys
import threading

port_file, target, control = sys.argv[1], int(sys.argv[2]), sys.argv[3]
bind = sys.argv[4] if len(sys.argv) > 4 else "127.0.0.1"
lock = threading.Lock()
state = {"gen": None, "count": 0, "fired": False}


def read_control():
    try:
        words = open(control).read().split()
    except OSError:
        words = []
    if not words:
        return None, "pass", 0, 0
    gen, mode = words[0], words[1]
    limit = int(words[2]) if len(words) > 2 else 0
    pid = int(words[3]) if len(words) > 3 else 0
    return gen, mode, limit, pid


def relay(client):
    gen, mode, limit, pid = read_control()
    with lock:
        if gen != state["gen"]:
            state.update(gen=gen, count=0, fired=False)
    try:
        server = socket.create_connection(("127.0.0.1", target))
    except OSError:
        client.close()
        return
    done = threading.Event()
    to_client = threading.Lock()

    def up():
        pending = b""
        try:
            while not done.is_set():
                data = client.recv(65536)
                if not data:
                    break
                if mode not in ("quitcut", "delerefuse"):
                    server.sendall(data)
                    continue
                pending += data
                while b"\n" in pending:
                    line, pending = pending.split(b"\n", 1)
                    word = line.split(b" ", 1)[0].strip().upper()
                    if mode == "quitcut" and word == b"QUIT":
                        done.set()
                        for s in (client, server):
                            try:
                                s.shutdown(socket.SHUT_RDWR)
                            except OSError:
                                pass
                        return
                    if mode == "delerefuse" and word == b"DELE":
                        with to_client:
                            client.sendall(b"-ERR the test refuses to delete\r\n")
                        continue
                    server.sendall(line + b"\n")
        except OSError:
            pass
        try:
            server.shutdown(socket.SHUT_WR)
        except OSError:
            pass

    t = threading.Thread(target=up, daemon=True)
    t.start()
    try:
        while True:
            data = server.recv(65536)
            if not data:
                break
            cut = False
            with lock:
                if mode in ("drop", "kill") and not state["fired"]:
                    room = limit - state["count"]
                    if len(data) >= room:
                        data = data[:max(room, 0)]
                        state["fired"] = True
                        cut = True
                    state["count"] += len(data)
            if data:
                with to_client:
                    client.sendall(data)
            if cut:
                if mode == "kill" and pid:
                    try:
                        if pid < 0:
                            os.killpg(-pid, signal.SIGKILL)
                        else:
                            os.kill(pid, signal.SIGKILL)
                    except OSError:
                        pass
                break
    except OSError:
        pass
    done.set()
    for s in (client, server):
        try:
            s.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        s.close()


def main():
    ls = socket.socket()
    ls.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    ls.bind((bind, 0))
    ls.listen(16)
    tmp = port_file + ".tmp"
    with open(tmp, "w") as f:
        f.write(str(ls.getsockname()[1]))
    os.rename(tmp, port_file)
    while True:
        c, _ = ls.accept()
        threading.Thread(target=relay, args=(c,), daemon=True).start()


main()
