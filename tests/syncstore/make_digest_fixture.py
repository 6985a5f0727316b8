#!/usr/bin/env python3
"""Writes tests/data/syncstore/digests.mbox: thirty messages whose digests
the store and digest_oracle.py must agree on (line-end conventions, empty
lines at the end, folded and re-cased key headers, X-Key-Digest headers
that qualify and that do not, malformed header lines).

Usage: make_digest_fixture.py OUT"""
import sys


def m(hdrs, body, nl="\n"):
    return ("\n".join(hdrs) + "\n\n" + body).replace("\n", nl)


def main():
    base = ["From: Ann <ann@example.org>", "To: bob@example.org", "Subject: lunch",
            "Date: Mon, 1 Jan 2024 10:00:00 +0000", "Message-Id: <1@example.org>"]
    kd = "0123 4567 89ab cdef fedc ba98 7654 3210"
    msgs = [
        m(base, "See you at noon.\n"),
        m(base, "See you at noon.\n", "\r\n"),
        m(base, "See you at noon.\n\n\n\n"),
        m(base, "See you at noon.\n", "\r"),
        m(["from: Ann", "  <ann@example.org>", "TO: bob@example.org", "Subject:", " lunch",
           "Date: Mon, 1 Jan 2024 10:00:00 +0000", "Message-ID: <1@example.org>"], "See you at noon.\n"),
        m(base + ["Status: RO"], "See you at noon.\n"),
        m(base + ["Status: O"], "See you at noon.\n"),
        m(["X-Note: nothing"], ""),
        "\nbody only\n",
        "",
        m(base + ["X-Key-Digest: %s (6)" % kd], "whatever body\n"),
        m(base + ["X-Key-Digest: %s (5)" % kd], "whatever body\n"),
        m(base + ["X-Key-Digest: 0123456789ABCDEFFEDCBA9876543210 (6)"], "body\n"),
        m(base + ["X-Key-Digest: 0123 4567 (6)"], "body\n"),
        m(base + ["X-Key-Digest: %s" % kd], "body\n"),
        m(base + ["X-Key-Digest: 0123 4567 89ab cdef fedc ba98 7654 321g (6)"], "body\n"),
        m(["x-key-digest: %s" % kd, " (6)"] + base, "body\n"),
        m(base[:2] + ["this line has no colon", "Subject: after"], "body\n"),
        m(base[:3] + ["Sender someone Tue 10:00:00 2024"], "x\n"),
        m(["Resent-From: r@x", "Cc: a@x", "Apparently-To: z@x", "Cc: b@x",
           "Resent-Date: Tue, 2 Jan 2024 00:00:00 +0000", "Resent-To: q@x", "Resent-Cc: w@x"],
          "multi\nline\n\nbody\n"),
        m(base, "a") + "\r\n\r\nb\nc\r\r\n\n",
        m(["Subject: \t spaced \t ", "From:ann"], "b\n"),
        "Subject: cut",
        "Subject: one\r\n two\nFrom: a\n\nbody\n",
        m(["Subject: caf\xe9", "From: a"], "na\xefve\n"),
        "[weird]: x\nSubject: y\n\nbody\n",
        m(base, "\n\nstarts late\n"),
        m(base + ["X-Key-Digest: %s (7)" % kd,
                  "X-Key-Digest: ffff eeee dddd cccc bbbb aaaa 9999 8888 (7)"], "b\n"),
        m(["Received: from mx by here"] + base, "See you at noon.\n"),
        m(["Subject: a very", "  long", "\t\tsubject", "From: a"], "x\n"),
    ]
    assert len(msgs) == 30
    out = b""
    for s in msgs:
        if out and not out.endswith(b"\n"):
            out += b"\n"
        out += ("From sender@example.org Mon Jan  1 10:00:00 2024\n" + s).encode("latin-1")
    open(sys.argv[1], "wb").write(out)


if __name__ == "__main__":
    main()
