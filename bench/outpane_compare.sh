#!/usr/bin/env bash
# The output pane beside the engine writing the same output to a file:
# 10,000, 50,000 and 100,000 lines, each printed by one engine command
# (outpane_figures: Qt offscreen, the real window system), best of three.
# Prints both times, their ratio against the goal (the pane at most twice
# the file), the time a line, and how each grows from 10,000 lines (linear
# growth is 5 and 10).
# Usage: outpane_compare.sh <release build directory>
set -euo pipefail
build=${1:-build-release}
prog="$build/bench/outpane_figures"
[ -x "$prog" ] || { echo "outpane_compare: $prog not built" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/ov-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

# Best pane and file times of three runs: "pane file dropped".
best_of_three() {
    local n=$1 pane="" file="" dropped=0 out p f
    for _ in 1 2 3; do
        out=$(QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$prog" "$n" "$work" 2>/dev/null)
        p=$(sed -n 's/.*pane_s=\([0-9.]*\).*/\1/p' <<<"$out")
        f=$(sed -n 's/.*file_s=\([0-9.]*\).*/\1/p' <<<"$out")
        dropped=$(sed -n 's/.*dropped=\([0-9]*\).*/\1/p' <<<"$out")
        [ -n "$p" ] && [ -n "$f" ] || { echo "outpane_compare: outpane_figures said: $out" >&2; exit 1; }
        pane=$(awk -v a="$p" -v b="$pane" 'BEGIN { print (b == "" || a < b) ? a : b }')
        file=$(awk -v a="$f" -v b="$file" 'BEGIN { print (b == "" || a < b) ? a : b }')
    done
    echo "$pane $file $dropped"
}

printf '%-9s %14s %14s %10s %6s %14s %12s %12s %9s\n' "lines" "to file s" "output pane s" "pane/file" "goal" \
    "pane us/line" "pane growth" "file growth" "dropped"
base_pane="" base_file=""
for n in 10000 50000 100000; do
    read -r pane file dropped < <(best_of_three "$n")
    [ -n "$base_pane" ] || { base_pane=$pane; base_file=$file; }
    awk -v n="$n" -v p="$pane" -v f="$file" -v bp="$base_pane" -v bf="$base_file" -v d="$dropped" 'BEGIN {
        r = p / f
        printf "%-9d %14.4f %14.4f %10.2f %6s %14.2f %12.2f %12.2f %9d\n",
               n, f, p, r, (r <= 2 ? "yes" : "no"), p / n * 1e6, p / bp, f / bf, d }'
done
