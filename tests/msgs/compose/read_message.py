#!/usr/bin/env python3
"""Reads one message on standard input with the email package's default
policy and prints what it found, one item a line, tab-separated:

  defect  <where>  <defect class>    (where: "message" or a header name)
  header  <name>   <value>           (every header in order, unfolded)
  address <name>   <address>         (getaddresses of every address header)
  body    <text>                     (the body, with \\n for its line ends)
"""
import email
import sys
from email import policy
from email.utils import getaddresses

ADDRESS_HEADERS = ("from", "to", "cc", "bcc", "reply-to", "resent-from",
                   "resent-to", "resent-cc", "resent-bcc", "return-receipt-to")


def one_line(text):
    return str(text).replace("\\", "\\\\").replace("\n", "\\n").replace("\t", "\\t")


def main():
    msg = email.message_from_bytes(sys.stdin.buffer.read(), policy=policy.default)
    out = []
    for d in msg.defects:
        out.append(("defect", "message", type(d).__name__))
    for name, value in msg.items():
        for d in getattr(value, "defects", ()):
            out.append(("defect", name, type(d).__name__))
        out.append(("header", name, one_line(value)))
        if name.lower() in ADDRESS_HEADERS:
            for _, addr in getaddresses([str(value)]):
                out.append(("address", name, addr))
    out.append(("body", one_line(msg.get_payload())))
    for item in out:
        print("\t".join(item))


if __name__ == "__main__":
    main()
