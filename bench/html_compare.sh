#!/usr/bin/env bash
# Times "print" of a 20 MB HTML message (quoted-printable UTF-8, the shape
# of webmail and newsletter mail: paragraphs, tables, links, lists and
# entities) shown with the built-in reading of HTML, beside Python's email
# package parsing the same message and html.parser stripping its HTML part
# to text.  Both run three times from a warm cache in the same run and the
# best time of each counts; the goal is at most 0.5 times Python's time.
# Usage: html_compare.sh <release build directory>
set -euo pipefail
build=$(cd "${1:-build-release}" && pwd)
term="$build/bin/orvex-term"
[ -x "$term" ] || { echo "html_compare: $term not built" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "html_compare: needs /usr/bin/time" >&2; exit 0; }
command -v python3 >/dev/null || { echo "html_compare: needs python3" >&2; exit 0; }

work=$(mktemp -d "${TMPDIR:-/tmp}/ov-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

python3 - "$work" <<'PY'
import os, quopri, random, sys
work = sys.argv[1]
rnd = random.Random(11)
words = "the invoice order caf\u00e9 r\u00e9sum\u00e9 account delivery item price total " \
        "your we have shipped news update week team report \u00fcber na\u00efve".split()
def text(n):
    return " ".join(rnd.choice(words) for _ in range(n))
blocks = []
size = 0
while size < 20 * 1024 * 1024:
    kind = rnd.randrange(4)
    if kind == 0:
        b = "<p class=\"body\" style=\"margin:0 0 12px 0;font-family:Arial\">%s <b>%s</b> " \
            "&amp; %s &eacute;&#233;&#x20AC;</p>\n" % (text(25), text(3), text(12))
    elif kind == 1:
        b = "<table width=\"100%%\" cellpadding=\"4\"><tr><td>%s</td><td align=\"right\">" \
            "%d.%02d &euro;</td></tr><tr><td>%s</td><td>%d</td></tr></table>\n" % (
                text(4), rnd.randrange(1000), rnd.randrange(100), text(3), rnd.randrange(99))
    elif kind == 2:
        b = "<ul>%s</ul>\n" % "".join("<li>%s</li>" % text(6) for _ in range(4))
    else:
        b = "<div><a href=\"https://shop.example.com/track?id=%d&amp;ref=mail\">%s</a>" \
            "<br>%s<!-- tracking %d --></div>\n" % (rnd.randrange(10**6), text(3), text(10),
                                                   rnd.randrange(10**6))
    blocks.append(b)
    size += len(b)
html = ("<!DOCTYPE html><html><head><title>News</title><style>p{color:#333}</style></head>"
        "<body>\n" + "".join(blocks) + "</body></html>\n").encode("utf-8")
with open(os.path.join(work, "html.mbox"), "wb") as f:
    f.write(b"From news@example.com Mon Jan  1 09:00:00 2024\nFrom: news@example.com\n"
            b"Subject: big html\nMIME-Version: 1.0\nContent-Type: text/html; charset=utf-8\n"
            b"Content-Transfer-Encoding: quoted-printable\n\n" + quopri.encodestring(html) + b"\n")
with open(os.path.join(work, "strip.py"), "w") as f:
    f.write('''import email, email.policy, html.parser, sys
class Strip(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.out = []
    def handle_data(self, data):
        self.out.append(data)
with open(sys.argv[1], "rb") as f:
    msg = email.message_from_binary_file(f, policy=email.policy.default)
for part in msg.walk():
    if part.get_content_type() == "text/html":
        s = Strip()
        s.feed(part.get_content())
        s.close()
        sys.stdout.write("".join(s.out))
''')
PY
cat "$work/html.mbox" >/dev/null

# shellcheck source=best_of_three.bash
. "$(dirname "$0")/best_of_three.bash"

run=(env -i HOME="$work" PATH=/usr/bin:/bin ORVEX_WINDIR="$work/.config" TMPDIR="$work"
     LANG=C.UTF-8 "$term" -n -r)
read -r ps pk <<<"$(measure sh -c "\"\$@\" | cat >/dev/null" sh "${run[@]}" -f "$work/html.mbox" \
    -e 'set pager=NONE; print 1')"
read -r ys yk <<<"$(measure python3 "$work/strip.py" "$work/html.mbox")"
printf '%-40s %9s %9s %9s %8s\n' what seconds MB python-s ratio
printf '%-40s %9.2f %9.1f %9.2f %7.2fx\n' "print 20 MB HTML (built-in reading)" "$ps" \
    "$(awk -v k="$pk" 'BEGIN { print k / 1024 }')" "$ys" \
    "$(awk -v a="$ps" -v b="$ys" 'BEGIN { print (b > 0) ? a / b : 0 }')"
printf '%-40s %9.2f %9.1f\n' "python email + html.parser, same message" "$ys" \
    "$(awk -v k="$yk" 'BEGIN { print k / 1024 }')"
exit 0
