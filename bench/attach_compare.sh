#!/usr/bin/env bash
# Times the display and the extraction of parts beside coreutils base64 on
# the same data, with the peak resident memory of each: "print" of a 50 MB
# message (quoted-printable ISO-8859-1 text, converted for a UTF-8
# terminal) with pager=NONE into a pipe, and "detach -all" of a message
# whose one attachment is 20 MB of base64, beside "base64 -d" of that
# attachment's lines.  Each runs three times from a warm cache and its best
# time counts; the goal is within 1.5 times base64's time, with memory
# that does not grow with the message: the peak of each run is printed
# beside that of opening the same folder alone (the folder's file is
# mapped, so its pages count there).
# Usage: attach_compare.sh <release build directory>
set -euo pipefail
build=$(cd "${1:-build-release}" && pwd)
term="$build/bin/orvex-term"
[ -x "$term" ] || { echo "attach_compare: $term not built" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "attach_compare: needs /usr/bin/time" >&2; exit 0; }
command -v python3 >/dev/null || { echo "attach_compare: needs python3" >&2; exit 0; }

work=$(mktemp -d "${TMPDIR:-/tmp}/ov-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

python3 - "$work" <<'PY'
import base64, os, quopri, random, sys
work = sys.argv[1]
rnd = random.Random(7)
words = [w.encode("latin-1") for w in
         "le caf\xe9 \xe9t\xe9 mail text with some words of varying length \xe0 \xfcber".split()]
lines = []
size = 0
while size < 50 * 1024 * 1024:
    line = b" ".join(rnd.choice(words) for _ in range(rnd.randint(6, 14))) + b"\n"
    lines.append(line)
    size += len(line)
text = quopri.encodestring(b"".join(lines))
with open(os.path.join(work, "text.mbox"), "wb") as f:
    f.write(b"From ann@example.com Mon Jan  1 09:00:00 2024\nSubject: big text\nMIME-Version: 1.0\n"
            b"Content-Type: text/plain; charset=iso-8859-1\n"
            b"Content-Transfer-Encoding: quoted-printable\n\n" + text + b"\n")
data = os.urandom(20 * 1024 * 1024)
b64 = base64.encodebytes(data)
with open(os.path.join(work, "part.b64"), "wb") as f:
    f.write(b64)
with open(os.path.join(work, "attach.mbox"), "wb") as f:
    f.write(b"From ann@example.com Mon Jan  1 09:00:00 2024\nSubject: big attachment\n"
            b"MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=b\n\n--b\n\nsee the file\n"
            b"--b\nContent-Type: application/octet-stream; name=big.bin\n"
            b"Content-Transfer-Encoding: base64\n\n" + b64 + b"--b--\n\n")
PY
cat "$work"/*.mbox "$work/part.b64" >/dev/null

# shellcheck source=best_of_three.bash
. "$(dirname "$0")/best_of_three.bash"

run=(env -i HOME="$work" PATH=/usr/bin:/bin ORVEX_WINDIR="$work/.config" TMPDIR="$work"
     LANG=C.UTF-8 "$term" -n -r)
printf '%-34s %9s %9s %9s %8s\n' what seconds MB base64-s ratio
for box in text attach; do
    read -r os ok <<<"$(measure "${run[@]}" -f "$work/$box.mbox" -e 'calc 0')"
    printf '%-34s %9.2f %9.1f\n' "open $box.mbox alone" "$os" "$(awk -v k="$ok" 'BEGIN { print k / 1024 }')"
done
read -r b64s b64k <<<"$(measure base64 -d "$work/part.b64")"
read -r ps pk <<<"$(measure sh -c "\"\$@\" | cat >/dev/null" sh "${run[@]}" -f "$work/text.mbox" \
    -e 'set pager=NONE; print 1')"
printf '%-34s %9.2f %9.1f %9s %8s\n' "print 50 MB quoted-printable" "$ps" \
    "$(awk -v k="$pk" 'BEGIN { print k / 1024 }')" "-" "-"
# Each run writes into a detach directory of its own.
read -r ds dk <<<"$(measure sh -c 'rm -rf "$1"; shift; exec "$@"' sh "$work/Mail" \
    "${run[@]}" -f "$work/attach.mbox" -e "set folder=$work/Mail; detach -all 1")"
printf '%-34s %9.2f %9.1f %9.2f %7.2fx\n' "detach -all 20 MB base64" "$ds" \
    "$(awk -v k="$dk" 'BEGIN { print k / 1024 }')" "$b64s" \
    "$(awk -v a="$ds" -v b="$b64s" 'BEGIN { print (b > 0) ? a / b : 0 }')"
printf '%-34s %9.2f %9.1f\n' "base64 -d of the same part" "$b64s" \
    "$(awk -v k="$b64k" 'BEGIN { print k / 1024 }')"
exit 0
