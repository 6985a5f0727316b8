#!/usr/bin/env python3
"""A small O-POP server for tests: the POP3 core, the client verbs and the
synchronisation verbs, over one mbox maildrop.

Digests, superhashes and buckets are computed by digest_oracle (an
independent reading written from the description of the digests, never the
engine's code).  The maildrop file is rewritten at UPDT and at QUIT.

Usage: opop_server.py MAILDROP PORTFILE [--user U --password P]
       [--library DIR] [--prefs FILE] [--realname NAME] [--log FILE]
       [--serve NAME=PATH ...] [--cut-oget N] [--prefs-reply TEXT]
It listens on 127.0.0.1 on a free port, writes the port to PORTFILE and
serves one session after another until it is killed.
"""
import argparse
import email.utils
import hashlib
import json
import os
import re
import socket
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import digest_oracle  # noqa: E402

EMPTY = hashlib.md5(b"").digest()


# Each byte with its bits in the other order: the code reads a byte's bits
# least significant first.
REVERSED = bytes(int(f"{b:08b}"[::-1], 2) for b in range(256))


def code_of(d):
    """The 64-bit bucket code: bit i of the code (from the top) is bit
    i mod 8, least significant first, of byte i div 8."""
    return int.from_bytes(d[:8].translate(REVERSED), "big")


def superhash(digests):
    return hashlib.md5(digest_oracle.normalise(b"".join(sorted(set(digests))))).digest()


def ranges(numbers):
    nums = sorted(set(numbers))
    out, i = [], 0
    while i < len(nums):
        j = i
        while j + 1 < len(nums) and nums[j + 1] == nums[j] + 1:
            j += 1
        out.append(str(nums[i]) if i == j else f"{nums[i]}-{nums[j]}")
        i = j + 1
    return ",".join(out)


def parse_ranges(text):
    out = set()
    for item in text.split(","):
        if "-" in item[1:]:
            lo, hi = item.split("-", 1)
            out.update(range(int(lo), int(hi) + 1))
        else:
            out.add(int(item))
    return out


# The digests of each message text met in this process: the maildrop is
# read again at every session and every UPDT, and only texts not met before
# cost their digests.
DIGESTS = {}


class Message:
    def __init__(self, from_line, text):
        self.from_line = from_line
        self.text = text
        self.deleted = False
        if text not in DIGESTS:
            DIGESTS[text] = digest_oracle.digests(text)
        key, head = DIGESTS[text]
        self.key, self.head = key, head
        self.code = code_of(key)
        m = re.search(rb"^Status:[ \t]*([^\r\n]*)", text.split(b"\n\n", 1)[0], re.M | re.I)
        self.status = 0 if m and b"R" in m.group(1) else 0x80

    def date(self):
        m = re.search(rb"^Date:[ \t]*([^\r\n]*)", self.text.split(b"\n\n", 1)[0], re.M | re.I)
        if not m:
            return 0
        try:
            return int(email.utils.parsedate_to_datetime(m.group(1).decode("latin-1")).timestamp())
        except (TypeError, ValueError):
            return 0


def load(path):
    msgs = []
    if not os.path.exists(path):
        return msgs
    data = open(path, "rb").read()
    seps = list(re.finditer(rb"^From [^\n]*\n", data, re.M))
    for i, m in enumerate(seps):
        end = seps[i + 1].start() if i + 1 < len(seps) else len(data)
        body = data[m.end():end]
        if i + 1 < len(seps) and body.endswith(b"\n\n"):
            body = body[:-1]
        msgs.append(Message(m.group(0).rstrip(b"\n").decode("latin-1"), body))
    return msgs


def save(path, msgs):
    out = []
    for m in msgs:
        if m.deleted:
            continue
        text = m.text if m.text.endswith(b"\n") else m.text + b"\n"
        out.append(m.from_line.encode("latin-1") + b"\n" + text)
    tmp = path + ".new"
    with open(tmp, "wb") as f:
        f.write(b"\n".join(out))
    os.replace(tmp, path)


class Session:
    def __init__(self, conn, args):
        self.conn, self.args = conn, args
        self.buf = b""
        self.msgs = load(args.maildrop)
        self.indexed_list, self.index = None, {}
        self.user = None
        self.authed = False
        self.log = open(args.log, "a") if args.log else None
        # What went over the link: lines and bytes each way.
        self.counts = {"client_lines": 0, "client_bytes": 0, "server_lines": 0, "server_bytes": 0}

    def send(self, line):
        if self.log:
            self.log.write("S: " + line + "\n")
            self.log.flush()
        data = line.encode("latin-1") + b"\r\n"
        self.counts["server_lines"] += 1
        self.counts["server_bytes"] += len(data)
        self.conn.sendall(data)

    def readline(self):
        while b"\n" not in self.buf:
            got = self.conn.recv(65536)
            if not got:
                return None
            self.buf += got
        line, self.buf = self.buf.split(b"\n", 1)
        self.counts["client_lines"] += 1
        self.counts["client_bytes"] += len(line) + 1
        line = line.rstrip(b"\r")
        if self.log:
            shown = "PASS ****" if line.startswith(b"PASS ") else line.decode("latin-1")
            self.log.write("C: " + shown + "\n")
            self.log.flush()
        return line

    def read_block(self):
        """Lines up to a lone ".", unstuffed."""
        lines = []
        while True:
            line = self.readline()
            if line is None:
                return None
            if line == b".":
                return lines
            if line.startswith(b"."):
                line = line[1:]
            lines.append(line)

    def send_block(self, lines):
        for line in lines:
            if line.startswith("."):
                line = "." + line
            self.send(line)
        self.send(".")

    def live(self, n):
        if 1 <= n <= len(self.msgs):
            return self.msgs[n - 1]
        return None

    def bucket_members(self, depth, b):
        """The numbers of the messages in bucket b at depth, from an index
        per depth: a request costs what its answer holds, not a pass over
        the maildrop.  The index follows the list as messages are added to
        it, and is made again for a list loaded afresh."""
        if self.indexed_list is not self.msgs:
            self.indexed_list, self.index = self.msgs, {}
        table, done = self.index.get(depth, ({}, 0))
        shift = 64 - depth
        for i in range(done, len(self.msgs)):
            code = self.msgs[i].code
            table.setdefault(code >> shift if depth else 0, []).append(i + 1)
        self.index[depth] = (table, len(self.msgs))
        return table.get(b, [])

    def digest_of(self, m, key_only):
        return m.key if key_only else m.head

    def run(self):
        self.send("+OK POP3 server ready" if self.args.plain else "+OK OPOP server version 1.0 ready")
        while True:
            line = self.readline()
            if line is None:
                return
            words = line.decode("latin-1").split(" ")
            verb, rest = words[0].upper(), words[1:]
            handler = getattr(self, "do_" + verb, None)
            if verb not in ("USER", "PASS", "QUIT", "CAPA") and not self.authed:
                self.send("-ERR not logged in")
                continue
            if handler is None:
                self.send("-ERR unknown command")
                continue
            try:
                if handler(rest) == "quit":
                    return
            except (ValueError, IndexError):
                self.send("-ERR bad arguments")

    # The POP3 core.
    def do_CAPA(self, rest):
        self.send("+OK")
        self.send_block(["USER", "UIDL", "TOP"])

    def do_USER(self, rest):
        self.user = rest[0] if rest else ""
        self.send("+OK")

    def do_PASS(self, rest):
        if self.user == self.args.user and " ".join(rest) == self.args.password:
            self.authed = True
            self.send("+OK logged in")
        else:
            self.send("-ERR invalid password")

    def do_STAT(self, rest):
        live = [m for m in self.msgs if not m.deleted]
        self.send(f"+OK {len(live)} {sum(len(m.text) for m in live)}")

    def do_LIST(self, rest):
        self.send("+OK")
        self.send_block([f"{i} {len(m.text)}" for i, m in enumerate(self.msgs, 1) if not m.deleted])

    def do_UIDL(self, rest):
        self.send("+OK")
        self.send_block([f"{i} {m.key.hex()}" for i, m in enumerate(self.msgs, 1) if not m.deleted])

    def retr(self, rest):
        m = self.live(int(rest[0]))
        if m is None or m.deleted:
            self.send("-ERR no such message")
            return
        self.send("+OK")
        self.send_block(m.text.decode("latin-1").split("\n")[:-1] if m.text.endswith(b"\n")
                        else m.text.decode("latin-1").split("\n"))

    do_RETR = retr
    do_ORTR = retr

    def do_DELE(self, rest):
        m = self.live(int(rest[0]))
        if m is None or m.deleted:
            self.send("-ERR no such message")
            return
        m.deleted = True
        self.send("+OK")

    def do_NOOP(self, rest):
        self.send("+OK")

    def do_RSET(self, rest):
        for m in self.msgs:
            m.deleted = False
        self.send(f"+OK Maildrop has {len(self.msgs)} messages")

    def do_QUIT(self, rest):
        if self.authed:
            save(self.args.maildrop, self.msgs)
        self.send("+OK bye")
        return "quit"

    # The synchronisation verbs.
    def do_UPDT(self, rest):
        save(self.args.maildrop, self.msgs)
        self.msgs = load(self.args.maildrop)
        self.send("+OK")

    def do_OST2(self, rest):
        self.send("+OK")
        self.send_block([f"{n} {self.msgs[n - 1].status}" for n in sorted(parse_ranges(rest[0]))
                         if self.live(n)])

    def do_OPSH(self, rest):
        depth, buckets, key_only, members = int(rest[0]), parse_ranges(rest[1]), rest[2] == "1", \
            parse_ranges(rest[3])
        by_bucket = {b: [] for b in buckets}
        for n in members:
            m = self.live(n)
            if m is None:
                continue
            b = m.code >> (64 - depth) if depth else 0
            if b in by_bucket:
                by_bucket[b].append(self.digest_of(m, key_only))
        self.send("+OK")
        self.send_block([digest_oracle.text(superhash(by_bucket[b])) for b in sorted(buckets)])

    def do_OHB2(self, rest):
        depth, b, key_only = int(rest[0]), int(rest[1]), rest[2] == "1"
        self.send("+OK")
        self.send_block([f"{i}:{digest_oracle.text(self.msgs[i - 1].key)}:"
                         f"{digest_oracle.text(self.msgs[i - 1].head)}"
                         for i in self.bucket_members(depth, b)])

    def do_OHBM(self, rest):
        depth, b = int(rest[0]), int(rest[1])
        members = self.bucket_members(depth, b)
        self.send("+OK " + (ranges(members) if members else "0"))

    def do_OMSG(self, rest):
        self.send("+OK send the message")
        lines = self.read_block()
        if lines is None or not lines or not lines[0].startswith(b"From "):
            self.send("-ERR no From line")
            return
        self.msgs.append(Message(lines[0].decode("latin-1"), b"\n".join(lines[1:]) + b"\n"))
        self.send("+OK stored")

    def one(self, rest):
        m = self.live(int(rest[0]))
        if m is None:
            self.send("-ERR no such message")
        return m

    def do_OMHK(self, rest):
        m = self.one(rest)
        if m:
            self.send("+OK")
            self.send_block([digest_oracle.text(m.key)])

    def do_OMHQ(self, rest):
        m = self.one(rest)
        if m:
            self.send("+OK")
            self.send_block([digest_oracle.text(m.head)])

    def do_ODAT(self, rest):
        m = self.one(rest)
        if m:
            self.send(f"+OK {m.date()}")

    def do_OSIZ(self, rest):
        m = self.one(rest)
        if m:
            self.send(f"+OK {len(m.text)}")

    def do_OSTS(self, rest):
        m = self.one(rest)
        if m:
            self.send(f"+OK {m.status}")

    def do_OSST(self, rest):
        m = self.one(rest)
        if m:
            mask, value = int(rest[1]), int(rest[2])
            m.status = (m.status & ~mask) | (value & mask)
            self.send("+OK")

    def do_OSMY(self, rest):
        m = self.one(rest)
        if m:
            self.send(f"+OK message {rest[0]}")

    def do_OFRL(self, rest):
        m = self.one(rest)
        if m:
            self.send("+OK " + m.from_line)

    def do_D4IP(self, rest):
        self.send("+OK")

    # The client verbs.
    def do_OMOI(self, rest):
        self.send("+OK tell me")
        if self.read_block() is None:
            return
        self.send("+OK")

    def do_OWHO(self, rest):
        self.send("+OK " + (self.args.realname or ""))

    def do_GPRF(self, rest):
        if self.args.prefs_reply:
            self.send("+OK " + self.args.prefs_reply)
            return
        if not self.args.prefs or not os.path.exists(self.args.prefs):
            self.send("-ERR no preferences")
            return
        self.send("+OK Preferences follow")
        self.send_block(open(self.args.prefs, encoding="latin-1").read().splitlines())

    def do_SPRF(self, rest):
        self.send("+OK send them")
        data = b""
        # The options go raw, so their own line ends are LF.
        while not data.endswith(b"\n.\r\n") and not data == b".\r\n":
            got = self.conn.recv(65536) if not self.buf else b""
            data += self.buf + got
            self.buf = b""
            if not got and not data.endswith(b".\r\n"):
                return
        if self.args.prefs:
            with open(self.args.prefs, "wb") as f:
                f.write(data[:-3] if data != b".\r\n" else b"")
        self.send("+OK saved")

    def do_OHAV(self, rest):
        self.send("+OK list them")
        self.have = self.read_block() or []
        self.send("+OK")

    def do_OGET(self, rest):
        self.send("+OK files follow")
        files = []
        if self.args.serve:
            for item in self.args.serve:
                name, path = item.split("=", 1)
                files.append((name, path))
        elif self.args.library and os.path.isdir(self.args.library):
            files = [(n, os.path.join(self.args.library, n)) for n in sorted(os.listdir(self.args.library))]
        sent = 0
        for name, path in files:
            data = open(path, encoding="latin-1").read()
            header = f"{name} {len(data)}"
            self.send("." + header if header.startswith(".") else header)
            for line in data.splitlines():
                if self.args.cut_oget is not None and sent >= self.args.cut_oget:
                    self.conn.shutdown(socket.SHUT_RDWR)
                    return "quit"
                self.send("." + line if line.startswith(".") else line)
                sent += 1
            self.send(".")
        self.send(".")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("maildrop")
    ap.add_argument("portfile")
    ap.add_argument("--user", default="user")
    ap.add_argument("--password", default="secret")
    ap.add_argument("--library")
    ap.add_argument("--prefs")
    ap.add_argument("--realname")
    ap.add_argument("--log")
    ap.add_argument("--serve", action="append",
                    help="NAME=PATH: OGET sends PATH's lines under NAME (in place of --library)")
    ap.add_argument("--cut-oget", type=int, help="close the connection after this many OGET lines")
    ap.add_argument("--stats", help="append one JSON line of link counts per session")
    ap.add_argument("--prefs-reply", help="GPRF answers '+OK TEXT' and nothing more")
    ap.add_argument("--plain", action="store_true", help="greet as a POP3 server of no O-POP kind")
    args = ap.parse_args()
    srv = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    srv.bind(("127.0.0.1", 0))
    srv.listen(4)
    tmp = args.portfile + ".tmp"
    with open(tmp, "w") as f:
        f.write(str(srv.getsockname()[1]))
    os.replace(tmp, args.portfile)
    while True:
        conn, _ = srv.accept()
        # Each reply goes at once: the client waits for it before its next
        # request, and a reply held back for the acknowledgement of the one
        # before makes every exchange wait on the link's timers.
        conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        session = None
        try:
            session = Session(conn, args)
            session.run()
        except (ConnectionError, OSError):
            pass
        finally:
            conn.close()
            if session and args.stats:
                with open(args.stats, "a") as f:
                    f.write(json.dumps(session.counts) + "\n")


if __name__ == "__main__":
    main()
