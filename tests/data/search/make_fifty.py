#!/usr/bin/env python3
"""Writes fifty.mbox, a folder of 50 messages for the tests of sort and pick,
and fifty.expected, the orders and selections Python finds in it.

The messages are in no order of date; eight replies carry In-Reply-To
headers, six of them dated within 15 minutes of the message they answer
(five earlier than it), one two hours earlier.  Apart from those pairs no
two messages lie within 15 minutes of each other, so the threaded date
order is well defined.  Two messages are dated 1970 and 2001, whose seconds
have fewer and more digits than the rest.  Every date is in UTC.

Usage: make_fifty.py [directory]   (default: the directory of this script)
"""
import calendar, os, random, re, sys, time

out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
rnd = random.Random(15)
N = 50
authors = ["carol@example.org", "alice@example.org", "dave@example.net", "bob@example.com",
           "eve@example.org", "frank@example.net", "alice@example.com", "zoe@example.org"]
subjects = ["meeting today", "Meeting notes", "quarterly report", "lunch", "report draft",
            "travel plans", "urgent: server down", "budget review", "holiday party",
            "the meeting room", "status", "Report of the week"]
words = ("alpha beta gamma delta plan item note list point topic thing week month time "
         "server room desk lamp code build test line page".split())

base = calendar.timegm((1995, 12, 1, 6, 0, 0))
slots = [base + i * 17 * 3600 + rnd.randrange(0, 3600) for i in range(N)]
slots[7] = calendar.timegm((1970, 1, 5, 12, 0, 0))
slots[31] = calendar.timegm((2001, 9, 9, 1, 46, 40))
order = list(range(N))
rnd.shuffle(order)  # file position -> date slot

msgs = []
for pos in range(N):
    slot = order[pos]
    m = {"pos": pos, "date": slots[slot], "author": authors[rnd.randrange(len(authors))],
         "subject": subjects[rnd.randrange(len(subjects))], "id": "<m%02d.%d@fifty.test>" % (pos, slot),
         "reply_to_id": None, "mailer": rnd.random() < 0.3, "priority": None, "body": []}
    msgs.append(m)

# Replies: (reply position, parent position, seconds after the parent).
threads = [(3, 10, -300), (12, 40, -60), (20, 5, -840), (27, 44, 120), (33, 2, -899),
           (45, 18, -1), (38, 22, -7200), (9, 30, 600)]
for r, p, delta in threads:
    msgs[r]["date"] = msgs[p]["date"] + delta
    msgs[r]["reply_to_id"] = msgs[p]["id"]
    prefix = ["Re: ", "RE: ", "Re: Re: ", "(Fwd) Re: "][r % 4]
    msgs[r]["subject"] = prefix + msgs[p]["subject"]
msgs[15]["subject"] = "(Fwd) " + msgs[15]["subject"]
for p in (4, 17, 29):
    msgs[p]["priority"] = "A"
msgs[41]["priority"] = "B"

for m in msgs:
    lines = []
    for _ in range(rnd.randrange(2, 12)):
        lines.append(" ".join(rnd.choice(words) for _ in range(rnd.randrange(3, 12))))
    marks = rnd.random()
    if marks < 0.15:
        lines.insert(rnd.randrange(len(lines) + 1), "this is urgent, please")
    elif marks < 0.25:
        lines.insert(rnd.randrange(len(lines) + 1), "Urgent: read this")
    if rnd.random() < 0.2:
        lines.insert(0, "Re: your last note")
    if rnd.random() < 0.2:
        lines.append("the BUDGET is " + rnd.choice(["fine", "short", "budget-neutral"]))
    m["body"] = lines
# One line longer than any buffer of 5120 bytes, with the word at its end.
msgs[23]["body"].append("x" * 9000 + " urgent")

def date_text(t):
    return time.strftime("%a, %d %b %Y %H:%M:%S +0000", time.gmtime(t))

with open(os.path.join(out_dir, "fifty.mbox"), "w") as f:
    for m in msgs:
        f.write("From %s %s\n" % (m["author"], time.strftime("%a %b %e %H:%M:%S %Y", time.gmtime(m["date"]))))
        f.write("From: %s\n" % m["author"])
        f.write("To: team@example.org\n")
        f.write("Subject: %s\n" % m["subject"])
        f.write("Date: %s\n" % date_text(m["date"]))
        f.write("Message-ID: %s\n" % m["id"])
        if m["reply_to_id"]:
            f.write("In-Reply-To: %s\n" % m["reply_to_id"])
        if m["mailer"]:
            f.write("X-Mailer: fifty 1.0\n")
        if m["priority"]:
            f.write("Priority: %s\n" % m["priority"])
        f.write("\n")
        for line in m["body"]:
            f.write(line + "\n")
        f.write("\n")

# The orders, as the message numbers (1-based file positions) in sorted order.
num = lambda m: m["pos"] + 1
def strip_prefixes(s):
    while True:
        low = s.lower()
        if low.startswith("re: "):
            s = s[4:].lstrip(" \t")
        elif low.startswith("(fwd)"):
            s = s[5:].lstrip(" \t")
        else:
            return s

by_date = sorted(msgs, key=lambda m: m["date"])
threaded = list(by_date)
for r, p, delta in threads:
    if abs(delta) <= 900:
        a, b = threaded.index(msgs[r]), threaded.index(msgs[p])
        if a < b:
            threaded[a], threaded[b] = threaded[b], threaded[a]
expected = {
    "sort -d": [num(m) for m in by_date],
    "sort r d": [num(m) for m in sorted(msgs, key=lambda m: -m["date"])],
    "sort -td": [num(m) for m in threaded],
    "sort a s": [num(m) for m in sorted(msgs, key=lambda m: (m["author"], strip_prefixes(m["subject"])))],
}

def lines_of(m):  # every line of the message after its separator line
    head = ["From: " + m["author"], "To: team@example.org", "Subject: " + m["subject"],
            "Date: " + date_text(m["date"]), "Message-ID: " + m["id"]]
    if m["reply_to_id"]: head.append("In-Reply-To: " + m["reply_to_id"])
    if m["mailer"]: head.append("X-Mailer: fifty 1.0")
    if m["priority"]: head.append("Priority: " + m["priority"])
    return head + [""] + m["body"] + [""], m["body"] + [""]

def day_start(y, mo, d): return calendar.timegm((y, mo, d, 0, 0, 0))
def sel(pred): return [num(m) for m in msgs if pred(m)]
def any_line(m, pred, body=False):
    return any(pred(l) for l in lines_of(m)[1 if body else 0])
urgent = sel(lambda m: any_line(m, lambda l: "urgent" in l))
picks = {
    # Subjects, like names, match whatever their case.
    "pick -s meeting": sel(lambda m: "meeting" in m["subject"].lower()),
    "pick -s -i meeting": sel(lambda m: "meeting" in m["subject"].lower()),
    "pick -i urgent": sel(lambda m: any_line(m, lambda l: "urgent" in l.lower())),
    "pick urgent": urgent,
    "pick +3 urgent": urgent[:3],
    "pick -2 urgent": urgent[-2:],
    "pick -2 +1 urgent": urgent[-2:][:1],
    "pick -x -s report": sel(lambda m: "report" not in m["subject"].lower()),
    "pick -d 12/25/95": sel(lambda m: day_start(1995, 12, 25) <= m["date"] < day_start(1995, 12, 26)),
    "pick -d -12/25/95": sel(lambda m: m["date"] < day_start(1995, 12, 26)),
    "pick -d +12/25/95": sel(lambda m: m["date"] >= day_start(1995, 12, 25)),
    "pick -b 1/1/96 12/20/95": sel(lambda m: day_start(1995, 12, 20) <= m["date"] < day_start(1996, 1, 2)),
    "pick -h x-mailer": sel(lambda m: m["mailer"]),
    "pick -n ^Re:": sel(lambda m: any_line(m, lambda l: l.startswith("Re:"))),
    "pick -n -s ^Re:": sel(lambda m: m["subject"].lower().startswith("re:")),
    "pick -p A": sel(lambda m: m["priority"] == "A"),
    "pick -p A,B": sel(lambda m: m["priority"] in ("A", "B")),
    "pick -B -i urgent": sel(lambda m: any_line(m, lambda l: "urgent" in l.lower(), body=True)),
    "pick -B -n budget": sel(lambda m: any_line(m, lambda l: "budget" in l, body=True)),
    "pick -f alice": sel(lambda m: "alice" in m["author"]),
    "pick -i -s ^re: .*meeting": sel(lambda m: re.search(r"^re: .*meeting", m["subject"].lower())),
}
with open(os.path.join(out_dir, "fifty.expected"), "w") as f:
    for k, v in list(expected.items()) + list(picks.items()):
        f.write("%s\t%s\n" % (k, " ".join(map(str, v))))
