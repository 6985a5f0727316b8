#!/usr/bin/env python3
"""Reads date texts, one a line, and writes for each what Python's
email.utils.parsedate_to_datetime makes of it: "A n" for an instant n in
seconds since 1970 UTC, "N n" for a naive time (n reads it as local time, by
TZ), or "R" when it refuses the text."""
import email.utils
import sys

for line in sys.stdin.read().split("\n")[:-1]:
    try:
        d = email.utils.parsedate_to_datetime(line)
        print("%s %d" % ("N" if d.tzinfo is None else "A", int(d.timestamp())))
    except Exception:
        print("R")
