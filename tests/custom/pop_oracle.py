#!/usr/bin/env python3
"""An independent reading of a POP maildrop and of an in-box, for the fetch tests.

  pop_oracle.py dump HOST PORT USER PASSWORD CAFILE OUTDIR
      Retrieves every message with Python's poplib (STLS, certificate
      checked against CAFILE), keeping them on the server, and writes
      message N to OUTDIR/N with LF line ends.
  pop_oracle.py compare MBOX DIR
      Reads MBOX with Python's mailbox module and checks that it holds the
      messages of DIR, each exactly once and in order, byte for byte, with
      the lines beginning "From " escaped by ">".  Exit status 0 when they
      match; otherwise it says where they differ.
  pop_oracle.py count MBOX DIR
      Checks that every message of DIR is in MBOX exactly once, in any
      order, and nothing else is.
"""
import mailbox
import os
import poplib
import re
import ssl

# The fixtures hold a line of 100 KB; poplib refuses lines above 2 KB by default.
poplib._MAXLINE = 1 << 24
import sys


def dump(host, port, user, password, cafile, outdir):
    ctx = ssl.create_default_context(cafile=cafile)
    p = poplib.POP3(host, int(port), timeout=60)
    p.stls(context=ctx)
    p.user(user)
    p.pass_(password)
    count, _ = p.stat()
    for n in range(1, count + 1):
        _, lines, _ = p.retr(n)
        with open(os.path.join(outdir, str(n)), "wb") as f:
            f.write(b"".join(line + b"\n" for line in lines))
    p.quit()
    return 0


def escaped(data):
    return re.sub(rb"(?m)^From ", b">From ", data)


def expected(d):
    names = sorted((n for n in os.listdir(d) if n.isdigit()), key=int)
    return [escaped(open(os.path.join(d, n), "rb").read()) for n in names]


def read_mbox(path):
    box = mailbox.mbox(path, create=False)
    return [box.get_bytes(k) for k in box.keys()]


def compare(mbox, d):
    want = expected(d)
    got = read_mbox(mbox)
    if len(got) != len(want):
        print(f"{len(got)} messages in the in-box, {len(want)} on the server")
        return 1
    for i, (g, w) in enumerate(zip(got, want), 1):
        if g != w:
            at = next((k for k in range(min(len(g), len(w))) if g[k] != w[k]), min(len(g), len(w)))
            print(f"message {i} differs at byte {at}: {g[at:at+40]!r} against {w[at:at+40]!r}")
            return 1
    return 0


def count(mbox, d):
    want = sorted(expected(d))
    got = sorted(read_mbox(mbox))
    if got != want:
        extra = len(got) - len(set(got))
        print(f"{len(got)} messages in the in-box ({extra} twice), {len(want)} delivered; "
              f"missing {len([w for w in want if w not in got])}")
        return 1
    return 0


if __name__ == "__main__":
    cmd, args = sys.argv[1], sys.argv[2:]
    sys.exit({"dump": dump, "compare": compare, "count": count}[cmd](*args))
