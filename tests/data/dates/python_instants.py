#!/usr/bin/env python3
"""Reads date texts, one a line, and writes for each what Python's
email.utils.parsedate_to_datetime makes of it: the instant in seconds since
1970 UTC (a naive result is read as local time, by TZ), or R when it
refuses the text."""
import email.utils
import sys

for line in sys.stdin.read().split("\n")[:-1]:
    try:
        print(int(email.utils.parsedate_to_datetime(line).timestamp()))
    except Exception:
        print("R")
