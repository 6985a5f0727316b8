#!/usr/bin/env python3
"""Writes readable.mbox: mail in the shapes real mail takes (webmail and
newsletter HTML, invoices, signed mail, delivery reports, patches, digests,
forwarded messages, legacy charsets), with text of our own.  Every message
that holds text a reader is shown must print as readable text.  Run it from
this directory; the mbox it writes is kept beside it."""
import base64
import quopri
import sys

B64_PDF = base64.encodebytes(b"%PDF-1.4\n" + bytes(range(256)) * 8).decode()
B64_PNG = base64.encodebytes(b"\x89PNG\r\n\x1a\n" + bytes(range(200)) * 4).decode()
SIG = base64.encodebytes(bytes(range(120))).decode()


def qp(text, charset="utf-8"):
    return quopri.encodestring(text.encode(charset)).decode("ascii")


def b64(text, charset="utf-8"):
    return base64.encodebytes(text.encode(charset)).decode("ascii")


def crlf(text):
    return text.replace("\n", "\r\n")


MESSAGES = []


def add(headers, body):
    MESSAGES.append((headers, body))


# Webmail HTML alone, quoted-printable, with a style sheet in the head.
add("""From: Clara Weiss <clara@example.org>
Subject: Lunch on Friday?
Content-Type: text/html; charset=utf-8
Content-Transfer-Encoding: quoted-printable""",
    qp("""<html><head><style type="text/css">body { font-family: Arial; } p { margin: 0 }</style>
<title>Lunch</title></head><body><div dir="ltr"><p>Hi Tom,</p><p>shall we try the new
caf&eacute; on Friday?&nbsp;They open at 12:30 &amp; take bookings.</p>
<div><br></div><p>Clara</p></div></body></html>
"""))

# An invoice: HTML with a PDF beside it.
add("""From: Billing <billing@shop.example.com>
Subject: Your invoice 2026-0418
Content-Type: multipart/mixed; boundary="==inv=="
""", """--==inv==
Content-Type: text/html; charset=iso-8859-1
Content-Transfer-Encoding: quoted-printable

""" + qp("""<table width="600"><tr><td><h2>Invoice 2026-0418</h2></td></tr>
<tr><td>Dear customer, please find your invoice attached. Amount due: 49,90&nbsp;&euro;</td></tr>
<tr><td>Thank you for shopping at M\xfcller &amp; S\xf6hne.</td></tr></table>
""", "iso-8859-1") + """--==inv==
Content-Type: application/pdf; name="invoice-2026-0418.pdf"
Content-Disposition: attachment; filename="invoice-2026-0418.pdf"
Content-Transfer-Encoding: base64

""" + B64_PDF + """--==inv==--
""")

# A newsletter: plain and HTML alternatives, the HTML with related images.
add("""From: The Garden Club <news@garden.example.net>
Subject: =?utf-8?Q?Spring_news:_seeds,_soil_and_a_caf=C3=A9_evening?=
Content-Type: multipart/alternative; boundary="alt-77"
""", """--alt-77
Content-Type: text/plain; charset=utf-8
Content-Transfer-Encoding: 8bit

Spring is here. Our seed swap is on the 12th, and the café evening
follows on the 19th.

Unsubscribe: https://garden.example.net/u/81
--alt-77
Content-Type: multipart/related; boundary="rel-77"; type="text/html"

--rel-77
Content-Type: text/html; charset=utf-8
Content-Transfer-Encoding: base64

""" + b64("""<!DOCTYPE html><html><body><img src="cid:logo@garden" alt="Garden Club">
<h1>Spring is here</h1><p>Our seed swap is on the 12th, and the caf\u00e9 evening follows
on the 19th.</p><p><a href="https://garden.example.net/u/81">Unsubscribe</a></p></body></html>
""") + """--rel-77
Content-Type: image/png; name="logo.png"
Content-ID: <logo@garden>
Content-Transfer-Encoding: base64

""" + B64_PNG + """--rel-77--
--alt-77--
""")

# Signed mail.
add("""From: Piotr Nowak <piotr@example.pl>
Subject: Re: key signing
Content-Type: multipart/signed; micalg=pgp-sha256; protocol="application/pgp-signature"; boundary="sig-1"
""", """--sig-1
Content-Type: text/plain; charset=utf-8
Content-Transfer-Encoding: quoted-printable

""" + qp("""On Monday Anna wrote:
> Can we meet after the talk?

Yes, by the registration desk. Bring your fingerprint on paper =)
""") + """--sig-1
Content-Type: application/pgp-signature; name="signature.asc"
Content-Disposition: attachment; filename="signature.asc"

-----BEGIN PGP SIGNATURE-----

""" + SIG + """-----END PGP SIGNATURE-----
--sig-1--
""")

# A delivery report with the returned message.
add("""From: Mail Delivery System <MAILER-DAEMON@mx.example.com>
Subject: Undelivered Mail Returned to Sender
Content-Type: multipart/report; report-type=delivery-status; boundary="rep-9"
""", """--rep-9
Content-Description: Notification
Content-Type: text/plain; charset=us-ascii

This is the mail system at host mx.example.com.

I'm sorry to have to inform you that your message could not
be delivered to one or more recipients.

<nobody@example.invalid>: host not found
--rep-9
Content-Description: Delivery report
Content-Type: message/delivery-status

Reporting-MTA: dns; mx.example.com

Final-Recipient: rfc822; nobody@example.invalid
Action: failed
Status: 5.1.2
--rep-9
Content-Description: Undelivered Message
Content-Type: message/rfc822

From: Tom <tom@example.com>
To: nobody@example.invalid
Subject: Minutes

The minutes of Tuesday are below.
--rep-9--
""")

# A patch on a list: the letter, then the diff marked inline.
add("""From: Dev Eloper <dev@example.org>
Subject: [PATCH v2] parser: accept a comment after the encoding
Content-Type: multipart/mixed; boundary="patch-b"
""", """--patch-b
Content-Type: text/plain; charset=utf-8
Content-Transfer-Encoding: 7bit

Real mail writes "base64 (encoded)"; this reads the token and skips
the comment.
--patch-b
Content-Type: text/x-patch; charset=utf-8; name="0001-encoding-comment.patch"
Content-Disposition: inline; filename="0001-encoding-comment.patch"
Content-Transfer-Encoding: 7bit

--- a/parse.c
+++ b/parse.c
@@ -10,3 +10,4 @@
   token = read_token(p);
+  skip_comment(&p);
   return token;
--patch-b--
""")

# Outlook plain text: base64 windows-1252 with CR LF line ends.
add("""From: "Smith, Jane" <jane.smith@corp.example.com>
Subject: Quarterly figures
Content-Type: text/plain; charset="windows-1252"
Content-Transfer-Encoding: base64""",
    b64(crlf("""Hi all,

the figures for Q3 are in the shared folder \u2013 revenue is up 4\u00a0%.
Let\u2019s discuss on Thursday.

Jane
"""), "windows-1252"))

# Outlook HTML: upper-case tags, conditional comments, windows-1252.
add("""From: "Smith, Jane" <jane.smith@corp.example.com>
Subject: RE: Quarterly figures
Content-Type: multipart/alternative; boundary="_000_outlook_"
""", """--_000_outlook_
Content-Type: text/html; charset="windows-1252"
Content-Transfer-Encoding: quoted-printable

""" + qp("""<HTML><HEAD><META http-equiv="Content-Type" content="text/html; charset=windows-1252">
<!--[if gte mso 9]><xml><o:OfficeDocumentSettings></o:OfficeDocumentSettings></xml><![endif]-->
<STYLE>P.MsoNormal {margin:0cm}</STYLE></HEAD><BODY lang=EN-GB>
<DIV class=WordSection1><P class=MsoNormal>Thanks Jane &#8211; see you on Thursday.<o:p></o:p></P>
<P class=MsoNormal>Regards,<BR>Mark</P></DIV></BODY></HTML>
""", "windows-1252") + """--_000_outlook_--
""")

# A forwarded message as an attachment holding HTML.
add("""From: Tom <tom@example.com>
Subject: Fwd: Your booking
Content-Type: multipart/mixed; boundary="fwd"
""", """--fwd
Content-Type: text/plain; charset=utf-8

See the booking below.
--fwd
Content-Type: message/rfc822
Content-Disposition: inline

From: Hotel Reservations <book@hotel.example.com>
Subject: Your booking
MIME-Version: 1.0
Content-Type: text/html; charset=utf-8

<p>Booking confirmed: two nights from <strong>3 May</strong>.</p>
--fwd--
""")

# Japanese mail in ISO-2022-JP.
add("""From: =?ISO-2022-JP?B?GyRCOzNFRBsoQg==?= <yamada@example.jp>
Subject: =?ISO-2022-JP?B?GyRCJDMkcyRLJEEkTxsoQg==?=
Content-Type: text/plain; charset=ISO-2022-JP
Content-Transfer-Encoding: 7bit""",
    "\u3053\u3093\u306b\u3061\u306f\u3002\n\u4eca\u65e5\u306f\u6674\u308c\u3067\u3059\u3002\n"
    .encode("iso-2022-jp").decode("ascii"))

# A long encoded subject folded over lines, and an encoded display name.
add("""From: =?utf-8?Q?Bj=C3=B6rn_=C3=85str=C3=B6m?= <bjorn@example.se>
Subject: =?utf-8?B?VmVyeSBsb25nIHN1YmplY3QgYWJvdXQgdGhlIGFubnVhbCBtZWV0aW5n?=
 =?utf-8?B?IG9mIHRoZSBzb2NpZXR5IGZvciBnYXJkZW5zIGluIEfDtnRlYm9yZw==?=
Content-Type: text/plain; charset=utf-8; format=flowed
Content-Transfer-Encoding: 8bit""",
    """The agenda for the annual meeting is attached to the web page. We 
start at seven.
""")

# A digest of two messages.
add("""From: list-request@lists.example.org
Subject: Birders digest, Vol 12, Issue 3
Content-Type: multipart/mixed; boundary="dig-outer"
""", """--dig-outer
Content-Type: text/plain; charset=us-ascii

Today's topics:
  1. Owls at dusk
  2. Re: Owls at dusk
--dig-outer
Content-Type: multipart/digest; boundary="dig-inner"

--dig-inner

From: Ana <ana@example.org>
Subject: Owls at dusk

Two tawny owls were calling by the river last night.
--dig-inner

From: Ben <ben@example.org>
Subject: Re: Owls at dusk

Lucky you, none here this week.
--dig-inner--
--dig-outer--
""")

# HTML with script, a comment and an image with alternative text.
add("""From: Alerts <noreply@bank.example.com>
Subject: Your statement is ready
Content-Type: text/html; charset=us-ascii
Content-Transfer-Encoding: 7bit""",
    """<html><head><script>var t = "<p>not text</p>";</script></head>
<body><!-- header --><img src="https://bank.example.com/logo.gif" alt="Example Bank">
<p>Your statement for April is ready in online banking.</p>
<ol><li>Sign in</li><li>Open <em>Documents</em></li></ol>
<p>This is an automated message&#46; Please do not reply.</p></body></html>""")

# An invitation: plain text with a calendar beside it.
add("""From: Ruth <ruth@example.com>
Subject: Invitation: project review
Content-Type: multipart/mixed; boundary="cal"
""", """--cal
Content-Type: multipart/alternative; boundary="cal-alt"

--cal-alt
Content-Type: text/plain; charset=utf-8

Project review, Wednesday 10:00 in room 4.
--cal-alt
Content-Type: text/calendar; charset=utf-8; method=REQUEST

BEGIN:VCALENDAR
BEGIN:VEVENT
SUMMARY:Project review
END:VEVENT
END:VCALENDAR
--cal-alt--
--cal
Content-Type: application/ics; name="invite.ics"
Content-Disposition: attachment; filename="invite.ics"
Content-Transfer-Encoding: base64

""" + b64("BEGIN:VCALENDAR\nEND:VCALENDAR\n") + """--cal--
""")

# Text with a table marked inline.
add("""From: Lab <lab@example.edu>
Subject: Measurements
Content-Type: multipart/mixed; boundary="csv"
""", """--csv
Content-Type: text/plain

The readings of the week follow.
--csv
Content-Type: text/csv; name="readings.csv"
Content-Disposition: inline; filename="readings.csv"

day,temperature
mon,14.5
tue,15.1
--csv--
""")

# Old mail without MIME.
add("""From: old@example.com
Subject: plain old mail""",
    """Nothing encoded here, just text as it was written in 1995.
""")

# Only an attachment: no text to show.
add("""From: scanner@example.com
Subject: Scanned document
Content-Type: multipart/mixed; boundary="scan"
""", """--scan
Content-Type: application/pdf; name="scan.pdf"
Content-Disposition: attachment; filename="scan.pdf"
Content-Transfer-Encoding: base64

""" + B64_PDF + """--scan--
""")

# A boundary in the RFC 2231 form.
add("""From: Robot <robot@example.net>
Subject: Report
Content-Type: multipart/mixed; boundary*=''rep%2Dpart
""", """--rep-part
Content-Type: text/plain; charset=utf-8
Content-Transfer-Encoding: base64

""" + b64("The nightly report finished without errors.\n") + """--rep-part--
""")


def main():
    out = []
    for n, (headers, body) in enumerate(MESSAGES):
        if not body.endswith("\n"):
            body += "\n"
        head = headers.rstrip("\n")
        date = "Date: Mon, %02d Mar 2026 10:%02d:00 +0100" % (n + 1, n)
        mime = "\nMIME-Version: 1.0" if "Content-Type" in head else ""
        out.append("From sender@example.com Mon Mar %2d 10:%02d:00 2026\n%s\n%s%s\n\n%s\n"
                   % (n + 1, n, head, date, mime, body))
    text = "".join(out)
    with open("readable.mbox", "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
    print(len(MESSAGES), "messages", file=sys.stderr)


main()
