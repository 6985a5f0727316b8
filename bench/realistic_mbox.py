#!/usr/bin/env python3
"""realistic_mbox.py N OUT [SEED] -- a deterministic mbox of N messages of
varied, real-looking structure, made from fixtures of its own (no corpus of
anyone's mail is copied): personal mail and mailing-list traffic from
several mailers, each with its own header set and order (Received chains of
different lengths, long folded DKIM signatures, list headers), plain text
with quoting and signatures, quoted-printable and 8-bit bodies in several
character sets, encoded words in names and subjects, multipart/alternative
with HTML, attachments of several types and sizes (a few large),
message/rfc822 forwards, nested multiparts, threads with References
chains, and body lines beginning "From " (escaped as ">From ", as a
delivery agent writes them) or "From" without a date.
"""
import base64
import datetime
import email.utils
import quopri
import random
import sys
import time

n, out = int(sys.argv[1]), sys.argv[2]
R = random.Random(int(sys.argv[3]) if len(sys.argv) > 3 else 7)

FIRST = ("Anna Bruno Chiara Dmitri Elena Farid Greta Hiro Ines Jonas Kari Lena Marek Nadia Oskar Paula "
         "Quentin Rosa Sven Tamsin Ugo Vera Wen Xavier Yara Zoltan").split()
LAST = ("Albers Brandt Costa Dubois Eriksen Fischer Gallo Horvath Ivanova Jensen Kowalski Lindqvist "
        "Moreau Nakamura Olsen Petrov Quist Rossi Schmidt Tanaka Urban Varga Weber Young Zimmer").split()
ACCENTED = ["Zoë Müller", "José Núñez", "Åsa Ångström", "François Lefèvre", "Søren Kierkegård",
            "Dvořák Antonín", "Łukasz Żółć", "Jürgen Groß"]
DOMS = ["example.com", "example.org", "example.net", "mail.example", "corp.example.com",
        "lists.example.org", "university.example.edu", "isp.example.net"]
LISTS = [("dev", "Developers' list"), ("users", "Users' questions"), ("announce", "Announcements"),
         ("infra", "Infrastructure")]
TOPICS = ["the release branch", "the build farm", "next week's review", "the budget for Q3",
          "the office move", "the parser rewrite", "a flaky test", "the conference trip",
          "the new contract", "backups of the file server", "the onboarding notes",
          "the mirror in Frankfurt", "the holiday rota", "the API change", "a memory leak"]
SENTENCES = [
    "I had a look at {t} this morning and I think we are mostly fine.",
    "Could you send me the numbers for {t} before Friday?",
    "As discussed on the call, {t} moves to next sprint.",
    "The short version: {t} is blocked until the vendor answers.",
    "I've attached the notes; the part about {t} is on page two.",
    "Thanks for the quick reply, that clears up most of my questions about {t}.",
    "We saw the same thing last year with {t}, it went away after the upgrade.",
    "Please don't merge anything touching {t} until Monday.",
    "My feeling is that {t} needs another pair of eyes.",
    "For the record, {t} cost us about two days last month.",
    "Is anyone still using the old setup for {t}?",
    "I'm out of office tomorrow; Paula can answer questions about {t}.",
    "From what I can tell, {t} only fails on the slow machines.",
    "The log says nothing useful about {t}, so I added more output.",
    "Here is a longer explanation, since several people asked about {t} and the answers in the "
    "thread so far disagree in small but important ways.",
]
ACCENT_SENTENCES = ["Grüße aus dem Büro, und danke für die schnelle Antwort.",
                    "Ça marche pour jeudi, à très bientôt.",
                    "Vi ses på mötet i morgon, hälsningar.",
                    "Díky za zprávu, podívám se na to zítra."]
SUBJECTS = ["Question about {t}", "Re-scheduling {t}", "Notes on {t}", "Status of {t}",
            "[URGENT] {t}", "Follow-up: {t}", "Proposal for {t}", "Minutes: {t}", "Fwd: {t}",
            "Help with {t}?"]
MAILERS = ["Mozilla Thunderbird", "Apple Mail (2.3731)", "Microsoft Outlook 16.0",
           "Roundcube Webmail/1.6", "mutt/2.2.9", "Evolution 3.46", "K-9 Mail for Android"]
FILES = [("report.pdf", "application/pdf", 24000), ("photo.jpg", "image/jpeg", 45000),
         ("diagram.png", "image/png", 12000), ("data.csv", "text/csv", 4000),
         ("archive.zip", "application/zip", 60000),
         ("slides.odp", "application/vnd.oasis.opendocument.presentation", 90000),
         ("patch.diff", "text/x-diff", 3000), ("invite.ics", "text/calendar", 1500)]


def person():
    if R.random() < 0.08:
        name = R.choice(ACCENTED)
        local = "user%d" % R.randrange(1000)
    else:
        f, l = R.choice(FIRST), R.choice(LAST)
        name, local = f"{f} {l}", R.choice([f"{f}.{l}", f"{f[0]}{l}", f.lower()]).lower()
    return name, f"{local}@{R.choice(DOMS)}"


def q_word(text):
    """An RFC 2047 Q-encoded word of `text`."""
    out = "".join(chr(b) if chr(b).isalnum() and b < 128 else "_" if b == 32 else "=%02X" % b
                  for b in text.encode("utf-8"))
    return "=?UTF-8?Q?" + out + "?="


def encoded_name(name):
    if all(ord(c) < 128 for c in name):
        return f'"{name}"' if R.random() < 0.3 else name
    if R.random() < 0.5:
        return "=?UTF-8?B?" + base64.b64encode(name.encode()).decode() + "?="
    return q_word(name)


def addr(p):
    return f"{encoded_name(p[0])} <{p[1]}>"


def paragraph(topic, k):
    words = [R.choice(SENTENCES).format(t=topic) for _ in range(k)]
    if R.random() < 0.1:
        words.append(R.choice(ACCENT_SENTENCES))
    text, line = [], ""
    for w in " ".join(words).split(" "):
        if len(line) + len(w) + 1 > R.choice((66, 72, 76)):
            text.append(line)
            line = w
        else:
            line = (line + " " + w).strip()
    text.append(line)
    return text


def body_text(topic, quoted):
    lines = [R.choice(["Hi,", "Hello all,", "Dear colleagues,", "Hey,", ""]), ""]
    for _ in range(R.choice((1, 1, 2, 3, 5, 8))):
        lines += paragraph(topic, R.randint(1, 6)) + [""]
    if R.random() < 0.05:
        lines += ["From what I remember, this was settled already.", ""]  # no date: not a separator
    if R.random() < 0.03:
        lines += ["From the archive, Tue Mar  3 10:00:00 2020 entry:", ""]  # a separator: escaped
    if quoted:
        lines += ["On %s, %s wrote:" % (quoted[0], quoted[1])]
        lines += ["> " + l if l else ">" for l in quoted[2][:R.randint(3, 40)]]
        if R.random() < 0.3:
            lines += [">> " + l for l in paragraph(topic, 3)]
        lines.append("")
    if R.random() < 0.6:
        lines += ["-- ", R.choice(FIRST), "Phone +49 30 %07d" % R.randrange(10**7)]
    return lines


def b64(nbytes):
    data = R.randbytes(nbytes)
    return base64.encodebytes(data).decode().rstrip("\n").split("\n")


def qp(lines, charset):
    raw = "\n".join(lines).encode(charset, "replace")
    return quopri.encodestring(raw).decode("ascii").split("\n")


def html_of(lines):
    out = ["<html><head><meta charset=\"utf-8\"></head><body>"]
    out += ["<p>" + l.replace("&", "&amp;").replace("<", "&lt;") + "</p>" for l in lines if l]
    out.append("</body></html>")
    return out


def text_part(lines):
    """The headers and body lines of one text part, in a character set and
    encoding chosen like mailers choose them."""
    pick = R.random()
    if pick < 0.5:
        return ["Content-Type: text/plain; charset=utf-8; format=flowed",
                "Content-Transfer-Encoding: 8bit"], lines
    if pick < 0.8:
        return ["Content-Type: text/plain; charset=\"UTF-8\"",
                "Content-Transfer-Encoding: quoted-printable"], qp(lines, "utf-8")
    if pick < 0.9:
        return ["Content-Type: text/plain; charset=iso-8859-1",
                "Content-Transfer-Encoding: quoted-printable"], qp(lines, "iso-8859-1")
    return ["Content-Type: text/plain; charset=us-ascii", "Content-Transfer-Encoding: 7bit"], \
        [l.encode("ascii", "replace").decode() for l in lines]


def multipart(kind, parts, i):
    boundary = R.choice(["----=_Part_%d_%d.%d" % (i, R.randrange(10**6), R.randrange(10**9)),
                         "Apple-Mail=_%08X-%04X" % (R.getrandbits(32), R.getrandbits(16)),
                         "_000_%dEXAMPLE_" % R.randrange(10**8), "b%dx" % i])
    lines = ["This is a multi-part message in MIME format.", ""] if R.random() < 0.5 else []
    for headers, body in parts:
        lines += ["--" + boundary] + headers + [""] + body
    lines += ["--" + boundary + "--", ""]
    return [f'Content-Type: multipart/{kind};', f'\tboundary="{boundary}"'], lines


def attachment(size_scale):
    name, ctype, size = R.choice(FILES)
    size = int(size * R.uniform(0.2, 1.5) * size_scale)
    headers = [f'Content-Type: {ctype}; name="{name}"',
               f'Content-Disposition: attachment; filename="{name}"']
    if ctype.startswith("text/") and R.random() < 0.5:
        return headers + ["Content-Transfer-Encoding: 7bit"], \
            [",".join(str(R.randrange(1000)) for _ in range(12)) for _ in range(size // 50)]
    return headers + ["Content-Transfer-Encoding: base64"], b64(size)


def received_chain(date, k):
    hops = []
    for h in range(k):
        ip = "198.51.100.%d" % R.randrange(1, 255)
        hops.append(f"Received: from mx{h}.{R.choice(DOMS)} (mx{h}.{R.choice(DOMS)} [{ip}])\n"
                    f"\tby mail{h}.example.com (Postfix) with ESMTPS id {R.getrandbits(40):X}\n"
                    f"\tfor <me@example.com>; {date}")
    return hops


def dkim():
    sig = base64.b64encode(R.randbytes(180)).decode()
    folded = "\n\t".join(sig[i:i + 70] for i in range(0, len(sig), 70))
    return ("DKIM-Signature: v=1; a=rsa-sha256; c=relaxed/relaxed; d=example.com; s=sel1;\n"
            f"\th=from:to:subject:date:message-id; bh={base64.b64encode(R.randbytes(32)).decode()};\n"
            f"\tb={folded}")


t = 1577836800.0
threads = []  # (message-id, subject, date text, author, body lines)
me = ("Mail Reader", "me@example.com")
with open(out, "w", encoding="utf-8", newline="\n") as f:
    for i in range(n):
        t += R.expovariate(1 / 400)
        sender = person()
        tz = R.choice([0, 60, 120, -300, -420, 330, 540])
        date = email.utils.format_datetime(
            datetime.datetime.fromtimestamp(t, datetime.timezone(datetime.timedelta(minutes=tz))))
        mid = f"<{R.getrandbits(48):x}.{i}@{sender[1].split('@')[1]}>"
        parent = R.choice(threads[-300:]) if threads and R.random() < 0.4 else None
        topic = R.choice(TOPICS)
        if parent:
            subject = "Re: " + parent[1].removeprefix("Re: ")
            topic = next((tp for tp in TOPICS if tp in subject), topic)
        else:
            subject = R.choice(SUBJECTS).format(t=topic)
        shown_subject = subject
        if R.random() < 0.06:
            shown_subject = q_word("Wichtig: " + subject)
        mailing_list = R.choice(LISTS) if R.random() < 0.35 else None
        to = [me] if not mailing_list else [("", f"{mailing_list[0]}@lists.example.org")]
        h = [f"From {sender[1]} {time.asctime(time.gmtime(t))}",
             f"Return-Path: <{sender[1]}>", "Delivered-To: me@example.com"]
        h += received_chain(date, R.choice((1, 2, 3, 3, 4, 6)))
        if R.random() < 0.5:
            h.append(dkim())
        order = [f"From: {addr(sender)}",
                 "To: " + ",\n\t".join(addr(p) if p[0] else p[1] for p in to + [person()
                                                                             for _ in range(R.choice((0, 0, 1, 3)))]),
                 f"Subject: {shown_subject}", f"Date: {date}", f"Message-ID: {mid}"]
        if R.random() < 0.3:
            order.append("Cc: " + ", ".join(addr(person()) for _ in range(R.randint(1, 5))))
        if parent:
            refs = [parent[0]] if R.random() < 0.5 else [threads[R.randrange(len(threads))][0], parent[0]]
            order += [f"In-Reply-To: {parent[0]}", "References: " + "\n\t".join(refs)]
        R.shuffle(order)
        h += order
        h.append(f"X-Mailer: {R.choice(MAILERS)}" if R.random() < 0.5 else
                 f"User-Agent: {R.choice(MAILERS)}")
        if mailing_list:
            name, desc = mailing_list
            h += [f"List-Id: {desc} <{name}.lists.example.org>",
                  f"List-Unsubscribe: <mailto:{name}-request@lists.example.org?subject=unsubscribe>",
                  f"List-Archive: <https://lists.example.org/archive/{name}/>",
                  f"List-Post: <mailto:{name}@lists.example.org>", "Precedence: list"]
        if R.random() < 0.2:
            h += ["X-Spam-Status: No, score=-%0.1f required=5.0" % R.uniform(0, 3),
                  "X-Spam-Checker-Version: SpamAssassin 3.4.6"]
        if R.random() < 0.1:
            h.append("Thread-Index: " + base64.b64encode(R.randbytes(22)).decode())
        quoted = (parent[2], parent[3], parent[4]) if parent else None
        text = body_text(topic, quoted)
        shape = R.random()
        scale = 8.0 if R.random() < 0.01 else 1.0
        if shape < 0.45:
            ph, pb = text_part(text)
            h += ["MIME-Version: 1.0"] + ph
            body = pb
        elif shape < 0.52:
            h += ["MIME-Version: 1.0"] if R.random() < 0.5 else []
            body = text  # no MIME headers at all
        elif shape < 0.75:
            mh, body = multipart("alternative", [text_part(text), (
                ["Content-Type: text/html; charset=utf-8", "Content-Transfer-Encoding: quoted-printable"],
                qp(html_of(text), "utf-8"))], i)
            h += ["MIME-Version: 1.0"] + mh
        elif shape < 0.93:
            inner = text_part(text)
            if R.random() < 0.3:
                inner = multipart("alternative", [inner, (["Content-Type: text/html; charset=utf-8"],
                                                          html_of(text))], i * 7 + 1)
            parts = [inner] + [attachment(scale) for _ in range(R.choice((1, 1, 1, 2, 3)))]
            mh, body = multipart("mixed", parts, i)
            h += ["MIME-Version: 1.0"] + mh
        else:
            fwd_from = person()
            fwd = [f"From: {addr(fwd_from)}", f"To: {addr(sender)}", f"Subject: {topic}",
                   f"Date: {date}", f"Message-ID: <fwd{i}.{R.getrandbits(32):x}@example.net>", ""]
            fwd += paragraph(topic, R.randint(2, 10))
            mh, body = multipart("mixed", [text_part(["Forwarding this, see below."]),
                                           (["Content-Type: message/rfc822",
                                             "Content-Disposition: inline"], fwd)], i)
            h += ["MIME-Version: 1.0"] + mh
        lines = [">" + l if l.startswith("From ") else l for l in body]
        if R.random() < 0.02:
            lines.append(" ")  # trailing white space the last line
        threads.append((mid, subject, date, sender[0], text[:60]))
        f.write("\n".join(h) + "\n\n" + "\n".join(lines) + "\n\n")
