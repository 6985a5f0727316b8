#!/usr/bin/env python3
"""mime_parts.py OUT: writes a one-message mailbox made with Python's email
package (a preamble, a text part, a base64 image, a nested multipart and an
epilogue) and prints, for the message and then for each part in the order
of the file, "depth offset length type" (depth 0 the message, 1 its parts,
2 the parts of a nested multipart): where the part's body begins in the file
(after its header block) and how many bytes it holds up to the line end
before the delimiter line that ends it (a multipart part keeps that line
end), as Python's own parse of the message gives the parts."""
import email
import email.policy
import mailbox
import sys
from email.message import EmailMessage

msg = EmailMessage()
msg["From"] = "ann@example.com"
msg["To"] = "bob@example.com"
msg["Subject"] = "parts"
msg["Date"] = "Mon, 01 Jan 2024 10:00:00 +0000"
msg.set_content("The text part.\nFrom here on it is escaped.\n")
msg.add_attachment(bytes(range(256)) * 8, maintype="image", subtype="png", filename="dots.png")
inner = EmailMessage()
inner.set_content("Inner plain text.\n")
inner.add_alternative("<p>Inner html.</p>\n", subtype="html")
msg.attach(inner)
msg.preamble = "This is the preamble.\n"
msg.epilogue = "This is the epilogue.\n"

out = sys.argv[1]
box = mailbox.mbox(out)
m = mailbox.mboxMessage(msg)
m.set_from("ann@example.com", (2024, 1, 1, 10, 0, 0, 0, 1, 0))
box.add(m)
box.flush()
box.close()
data = open(out, "rb").read()

# Python's parse of what was written, to know each part's boundary and kind.
parsed = email.message_from_bytes(data[data.index(b"\n") + 1:], policy=email.policy.default)
rows = []

def body_start(pos):
    end = data.index(b"\n\n", pos)
    return end + 2

def walk(part, start, end, depth=0):
    """The part whose header block begins at `start` and whose text ends at `end`."""
    body = body_start(start)
    rows.append((depth, body, end - body, part.get_content_type()))
    if not part.is_multipart():
        return
    delim = b"--" + part.get_boundary().encode()
    # Delimiter lines at line starts within the body.
    marks = []
    pos = body
    while True:
        at = data.find(b"\n" + delim, pos - 1, end)
        if at < 0:
            break
        line_start = at + 1
        marks.append(line_start)
        pos = data.index(b"\n", line_start) + 1
    subs = part.get_payload()
    for i, sub in enumerate(subs):
        sub_start = data.index(b"\n", marks[i]) + 1
        sub_end = marks[i + 1] - 1  # the line end before the delimiter
        if sub.is_multipart():
            sub_end += 1
        walk(sub, sub_start, sub_end, depth + 1)

walk(parsed, data.index(b"\n") + 1, len(data))
for depth, offset, length, ctype in rows:
    print(depth, offset, length, ctype)
