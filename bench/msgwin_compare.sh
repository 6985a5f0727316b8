#!/usr/bin/env bash
# Shows a 20 MB plain-text message in a message window of the window
# application (msgwin_figures: offscreen, the real window system) and again
# after the folder was read anew, beside orvex-term's "print" of the same
# message to a file.  Both run three times from a warm cache and the best
# time of each counts; the goal is at most twice the print's time, for the
# first showing and for the second.
# Usage: msgwin_compare.sh <release build directory>
set -euo pipefail
build=$(cd "${1:-build-release}" && pwd)
term="$build/bin/orvex-term"
figures="$build/bench/msgwin_figures"
[ -x "$term" ] || { echo "msgwin_compare: $term not built" >&2; exit 1; }
[ -x "$figures" ] || { echo "msgwin_compare: $figures not built (needs Qt)" >&2; exit 0; }
[ -x /usr/bin/time ] || { echo "msgwin_compare: needs /usr/bin/time" >&2; exit 0; }

work=$(mktemp -d "${TMPDIR:-/tmp}/ov-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p -m 0700 "$work/home/tmp" "$work/home/win"

python3 - "$work/inbox" <<'PY'
import random, sys
rnd = random.Random(5)
words = "the mail window shows every line of this long message quickly and whole " \
        "caf\u00e9 r\u00e9sum\u00e9 \u00fcber na\u00efve report item total".split()
lines, size = [], 0
while size < 20 * 1024 * 1024:
    line = " ".join(rnd.choice(words) for _ in range(rnd.randrange(6, 14))) + "\n"
    lines.append(line)
    size += len(line.encode("utf-8"))
with open(sys.argv[1], "wb") as f:
    f.write(b"From big@example.com Mon Jan  1 09:00:00 2024\nFrom: big@example.com\n"
            b"Subject: twenty megabytes\nMIME-Version: 1.0\n"
            b"Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: 8bit\n\n")
    f.write("".join(lines).encode("utf-8"))
    f.write(b"\n")
PY
cp "$work/inbox" "$work/inbox.orig"
cat "$work/inbox" >/dev/null

# shellcheck source=best_of_three.bash
. "$(dirname "$0")/best_of_three.bash"

env_run=(env -i HOME="$work/home" PATH=/usr/bin:/bin ORVEX_WINDIR="$work/home/win" TMPDIR="$work/home/tmp"
         LANG=C.UTF-8 XDG_RUNTIME_DIR="$work/home/tmp" MAIL="$work/inbox")
read -r ps pk <<<"$(measure sh -c "\"\$@\" > \"$work/printed\"" sh "${env_run[@]}" "$term" -n -r \
    -f "$work/inbox" -e 'set pager=NONE; print 1')"

best_show="" best_reshow="" line=""
for _ in 1 2 3; do
    cp "$work/inbox.orig" "$work/inbox"
    out=$(timeout 600 "${env_run[@]}" OVLIB="$build/bin/lib" QT_QPA_PLATFORM=offscreen "$figures" 2>"$work/err" || true)
    show=$(sed -n 's/^show=\([0-9.]*\) .*/\1/p' <<<"$out")
    reshow=$(sed -n 's/.*reshow=\([0-9.]*\).*/\1/p' <<<"$out")
    if [ -z "$show" ]; then
        echo "msgwin_compare: msgwin_figures gave no figures:" >&2
        cat "$work/err" >&2
        exit 1
    fi
    line=$out
    if [ -z "$best_show" ] || awk -v a="$show" -v b="$best_show" 'BEGIN { exit !(a < b) }'; then best_show=$show; fi
    if [ -z "$best_reshow" ] || awk -v a="$reshow" -v b="$best_reshow" 'BEGIN { exit !(a < b) }'; then
        best_reshow=$reshow
    fi
done

goal() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2fx %s", (b > 0) ? a / b : 0, (a <= 2 * b) ? "yes" : "no" }'; }
printf '%-46s %9s %9s %12s\n' what seconds ratio "goal <= 2x"
printf '%-46s %9.3f\n' "orvex-term print 1 to a file (20 MB)" "$ps"
read -r r1 g1 <<<"$(goal "$best_show" "$ps")"
read -r r2 g2 <<<"$(goal "$best_reshow" "$ps")"
printf '%-46s %9.3f %9s %12s\n' "message window, first showing" "$best_show" "$r1" "$g1"
printf '%-46s %9.3f %9s %12s\n' "message window, again after a re-read" "$best_reshow" "$r2" "$g2"
echo "last run: $line; printed $(wc -c <"$work/printed") bytes"
exit 0
