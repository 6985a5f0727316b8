#!/usr/bin/env python3
"""Writes rfc5322_dates.tsv: date texts of many layouts with the instant each
one names, for the date parser's comparison with Python's
email.utils.parsedate_to_datetime.

Each line: the text, a tab, what the text means, a tab, a note.
  U:<n>  the instant n (seconds since 1970 UTC);
  L:<n>  the local time whose fields, counted as UTC, give n (no zone written);
  -      not a date.
The note is "same" when Python must agree with that meaning; otherwise it names
why Python reads the text differently (or not at all):
  python-naive-zone   a zone name Python does not know: it gives a naive time
  python-naive-minus0 "-0000": Python gives a naive time, RFC 5322 means UTC
  python-year         a two- or three-digit year: RFC 5322 counts 50-99 and
                      three digits from 1900, Python 69-99 only
  python-refuses      Python refuses a text that is a date
  python-accepts      Python reads a text that is not one by the rules here
Run it again only to change the table; the seed keeps it the same.
"""
import calendar
import random
import sys

R = random.Random(5322)
WD = ["Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"]
WDFULL = ["Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"]
MON = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"]
MONFULL = ["January", "February", "March", "April", "May", "June", "July", "August",
           "September", "October", "November", "December"]

# Names both sides know, with their offsets in minutes.
COMMON = {"UT": 0, "GMT": 0, "Z": 0, "EST": -300, "EDT": -240, "CST": -360, "CDT": -300,
          "MST": -420, "MDT": -360, "PST": -480, "PDT": -420, "AST": -240, "ADT": -180}
# Names only the engine's table knows (the European ones with their true
# offsets), and military letters.
OURS = {"CET": 60, "MET": 60, "EET": 120, "WET": 0, "BST": 60, "JST": 540, "IST": 330,
        "MEST": 120, "EEST": 180, "WEST": 60, "MET DST": 120, "EET DST": 180,
        "WET DST": 60, "AEST": 600, "NST": -150, "HST": -600, "ACST": 570,
        "A": 60, "F": 360, "M": 720, "N": -60, "T": -420, "Y": -720}

rows = []


def add(text, meaning, note):
    assert "\t" not in text and "\n" not in text
    rows.append((text, meaning, note))


def wall_fields(lo=1971, hi=2037, local=False):
    """Random broken-down wall time; local ones keep clear of summer-time
    changes (01:00-04:00) so that every zone reads them one way."""
    y = R.randint(lo, hi)
    m = R.randint(1, 12)
    d = R.randint(1, calendar.monthrange(y, m)[1])
    hh = R.randint(5, 23) if local else R.randint(0, 23)
    mm = R.randint(0, 59)
    ss = R.randint(0, 59)
    return y, m, d, hh, mm, ss


def weekday(y, m, d):
    return calendar.weekday(y, m, d)  # 0 Monday


def numeric_zone(minutes):
    s = "-" if minutes < 0 else "+"
    a = abs(minutes)
    return "%s%02d%02d" % (s, a // 60, a % 60)


def instant(y, m, d, hh, mm, ss, offset_minutes):
    return calendar.timegm((y, m, d, hh, mm, ss)) - offset_minutes * 60


def rfc(y, m, d, hh, mm, ss, zone, style):
    wd = WD[weekday(y, m, d)]
    if style == "full":
        return "%s, %d %s %d %02d:%02d:%02d %s" % (wd, d, MON[m - 1], y, hh, mm, ss, zone)
    if style == "noweekday":
        return "%d %s %d %02d:%02d:%02d %s" % (d, MON[m - 1], y, hh, mm, ss, zone)
    if style == "noseconds":
        return "%s, %d %s %d %02d:%02d %s" % (wd, d, MON[m - 1], y, hh, mm, zone)
    if style == "joined":
        return "%s,%02d %s %d %02d:%02d:%02d %s" % (wd, d, MON[m - 1], y, hh, mm, ss, zone)
    if style == "wide":
        return "%s,   %d  %s  %d   %02d:%02d:%02d   %s" % (wd, d, MON[m - 1], y, hh, mm, ss, zone)
    if style == "fullnames":
        return "%s, %d %s %d %02d:%02d:%02d %s" % (WDFULL[weekday(y, m, d)], d, MONFULL[m - 1],
                                                  y, hh, mm, ss, zone)
    if style == "lower":
        return ("%s, %d %s %d %02d:%02d:%02d %s" % (wd, d, MON[m - 1], y, hh, mm, ss, zone)).lower()
    raise ValueError(style)


STYLES = ["full", "noweekday", "noseconds", "joined", "wide", "fullnames"]

# The first cases of the date reader's own tests.
add("Mon, 21 Aug 1995 14:05:09 -0700", "U:809039109", "same")
add("21 Aug 95 14:05 EDT", "U:%d" % instant(1995, 8, 21, 14, 5, 0, -240), "same")
add("21 Aug 05 14:05 EDT", "U:%d" % instant(2005, 8, 21, 14, 5, 0, -240), "same")
add("Mon Aug 21 14:05:09 1995", "L:%d" % instant(1995, 8, 21, 14, 5, 9, 0), "same")
add("21 Aug 1995 14:05:09 MET DST", "U:%d" % instant(1995, 8, 21, 14, 5, 9, 120), "python-naive-zone")
add("21 Aug 1995 14:05:09 MET dst", "U:%d" % instant(1995, 8, 21, 14, 5, 9, 120), "python-naive-zone")

# Numeric zones, every style.
for i in range(40):
    y, m, d, hh, mm, ss = wall_fields(1970, 2099)
    off = R.choice([0, 60, -60, 120, -300, -420, 330, -210, 345, 540, 600, 780, -720, 840, -570])
    style = STYLES[i % len(STYLES)]
    if style == "noseconds":
        ss = 0
    add(rfc(y, m, d, hh, mm, ss, numeric_zone(off), style), "U:%d" % instant(y, m, d, hh, mm, ss, off), "same")

# Obsolete zone names both know, lower case among them.
for i, name in enumerate(sorted(COMMON) * 2):
    y, m, d, hh, mm, ss = wall_fields()
    style = STYLES[i % len(STYLES)]
    if style == "noseconds":
        ss = 0
    zone = name.lower() if i % 5 == 4 else name
    add(rfc(y, m, d, hh, mm, ss, zone, style), "U:%d" % instant(y, m, d, hh, mm, ss, COMMON[name]), "same")

# Zone names of the engine's table that Python does not know.
for name in sorted(OURS):
    y, m, d, hh, mm, ss = wall_fields()
    add(rfc(y, m, d, hh, mm, ss, name, "full"), "U:%d" % instant(y, m, d, hh, mm, ss, OURS[name]),
        "python-naive-zone")

# A zone nobody knows counts as UTC here.
for name in ["XYZ", "CEST", "Europe/B"]:
    y, m, d, hh, mm, ss = wall_fields()
    add(rfc(y, m, d, hh, mm, ss, name, "full"), "U:%d" % instant(y, m, d, hh, mm, ss, 0), "python-naive-zone")

# -0000.
for i in range(3):
    y, m, d, hh, mm, ss = wall_fields()
    ss = 0 if STYLES[i] == "noseconds" else ss
    add(rfc(y, m, d, hh, mm, ss, "-0000", STYLES[i]), "U:%d" % instant(y, m, d, hh, mm, ss, 0),
        "python-naive-minus0")

# Zone comments and a lower-case whole text.
for comment in ["(PDT)", "(Pacific Daylight Time)", "(MET DST)", "(UTC)"]:
    y, m, d, hh, mm, ss = wall_fields()
    off = R.choice([-420, 120, 0, 60])
    add(rfc(y, m, d, hh, mm, ss, numeric_zone(off) + " " + comment, "full"),
        "U:%d" % instant(y, m, d, hh, mm, ss, off), "same")
for i in range(3):
    y, m, d, hh, mm, ss = wall_fields()
    add(rfc(y, m, d, hh, mm, ss, "+0100", "lower"), "U:%d" % instant(y, m, d, hh, mm, ss, 60), "same")

# No zone: local time.
for i in range(12):
    y, m, d, hh, mm, ss = wall_fields(local=True)
    style = STYLES[i % len(STYLES)]
    if style == "noseconds":
        ss = 0
    add(rfc(y, m, d, hh, mm, ss, "", style).rstrip(), "L:%d" % instant(y, m, d, hh, mm, ss, 0), "same")

# Two-digit years.
for yy in [0, 1, 7, 10, 25, 38, 49, 69, 70, 85, 95, 99]:
    y = yy + (2000 if yy < 50 else 1900)
    _, m, d, hh, mm, ss = wall_fields(y, y)
    t = "%d %s %02d %02d:%02d:%02d %s" % (d, MON[m - 1], yy, hh, mm, ss, "GMT")
    add(t, "U:%d" % instant(y, m, d, hh, mm, ss, 0), "same")
for yy in [50, 55, 60, 68]:
    y = 1900 + yy
    _, m, d, hh, mm, ss = wall_fields(y, y)
    add("%s, %d %s %02d %02d:%02d:%02d +0000" % (WD[weekday(y, m, d)], d, MON[m - 1], yy, hh, mm, ss),
        "U:%d" % instant(y, m, d, hh, mm, ss, 0), "python-year")
for yyy in [100, 105, 123]:
    y = 1900 + yyy
    _, m, d, hh, mm, ss = wall_fields(y, y)
    add("%d %s %d %02d:%02d:%02d +0000" % (d, MON[m - 1], yyy, hh, mm, ss),
        "U:%d" % instant(y, m, d, hh, mm, ss, 0), "python-year")
# Full years outside 1970-2038.
for y in [1901, 1950, 1965, 1969, 2038, 2100, 2400, 9999]:
    _, m, d, hh, mm, ss = wall_fields(y, y)
    add("%d %s %d %02d:%02d:%02d +0000" % (d, MON[m - 1], y, hh, mm, ss),
        "U:%d" % instant(y, m, d, hh, mm, ss, 0), "same")

# ctime and separator-line dates.
for i in range(8):
    y, m, d, hh, mm, ss = wall_fields(local=True)
    add("%s %s %2d %02d:%02d:%02d %d" % (WD[weekday(y, m, d)], MON[m - 1], d, hh, mm, ss, y),
        "L:%d" % instant(y, m, d, hh, mm, ss, 0), "same")
for i in range(3):
    y, m, d, hh, mm, ss = wall_fields(local=True)
    add("%s %s %2d %02d:%02d:%02d %d remote from relay" % (WD[weekday(y, m, d)], MON[m - 1], d, hh, mm, ss, y),
        "L:%d" % instant(y, m, d, hh, mm, ss, 0), "same")
for name in ["PDT", "EST", "GMT", "UT"]:
    y, m, d, hh, mm, ss = wall_fields()
    add("%s %s %d %02d:%02d:%02d %s %d" % (WD[weekday(y, m, d)], MON[m - 1], d, hh, mm, ss, name, y),
        "U:%d" % instant(y, m, d, hh, mm, ss, COMMON[name]), "same")
for name in ["MET DST", "BST"]:
    y, m, d, hh, mm, ss = wall_fields()
    add("%s %s %d %02d:%02d:%02d %s %d" % (WD[weekday(y, m, d)], MON[m - 1], d, hh, mm, ss, name, y),
        "U:%d" % instant(y, m, d, hh, mm, ss, OURS[name]),
        "python-refuses" if " " in name else "python-naive-zone")
for i in range(2):
    y, m, d, hh, mm, ss = wall_fields()
    add("%s %s %d %d %02d:%02d:%02d GMT" % (WD[weekday(y, m, d)], MON[m - 1], d, y, hh, mm, ss),
        "U:%d" % instant(y, m, d, hh, mm, ss, 0), "same")
    add("%s %d %02d:%02d:%02d %d EDT" % (MON[m - 1], d, hh, mm, ss, y),
        "U:%d" % instant(y, m, d, hh, mm, ss, -240), "same")

# Obsolete and odd layouts.
for i in range(3):
    y, m, d, hh, mm, ss = wall_fields(1971, 1999)
    add("%s, %02d-%s-%02d %02d:%02d:%02d GMT" % (WDFULL[weekday(y, m, d)], d, MON[m - 1], y % 100, hh, mm, ss),
        "U:%d" % instant(y, m, d, hh, mm, ss, 0), "same")
    add("%02d %s %d %02d.%02d.%02d +0100" % (d, MON[m - 1], y, hh, mm, ss),
        "U:%d" % instant(y, m, d, hh, mm, ss, 60), "same")
    add("%d %s %d %02d%02d -0500" % (d, MON[m - 1], y, hh, mm),
        "U:%d" % instant(y, m, d, hh, mm, 0, -300), "python-refuses")
    add("%d %s %d, %02d:%02d:%02d -0800" % (d, MON[m - 1], y, hh, mm, ss),
        "U:%d" % instant(y, m, d, hh, mm, ss, -480), "same")
add("31 Dec 1998 23:59:60 +0000", "U:%d" % calendar.timegm((1999, 1, 1, 0, 0, 0)), "python-refuses")
add("21-Aug-95 14:05 GMT", "U:%d" % instant(1995, 8, 21, 14, 5, 0, 0), "same")
add("1995-08-21 14:05 +0200", "-", "same")
add("21 Foo 1995 14:05:09 GMT", "U:%d" % instant(1995, 2, 21, 14, 5, 9, 0), "python-refuses")
add("Mon, 21 Aug 1995 14.05.09 +0100", "-", "python-accepts")
add("Mon Aug 21 14:05 1995", "-", "python-accepts")
# A 12-hour clock: 14:05:09 in the zone after the "PM" (Python takes "PM"
# for the zone).
add("21 Aug 1995 02:05:09 PM EST", "U:%d" % instant(1995, 8, 21, 14, 5, 9, -300), "python-naive-zone")
add("Sunday, 6 Nov 1994 08:49:37 +0000", "U:%d" % instant(1994, 11, 6, 8, 49, 37, 0), "same")
add("Fri, 21 Aug 1995 14:05:09 -0700", "U:%d" % instant(1995, 8, 21, 14, 5, 9, -420), "same")
add("Mon, 21 Aug 1995 14:05:09 +01:00", "U:%d" % instant(1995, 8, 21, 14, 5, 9, 60), "python-naive-zone")

# Not dates.
for t in ["", "   ", "Mon, 32 Aug 1995 14:05:09 +0000", "29 Feb 1995 10:00:00 GMT",
          "31 Apr 2001 10:00:00 GMT", "21 Aug 1995 24:00:00 GMT", "21 Aug 1995 14:60:00 GMT",
          "21 Xyz 1995 14:05:09 GMT", "Mon, 21 Aug 10000 14:05:09 +0000", "yesterday",
          "Mon, 21 Aug 1995", "0 Aug 1995 14:05:09 GMT"]:
    add(t, "-", "same")
add("29 Feb 2000 10:00:00 GMT", "U:%d" % instant(2000, 2, 29, 10, 0, 0, 0), "same")
add("29 Feb 2100 10:00:00 GMT", "-", "same")

with open(sys.argv[1] if len(sys.argv) > 1 else "rfc5322_dates.tsv", "w") as f:
    f.write("# Made by make_rfc5322_dates.py; see there for the columns.\n")
    for text, meaning, note in rows:
        f.write("%s\t%s\t%s\n" % (text, meaning, note))
print(len(rows), "dates")
