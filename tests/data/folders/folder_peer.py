#!/usr/bin/env python3
"""The loader tests' outside view of a folder, by Python's mailbox module.

folder_peer.py mbox FILE   prints "offset lines size" for each message of
                           FILE as mailbox.mbox divides it: the offset of
                           its separator line, and the lines and bytes up to
                           the next message's offset (or the end of the file).
folder_peer.py mh DIR      makes an MH folder DIR of a few messages with
                           mailbox.MH and prints "key lines size" of each
                           message file in the folder's key order.
"""
import email.message
import mailbox
import sys

def lines_of(data):
    return data.count(b"\n") + (1 if data and not data.endswith(b"\n") else 0)

if sys.argv[1] == "mbox":
    path = sys.argv[2]
    data = open(path, "rb").read()
    box = mailbox.mbox(path, create=False)
    box._generate_toc()
    starts = [box._toc[k][0] for k in sorted(box._toc)]
    for i, start in enumerate(starts):
        end = starts[i + 1] if i + 1 < len(starts) else len(data)
        chunk = data[start:end]
        print(start, lines_of(chunk), len(chunk))
elif sys.argv[1] == "mh":
    box = mailbox.MH(sys.argv[2], create=True)
    for i in range(12):
        m = email.message.EmailMessage()
        m["From"] = "user%d@example.com" % i
        m["Subject"] = "message %d" % i
        m["Date"] = "Mon, 01 Jan 2024 10:%02d:00 +0000" % i
        m.set_content("body of message %d\n" % i + "more text\n" * i)
        box.add(m)
    box.remove(3)  # a gap in the numbers
    for key in sorted(box.keys()):
        data = box.get_bytes(key)
        print(key, lines_of(data), len(data))
