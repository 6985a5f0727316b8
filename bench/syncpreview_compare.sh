#!/usr/bin/env bash
# The synchronisation preview with 10,000 and 20,000 differences
# (syncpreview_figures: Qt offscreen, the real window system), best of
# three: showing it, Mark All and Unmark All (every line selected, then
# Mark or Unmark).  Beside them, on the same lines, GNU awk laying the
# tab-separated lines out in columns (what showing them does to the text)
# and sed putting the "+" in front of every line (what Mark All does to
# it).  The growth columns say how each time grows from 10,000 rows: in
# proportion to the rows it is 2.
# Usage: syncpreview_compare.sh <release build directory>
set -euo pipefail
build=${1:-build-release}
prog="$build/bench/syncpreview_figures"
# Built only with Qt (it is a window-layer unit).
[ -x "$prog" ] || { echo "syncpreview_compare: $prog not built (no Qt?)" >&2; exit 0; }

work=$(mktemp -d "${TMPDIR:-/tmp}/ov-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

min() { awk -v a="$1" -v b="$2" 'BEGIN { print (b == "" || a < b) ? a : b }'; }
seconds() {   # the run time of a command, in seconds
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" 'BEGIN { print b - a }'
}

# Best of three of each figure: "show mark unmark awk sed".
best_of_three() {
    local n=$1 show="" mark="" unmark="" awk_s="" sed_s="" out
    for _ in 1 2 3; do
        out=$(QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$prog" "$n" "$work/lines" 2>/dev/null)
        grep -q "marked=$n left=0" <<<"$out" || { echo "syncpreview_compare: syncpreview_figures said: $out" >&2; exit 1; }
        show=$(min "$(sed -n 's/.*show_s=\([0-9.]*\).*/\1/p' <<<"$out")" "$show")
        mark=$(min "$(sed -n 's/.* mark_s=\([0-9.]*\).*/\1/p' <<<"$out")" "$mark")
        unmark=$(min "$(sed -n 's/.*unmark_s=\([0-9.]*\).*/\1/p' <<<"$out")" "$unmark")
        awk_s=$(min "$(seconds awk -F'\t' '{ printf "%-2s%-2s%-4s%-2s%6s  %s\n", $1, $2, $3, $4, $5, $6 }' "$work/lines")" "$awk_s")
        sed_s=$(min "$(seconds sed 's/^./+/' "$work/lines")" "$sed_s")
    done
    echo "$show $mark $unmark $awk_s $sed_s"
}

printf '%-7s %9s %9s %9s %9s %9s %12s %12s %12s\n' "rows" "show s" "mark s" "unmark s" "awk s" "sed s" \
    "show growth" "mark growth" "unmark grow"
base=""
for n in 10000 20000; do
    read -r show mark unmark awk_s sed_s < <(best_of_three "$n")
    [ -n "$base" ] || base="$show $mark $unmark"
    read -r bs bm bu <<<"$base"
    awk -v n="$n" -v s="$show" -v m="$mark" -v u="$unmark" -v a="$awk_s" -v e="$sed_s" \
        -v bs="$bs" -v bm="$bm" -v bu="$bu" 'BEGIN {
        printf "%-7d %9.4f %9.4f %9.4f %9.4f %9.4f %12.2f %12.2f %12.2f\n", n, s, m, u, a, e, s / bs, m / bm, u / bu }'
done
