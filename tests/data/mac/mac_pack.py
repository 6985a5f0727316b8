#!/usr/bin/env python3
"""Packs a file the way Macintosh systems send one, from the published layouts.

  mac_pack.py applesingle NAME DATA RESOURCE OUT [--no-name] [--version 1|2]
  mac_pack.py appledouble NAME DATA RESOURCE OUT
  mac_pack.py macbinary   NAME DATA RESOURCE OUT [TYPE CREATOR]

AppleSingle and AppleDouble (RFC 1740 and Apple's "AppleSingle/AppleDouble
Formats for Foreign Files"): a 26-byte header of magic (0x00051600 single,
0x00051607 double), version (0x00020000, or 0x00010000), 16 filler bytes
and the entry count, then entries of id, offset, length (all big-endian):
1 data fork, 2 resource fork, 3 real name.  MacBinary (the MacBinary II
header of 128 bytes): version 0, name length and name (63 bytes), type and
creator, Finder flags, zero, window position and folder id, protected
flag, zero, data and resource fork lengths, dates, then the data fork and
the resource fork each padded to a multiple of 128 bytes.
"""
import struct
import sys


def apple(magic, version, name, data, resource, with_name):
    entries = [(1, data), (2, resource)] + ([(3, name)] if with_name else [])
    header_len = 26 + 12 * len(entries)
    filler = b"Macintosh       " if version == 1 else b"\0" * 16
    out = struct.pack(">II", magic, version << 16) + filler + struct.pack(">H", len(entries))
    offset = header_len
    body = b""
    for entry_id, payload in entries:
        out += struct.pack(">III", entry_id, offset, len(payload))
        offset += len(payload)
        body += payload
    return out + body


def macbinary(name, data, resource, ftype, creator):
    head = bytearray(128)
    head[1] = len(name)
    head[2:2 + len(name)] = name
    head[65:69] = ftype
    head[69:73] = creator
    head[83:87] = struct.pack(">I", len(data))
    head[87:91] = struct.pack(">I", len(resource))

    def pad(b):
        return b + b"\0" * (-len(b) % 128)
    return bytes(head) + pad(data) + pad(resource)


def main(argv):
    kind, name, data_path, resource_path, out_path = argv[1:6]
    rest = argv[6:]
    name = name.encode("utf-8")
    data = open(data_path, "rb").read()
    resource = open(resource_path, "rb").read()
    if kind == "macbinary":
        ftype = rest[0].encode() if rest else b"TEXT"
        creator = rest[1].encode() if len(rest) > 1 else b"ttxt"
        packed = macbinary(name, data, resource, ftype, creator)
    else:
        version = int(rest[rest.index("--version") + 1]) if "--version" in rest else 2
        magic = 0x00051600 if kind == "applesingle" else 0x00051607
        packed = apple(magic, version, name, data, resource, "--no-name" not in rest)
    open(out_path, "wb").write(packed)


if __name__ == "__main__":
    main(sys.argv)
