#!/usr/bin/env python3
"""Reads an mbox with Python's mailbox and email packages and prints what
they find, one fact a line, tab separated:
  count  N                         messages in the mbox
  subject  M  TEXT                 the decoded Subject of message M
  defect  M  WHERE  CLASS          a defect email found
  part  M  TYPE  FILENAME  CHARSET  HEX   each leaf: its decoded bytes in hex
Usage: check_mbox_parts.py MBOX
"""
import email
import email.policy
import mailbox
import sys

box = mailbox.mbox(sys.argv[1], create=False)
keys = box.keys()
print(f"count\t{len(keys)}")
for n, key in enumerate(keys, 1):
    msg = email.message_from_bytes(box.get_bytes(key), policy=email.policy.default)
    print(f"subject\t{n}\t{msg['subject']}")
    for where, part in enumerate(msg.walk()):
        for d in part.defects:
            print(f"defect\t{n}\t{where}\t{type(d).__name__}")
        if part.is_multipart():
            continue
        payload = part.get_payload(decode=True) or b""
        print("part\t%d\t%s\t%s\t%s\t%s" % (n, part.get_content_type(), part.get_filename() or "-",
                                           part.get_content_charset() or "-", payload.hex()))
