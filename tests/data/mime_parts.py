#!/usr/bin/env python3
"""Makes a MIME message with Python's email package and says where its parts lie.

The message has a preamble, a text part, a base64 image, a nested multipart
and an epilogue.  Output: a line with the message's length in bytes, the
message itself, then one line per top-level part, "offset length type",
offsets counted from the first byte of the message's body; then a line
"head LENGTH" with the body's length less the parts' header blocks.

Each part's content is what Python's parser gives as that part's payload: the
raw text of a leaf part (the line end before the next delimiter belongs to
the delimiter), and for a nested multipart its whole body up to the next
delimiter line, the line end before it included.
"""
import email
import email.policy
import sys
from email.mime.base import MIMEBase
from email.mime.image import MIMEImage
from email.mime.multipart import MIMEMultipart
from email.mime.text import MIMEText

policy = email.policy.compat32

outer = MIMEMultipart("mixed", boundary="==outer-b0undary==")
outer["From"] = "Ann Sender <ann@example.org>"
outer["To"] = "bob@example.org"
outer["Subject"] = "parts"
outer.preamble = "This is a multi-part message in MIME format.\nA second preamble line."
outer.epilogue = "That was all.\n"
outer.attach(MIMEText("Hello Bob,\n\nthe picture and the notes are attached.\n-- \nAnn\n"))
gif = bytes(range(256)) * 3 + b"GIF89a\x00\x01"
outer.attach(MIMEImage(gif, "gif", name="picture.gif"))
inner = MIMEMultipart("alternative", boundary="--inner--b")
inner.attach(MIMEText("notes in plain text\n"))
inner.attach(MIMEText("<p>notes in html</p>\n", "html"))
outer.attach(inner)

raw = outer.as_bytes(policy=policy.clone(linesep="\n"))
parsed = email.message_from_bytes(raw, policy=policy)
body_at = raw.index(b"\n\n") + 2
body = raw[body_at:]

def payload_text(part):
    if part.is_multipart():
        text = part.as_bytes(policy=policy.clone(linesep="\n"))
        return text[text.index(b"\n\n") + 2:] + b"\n"
    return part.get_payload().encode("ascii")

rows = []
cursor = 0
headers = 0
for part in parsed.get_payload():
    content = payload_text(part)
    delimiter = body.index(b"--" + parsed.get_boundary().encode() + b"\n", cursor)
    header_start = delimiter + len(parsed.get_boundary()) + 3
    at = body.index(content, header_start)
    headers += at - header_start
    rows.append((at, len(content), part.get_content_type()))
    cursor = at + len(content)

out = sys.stdout.buffer
out.write(b"%d\n" % len(raw))
out.write(raw)
for at, n, t in rows:
    out.write(b"%d %d %s\n" % (at, n, t.encode()))
out.write(b"head %d\n" % (len(body) - headers))
