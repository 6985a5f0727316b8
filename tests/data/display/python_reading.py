#!/usr/bin/env python3
"""What Python's email package reads in each message of an mbox: one line per
message, tab-separated and hex-encoded: the decoded Subject, the display name
of From, and the words of the text a reader is shown (the first text part that
is no attachment, and every inline text part), HTML stripped by html.parser."""
import email.policy
import mailbox
import sys
from html.parser import HTMLParser


class Stripper(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.out, self.hidden = [], 0

    def handle_starttag(self, tag, attrs):
        if tag in ("script", "style", "head", "title"):
            self.hidden += 1

    def handle_endtag(self, tag):
        if tag in ("script", "style", "head", "title"):
            self.hidden -= 1

    def handle_data(self, data):
        if not self.hidden:
            self.out.append(data)


def words(part):
    text = part.get_content()
    if part.get_content_type() == "text/html":
        s = Stripper()
        s.feed(text)
        s.close()
        text = " ".join(s.out)
    return text.split()


for msg in mailbox.mbox(sys.argv[1], factory=lambda f: email.message_from_binary_file(
        f, policy=email.policy.default)):
    shown = []
    first = True
    for part in msg.walk():
        if part.is_multipart() or part.get_content_maintype() != "text":
            continue
        disp = part.get_content_disposition()
        if (first and disp != "attachment") or disp == "inline" or \
                part.get_content_subtype() in ("x-diff", "x-patch"):
            shown += words(part)
        first = False
    sender = msg["From"].addresses[0].display_name if msg["From"] else ""
    cells = [str(msg["Subject"] or ""), sender, " ".join(shown)]
    print("\t".join(c.encode("utf-8").hex() for c in cells))
