#!/usr/bin/env python3
"""What Python's email package finds in a mailbox: for every message the
leaves of its tree in walk() order, each with its type, file name,
transfer encoding, decoded size, the MD5 of its decoded bytes and, for
text/plain, its text decoded from its charset.  Printed one leaf a line,
the fields separated by tabs: message number, part number, type, name,
encoding, size, MD5, and the text in UTF-8 as hexadecimal digits; a field
without value is "-".

A message/delivery-status part counts as one leaf (the package splits it
into header blocks, which are no parts a reader detaches); its size and
MD5 are not given.

  python_parts.py MBOX
"""
import hashlib
import mailbox
import sys


def leaves(m):
    if m.get_content_type() == "message/delivery-status":
        yield m
        return
    if m.is_multipart():
        for p in m.get_payload():
            yield from leaves(p)
    else:
        yield m


def describe(m):
    cte = str(m.get("Content-Transfer-Encoding", "")).strip().lower()
    out = {
        "type": m.get_content_type(),
        "name": m.get_filename(),
        "encoding": cte if cte in ("base64", "quoted-printable") else None,
    }
    if m.get_content_type() != "message/delivery-status":
        data = m.get_payload(decode=True)
        out["size"] = len(data)
        out["md5"] = hashlib.md5(data).hexdigest()
        if m.get_content_type() == "text/plain":
            out["text"] = data.decode(m.get_content_charset() or "us-ascii", "replace")
    return out


def main(path):
    box = mailbox.mbox(path)
    for i, m in enumerate(box, 1):
        for j, p in enumerate(leaves(m), 1):
            d = describe(p)
            text = d.get("text")
            fields = [str(i), str(j), d["type"], d["name"], d["encoding"], d.get("size"),
                      d.get("md5"), text.encode("utf-8").hex() if text is not None else None]
            print("\t".join("-" if f is None else str(f) for f in fields))


if __name__ == "__main__":
    main(sys.argv[1])
