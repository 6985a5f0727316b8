#!/usr/bin/env python3
"""The write-back tests' outside view of a mailbox, by Python's mailbox module.

mbox_peer.py list FILE       prints one line per message as mailbox.mbox
                             reads FILE: its Message-Id, its Status header
                             ("-" for none) and the MD5 digest of its
                             separator line and bytes with the Status
                             header left out.
mbox_peer.py remove FILE N   removes message N (0-based) the way a program
                             using mailbox.mbox does (a new file renamed
                             over the old one).
mbox_peer.py count FILE      prints every Message-Id, one a line.
"""
import hashlib
import mailbox
import sys


def without_status(raw):
    head, sep, body = raw.partition(b"\n\n")
    kept = [l for l in head.split(b"\n") if not l.lower().startswith(b"status:")]
    return b"\n".join(kept) + sep + body


cmd, path = sys.argv[1], sys.argv[2]
box = mailbox.mbox(path, create=False)
if cmd == "list":
    for key in box.keys():
        msg = box.get_message(key)
        raw = box.get_bytes(key)
        digest = hashlib.md5(msg.get_from().encode() + b"\n" + without_status(raw)).hexdigest()
        print(msg.get("Message-Id", "-"), msg.get("Status", "-"), digest)
elif cmd == "remove":
    box.lock()
    box.remove(box.keys()[int(sys.argv[3])])
    box.flush()
    box.unlock()
elif cmd == "count":
    for key in box.keys():
        print(box.get_message(key).get("Message-Id", "-"))
box.close()
