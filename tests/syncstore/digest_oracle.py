#!/usr/bin/env python3
"""Key and header digests of the messages of a mailbox, computed on their own.

This is a second, independent reading of how the store digests a message,
written with hashlib and none of the engine's code, so that the table the
C++ tests hold can be checked against it.

The mailbox is split at every line that begins "From "; each message is the
bytes after its separator line up to the next one.

Usage: digest_oracle.py MBOX            prints "<n> <key text> | <header text>"
       digest_oracle.py MBOX EXPECTED   exits 1 unless the output equals EXPECTED
"""
import hashlib
import re
import sys

KEY_HEADERS = ["Apparently-To", "Cc", "Date", "From", "Message-Id", "Resent-Cc",
               "Resent-Date", "Resent-From", "Resent-To", "Subject", "To"]
SPECIALS = b'()<>@,;:\\".[]'


def normalise(data):
    """Every line end (CR LF, lone CR, lone LF) as CR LF."""
    return re.sub(rb"\r\n|\r|\n", b"\r\n", data)


def split_mbox(data):
    seps = list(re.finditer(rb"^From [^\r\n]*(\r\n|\r|\n)", data, re.M))
    out = []
    for i, m in enumerate(seps):
        end = seps[i + 1].start() if i + 1 < len(seps) else None
        out.append(data[m.end():end])
    return out


def read_line(data, pos):
    """(text, line end, new position)."""
    m = re.compile(rb"\r\n|\r|\n").search(data, pos)
    if not m:
        return data[pos:], b"", len(data)
    return data[pos:m.start()], m.group(0), m.end()


def ends_block(b):
    return b < 0x20 or b == 0x7f or b in b" \t" or b in SPECIALS


def read_headers(data):
    """The header list [(name, raw value)] and the offset after the block.
    A line with no well-formed name before a colon ends the block."""
    headers = []
    pos = 0
    while pos < len(data) and not ends_block(data[pos]):
        text, end, nxt = read_line(data, pos)
        colon = text.find(b":")
        if colon < 0 or any(c < 0x20 or c == 0x7f or c in b" \t" for c in text[:colon]):
            break
        value = text[colon + 1:] + end
        pos = nxt
        while end and pos < len(data) and data[pos] in b" \t":
            t, end, pos = read_line(data, pos)
            value += t + end
        headers.append((text[:colon], value))
    return headers, pos


def unfold(value):
    return re.sub(rb"[\r\n][ \t\r\n]*", b" ", value)


def key_from_value(value, count):
    m = re.fullmatch(rb"[ \t]*([0-9a-fA-F ]+) \((\d{1,9})\)[ \t]*", value)
    if not m or int(m.group(2)) != count:
        return None
    digits = re.sub(rb" ", b"", m.group(1))
    if len(digits) != 32:
        return None
    return bytes.fromhex(digits.decode())


def digests(msg):
    headers, pos = read_headers(msg)
    n = len(headers)
    headers = [(name, unfold(v)) for name, v in headers]
    key = None
    for name, v in headers:
        if name.lower() == b"x-key-digest":
            k = key_from_value(v, n)
            if k is not None:
                key = k
    h = hashlib.md5()
    for name, v in headers:
        if name.lower() != b"x-key-digest":
            h.update(normalise(name + b":" + v + b"\r\n"))
    if key is None:
        k = hashlib.md5()
        for kname in KEY_HEADERS:
            for name, v in headers:
                if name.lower() == kname.lower().encode():
                    k.update(normalise(kname.encode() + b":" + v.strip(b" \t") + b"\r\n"))
        body = msg[pos:]
        if body[:2] == b"\r\n":
            body = body[2:]
        elif body[:1] in (b"\r", b"\n"):
            body = body[1:]
        body = re.sub(rb"[\r\n]+$", b"", body)
        k.update(b"\r\n" + normalise(body))
        key = k.digest()
    return key, h.digest()


def text(d):
    return " ".join(d[i:i + 2].hex() for i in range(0, 16, 2))


def main():
    data = open(sys.argv[1], "rb").read()
    lines = []
    for i, msg in enumerate(split_mbox(data), 1):
        key, head = digests(msg)
        lines.append(f"{i} {text(key)} | {text(head)}")
    out = "\n".join(lines) + "\n"
    if len(sys.argv) > 2:
        want = open(sys.argv[2]).read()
        if want != out:
            sys.stdout.write(out)
            print("differs from " + sys.argv[2], file=sys.stderr)
            return 1
        return 0
    sys.stdout.write(out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
