#!/usr/bin/env python3
"""Writes the fixture mailboxes of the attachment tests with Python's email
package: real mail as senders make it (signed, reports, alternatives in
mixed, related parts with inline images, forwarded messages, single-part
quoted-printable and base64 text, text in several charsets, file names in
the forms of RFC 2231 and RFC 2047, a name given only by the disposition).

  make_mailbox.py OUT.mbox            the main fixture
  make_mailbox.py --tools OUT.eml     one message for munpack and reformime
  make_mailbox.py --damaged OUT.mbox  a base64 part with damage in it

Boundaries are fixed, so the files are the same on every run.
"""
import email
import mailbox
import quopri
import sys
from email import encoders
from email.generator import BytesGenerator
from email.mime.application import MIMEApplication
from email.mime.base import MIMEBase
from email.mime.image import MIMEImage
from email.mime.message import MIMEMessage
from email.mime.multipart import MIMEMultipart
from email.mime.text import MIMEText
from email.message import Message

# A small PNG and some binary data, so that decoded bytes are checked.
PNG = bytes.fromhex(
    "89504e470d0a1a0a0000000d49484452000000010000000108060000001f15c489"
    "0000000d4944415478da63f8ffff3f0005fe02fe0ddc4d2c0000000049454e44ae426082")
BINARY = bytes(range(256)) * 12 + b"end\r\n\x00"
PDF = b"%PDF-1.4\n" + bytes((i * 37) % 256 for i in range(3000)) + b"\n%%EOF\n"

counter = [0]


def boundary():
    counter[0] += 1
    return "=_fixture_%03d" % counter[0]


def multipart(subtype, parts, **params):
    m = MIMEMultipart(subtype, boundary=boundary(), **params)
    for p in parts:
        m.attach(p)
    return m


def headers(m, subject, sender="ann@example.com"):
    m["From"] = sender
    m["To"] = "bob@example.org"
    m["Subject"] = subject
    m["Date"] = "Mon, 01 Jan 2024 09:00:00 +0000"
    return m


def text(body, charset="us-ascii", cte=None, subtype="plain"):
    """A text part in `charset`, in the transfer encoding `cte` (None: the
    package's choice)."""
    if cte == "8bit":
        # Raw 8-bit bytes, as a message read from a file holds them.
        return email.message_from_bytes(
            b"Content-Type: text/%s; charset=\"%s\"\nContent-Transfer-Encoding: 8bit\n\n"
            % (subtype.encode(), charset.encode()) + body.encode(charset))
    t = MIMEText(body, subtype, charset)
    if cte:
        del t["Content-Transfer-Encoding"]
        payload = body.encode(charset)
        if cte == "base64":
            t.set_payload(payload)
            encoders.encode_base64(t)
        elif cte == "quoted-printable":
            t.set_payload(quopri.encodestring(payload).decode("ascii"))
            t["Content-Transfer-Encoding"] = "quoted-printable"
    return t


def attachment(data, maintype, subtype, name=None, disposition="attachment", **extra):
    if maintype == "image":
        p = MIMEImage(data, subtype)
    elif maintype == "application":
        p = MIMEApplication(data, subtype)
    else:
        p = MIMEBase(maintype, subtype)
        p.set_payload(data)
        encoders.encode_base64(p)
    if name is not None:
        p.add_header("Content-Disposition", disposition, filename=name)
    for k, v in extra.items():
        p[k.replace("_", "-")] = v
    return p


def main_fixture():
    msgs = []
    # 1. PGP-signed text.
    signed = text("A signed message: accentu\u00e9, caf\u00e9.\nSecond line of it.\n",
                  "utf-8", "quoted-printable")
    sig = MIMEApplication(b"-----BEGIN PGP SIGNATURE-----\n\nabc\n-----END PGP SIGNATURE-----\n",
                          "pgp-signature", encoders.encode_7or8bit)
    sig.add_header("Content-Disposition", "attachment", filename="signature.asc")
    msgs.append(headers(multipart("signed", [signed, sig], protocol="application/pgp-signature",
                                  micalg="pgp-sha256"), "signed"))
    # 2. S/MIME-signed alternative.
    alt = multipart("alternative", [text("Plain choice of the signed alternative.\n"),
                                    text("<p>HTML choice</p>\n", subtype="html")])
    smime = attachment(b"\x30\x82\x01\x00" + bytes(200), "application", "pkcs7-signature",
                       "smime.p7s")
    msgs.append(headers(multipart("signed", [alt, smime], protocol="application/pkcs7-signature"),
                        "smime"))
    # 3. A bounce.
    human = text("This is the mail system.\nYour message could not be delivered.\n")
    status = Message()
    status["Content-Type"] = "message/delivery-status"
    per_message = Message()
    per_message["Reporting-MTA"] = "dns; mx.example.org"
    per_recipient = Message()
    per_recipient["Final-Recipient"] = "rfc822; nobody@example.org"
    per_recipient["Action"] = "failed"
    per_recipient["Status"] = "5.1.1"
    status.set_payload([per_message, per_recipient])
    returned = headers(text("The returned text of the message.\n"), "returned",
                       "bob@example.org")
    msgs.append(headers(multipart("report", [human, status, MIMEMessage(returned)],
                                  report_type="delivery-status"), "bounce",
                        "MAILER-DAEMON@example.org"))
    # 4. Alternative inside mixed, with a PDF named in RFC 2231 form.
    alt = multipart("alternative", [text("R\u00e9sum\u00e9 attached, in plain text.\n", "utf-8",
                                         "base64"),
                                    text("<p>R\u00e9sum\u00e9</p>\n", "utf-8", subtype="html")])
    pdf = MIMEApplication(PDF, "pdf")
    pdf.add_header("Content-Disposition", "attachment",
                   filename=("utf-8", "fr", "r\u00e9sum\u00e9.pdf"))
    msgs.append(headers(multipart("mixed", [alt, pdf]), "mixed alternative"))
    # 5. Related: HTML with two inline images, beside a plain alternative.
    html = text('<p><img src="cid:one@x"><img src="cid:two@x"></p>\n', subtype="html")
    one = attachment(PNG, "image", "png", "one.png", "inline", Content_ID="<one@x>")
    two = attachment(PNG[::-1], "image", "png", None, Content_ID="<two@x>")
    related = multipart("related", [html, one, two], type="text/html")
    msgs.append(headers(multipart("alternative", [text("Plain text of the related mail.\n"),
                                                  related]), "related"))
    # 6. A forwarded message inside mixed, itself with a part.
    inner = headers(multipart("mixed", [text("Text of the forwarded message.\n"),
                                        attachment(BINARY, "application", "octet-stream",
                                                   "data.bin")]),
                    "inner", "carol@example.net")
    msgs.append(headers(multipart("mixed", [text("See the message below.\n"),
                                            MIMEMessage(inner)]), "forward"))
    # 7. Single-part quoted-printable with soft breaks.
    msgs.append(headers(text("accentu\u00e9 " + "long words " * 12 + "end\n", "iso-8859-1",
                             "quoted-printable"), "qp"))
    # 8. Single-part base64 text.
    msgs.append(headers(text("Base64 text, \u00fcber alles.\nLine two.\n", "utf-8", "base64"),
                        "base64 text"))
    # 9, 10, 11. 8-bit text in ISO-8859-1, windows-1252 and UTF-8.
    msgs.append(headers(text("Latin-1 \u00e9t\u00e9, \u00e0 bient\u00f4t.\n", "iso-8859-1",
                             "8bit"), "latin-1"))
    msgs.append(headers(text("Curly \u201cquotes\u201d and \u20ac 5.\n", "windows-1252", "8bit"),
                        "cp1252"))
    msgs.append(headers(text("UTF-8 \u65e5\u672c\u8a9e and \u00e9.\n", "utf-8", "8bit"), "utf-8"))
    # 12. Names in three RFC 2231 forms, an RFC 2047 name and a name given
    # by the disposition alone.
    a = attachment(b"first file\n", "application", "octet-stream",
                   ("iso-8859-1", "", "caf\u00e9.txt"))
    b = MIMEApplication(b"second file\n", "octet-stream")
    b["Content-Disposition"] = ("attachment; filename*0*=utf-8''%E2%82%AC; "
                                "filename*1=\" price list.txt\"")
    c = MIMEApplication(b"third file\n", "octet-stream")
    c["Content-Disposition"] = "attachment; filename*0=long; filename*1=name.txt"
    d = MIMEApplication(b"fourth file\n", "octet-stream")
    d.set_param("name", "disp-only-not-this.bin")
    d["Content-Disposition"] = "attachment; filename=\"disp only.bin\""
    e = attachment(b"fifth file\n", "application", "octet-stream", "plain-name.txt")
    msgs.append(headers(multipart("mixed", [text("Five files.\n"), a, b, c, d, e]), "names"))
    return msgs


def tools_fixture():
    return headers(multipart("mixed", [
        text("Quoted-printable text: accentu\u00e9.\n", "iso-8859-1", "quoted-printable"),
        attachment(PNG, "image", "png", "pixel.png"),
        attachment(BINARY, "application", "octet-stream", "blob.bin"),
        attachment(PDF, "application", "pdf", "doc.pdf"),
    ]), "for munpack and reformime")


def damaged_fixture():
    good = BINARY
    m = headers(multipart("mixed", [text("A damaged part follows.\n"),
                                    attachment(good, "application", "octet-stream", "hurt.bin")]),
                "damaged")
    return m


def write_mbox(path, msgs):
    box = mailbox.mbox(path, create=True)
    for m in msgs:
        entry = mailbox.mboxMessage(m)
        entry.set_from("%s Mon Jan  1 09:00:00 2024" % m["From"])
        box.add(entry)
    box.flush()
    box.close()


def main(argv):
    if argv[1] == "--tools":
        with open(argv[2], "wb") as f:
            BytesGenerator(f, mangle_from_=False).flatten(tools_fixture())
    elif argv[1] == "--damaged":
        write_mbox(argv[2], [damaged_fixture()])
    else:
        write_mbox(argv[1], main_fixture())


if __name__ == "__main__":
    main(sys.argv)
