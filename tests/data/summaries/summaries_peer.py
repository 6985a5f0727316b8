#!/usr/bin/env python3
"""Prints the summary lines of an mbox in the default summary format
("%22n %M %-2N %T (%l) %.23s" behind the 9-character prefix) as Python's
mailbox and email packages read the messages.  Used by the summary tests
as the outside view of the fixture twenty.mbox.

Usage: summaries_peer.py FILE
"""
import email.header
import email.utils
import mailbox
import re
import sys

MONTHS = "Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec".split()


def decoded(value):
    value = re.sub(r"\r?\n[ \t]+", " ", str(value))
    return str(email.header.make_header(email.header.decode_header(value)))


def clock(hour, minute):
    return "%2d:%02d%s" % (hour % 12 or 12, minute, "am" if hour < 12 else "pm")


def main(path):
    box = mailbox.mbox(path)
    for number, key in enumerate(box.keys(), 1):
        msg = box[key]
        status = msg.get("Status")
        unread = status is None or "R" not in status
        old = status is not None and "O" in status
        letter = "U" if unread and old else "N" if unread else " "
        replied = "r" if status and "r" in status else " "
        sender = msg.get_from().split()[0]
        author = decoded(msg["From"]) if msg["From"] else sender
        name, address = email.utils.parseaddr(author)
        name = name or address or author
        if len(name) >= 2 and name[0] == name[-1] == "'":
            name = name[1:-1]  # the summary drops single quotes as well
        if msg["Date"]:
            fields = email.utils.parsedate_tz(msg["Date"])
            month, day, hour, minute = fields[1], fields[2], fields[3], fields[4]
        else:
            words = msg.get_from().split()
            month = MONTHS.index(words[2]) + 1
            day = int(words[3])
            hour, minute = (int(x) for x in words[4].split(":")[:2])
        lines = box.get_bytes(key).count(b"\n") + 1
        subject = " ".join(decoded(s) for s in msg.get_all("Subject", []))
        line = "%4d  %s%s %-22.22s %s %2d %s (%d) %.23s" % (
            number, letter, replied, name, MONTHS[month - 1], day, clock(hour, minute),
            lines, subject)
        print(line.rstrip())


if __name__ == "__main__":
    main(sys.argv[1])
