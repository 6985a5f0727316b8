#!/usr/bin/env python3
"""Writes the folder fixtures of the loader tests (run from this directory).

std.mbox is written by Python's mailbox.mbox, so that its separators and the
">From " escapes of body lines are the ones Python reads back.  damaged.mbox
is written byte for byte: each of its faults is described beside it.
"""
import email.message
import mailbox
import os

def message(frm, subject, body, date, extra=()):
    m = mailbox.mboxMessage()
    m["From"] = frm
    m["To"] = "me@example.com"
    m["Subject"] = subject
    m["Date"] = date
    for k, v in extra:
        m[k] = v
    m.set_payload(body)
    return m

if os.path.exists("std.mbox"):
    os.remove("std.mbox")
box = mailbox.mbox("std.mbox")
box.lock()
msgs = [
    message("ann@example.com", "first", "Hello.\nFrom the start, a line that needs an escape.\n",
            "Mon, 01 Jan 2024 10:00:00 +0000", [("Status", "RO"), ("Message-Id", "<1@example.com>")]),
    message("bob@example.org", "second", "\n\nBlank lines first.\n>From an escaped line\n",
            "Tue, 02 Jan 2024 11:30:00 -0500", [("Status", "O")]),
    message("carol@example.net", "third, folded", "A longer body.\n" + "line of text\n" * 40,
            "Wed, 03 Jan 2024 12:00:00 +0100", [("X-Ov-Priority", "a +")]),
    message("dave@example.com", "no status", "Short.\n", "Thu, 04 Jan 2024 00:00:00 +0000"),
]
msgs[2].replace_header("Subject", "third,\n folded over two lines")
for i, m in enumerate(msgs):
    m.set_from("sender%d@example.com" % i, (2024, 1, 1 + i, 9, 0, 0, 0, 1, 0))
    box.add(m)
box.flush()
box.unlock()
box.close()

sep = lambda who, day: b"From %s Mon Jan %2d 09:00:00 2024\n" % (who, day)
parts = []
# Text before the first separator: a header-like line, so that the file is
# still a folder (kind 72) and the text becomes a message of its own.
parts.append(b"X-Leading: text before the first separator\n\nsome words\n")
# A Content-Length far past the end of its body: it must not swallow the
# messages behind it.
parts.append(sep(b"cl@example.com", 1) + b"Subject: wrong length\nContent-Length: 99999\n\nbody\n\n")
# A 600-byte line holding a separator-like text in its middle.
parts.append(sep(b"long@example.com", 2) + b"Subject: long line\n\n" + b"x" * 300 +
             b"\nFrom x Mon Jan  2 09:00:00 2024\n"[1:-1] + b"y" * 268 + b"\n\n")
# CR LF line ends.
parts.append(sep(b"crlf@example.com", 3).replace(b"\n", b"\r\n") +
             b"Subject: crlf\r\n\r\nline one\r\nline two\r\n\r\n")
# A "From " line without a date: body text.
parts.append(sep(b"nodate@example.com", 4) + b"Subject: no date line\n\n"
             b"From nobody in particular\nmore text\n\n")
# NUL bytes in a body.
parts.append(sep(b"nul@example.com", 5) + b"Subject: nul\n\nbefore\x00after\n\x00\x00\n\n")
# The last message has no final newline.
parts.append(sep(b"last@example.com", 6) + b"Subject: last\n\nno newline at the end")
with open("damaged.mbox", "wb") as f:
    f.write(b"".join(parts))
