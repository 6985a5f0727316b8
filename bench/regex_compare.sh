#!/usr/bin/env bash
# Counts the lines matching a literal, a character set and an alternation in
# 100 MB of mail-like text with GNU grep -c (C locale, the file in the page
# cache, best of three) and prints its rate beside ours from regex_bench on
# the same bytes, with both line counts, in MB/s (10^6 bytes).
# Usage: regex_compare.sh <release build directory>
set -euo pipefail
build=${1:-build-release}
bench="$build/bench/regex_bench"
[ -x "$bench" ] || { echo "regex_compare: $bench not built" >&2; exit 1; }
command -v grep >/dev/null || { echo "regex_compare: no grep" >&2; exit 0; }

work=$(mktemp -d "${TMPDIR:-/tmp}/ov-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
"$bench" --write-data="$work/data"
mb=$(awk -v b="$(stat -c %s "$work/data")" 'BEGIN { print b / 1e6 }')
cat "$work/data" >/dev/null

# Best time of three runs of grep -c, and its count.
grep_row() {
    local pattern=$1 best="" count start end s
    for _ in 1 2 3; do
        start=$(date +%s.%N)
        count=$(LC_ALL=C grep -c -- "$pattern" "$work/data" || true)
        end=$(date +%s.%N)
        s=$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')
        best=$(awk -v s="$s" -v b="$best" 'BEGIN { print (b == "" || s < b) ? s : b }')
    done
    echo "$count $(awk -v m="$mb" -v s="$best" 'BEGIN { printf "%.1f", m / s }')"
}

declare -A ours_rate ours_lines
while IFS=, read -r name rate lines; do
    ours_rate[$name]=$rate
    ours_lines[$name]=$lines
done < <("$bench" --benchmark_min_time=0.5 --benchmark_format=csv 2>/dev/null |
    awk -F, 'NR == 1 { for (i = 1; i <= NF; i++) col[$i] = i; next }
             $1 ~ /^"BM_/ { name = $1; gsub(/"|BM_Regex/, "", name)
                            printf "%s,%.1f,%d\n", name, $col["bytes_per_second"] / 1e6, $col["\"lines\""] }')

printf '%-12s %-30s %12s %12s %10s %10s\n' "search" "pattern" "grep MB/s" "ours MB/s" "grep lines" "our lines"
for row in "Literal|invoice" "Set|[0-9][0-9]:[0-9][0-9]" 'Alternation|invoice\|receipt\|refund'; do
    name=${row%%|*}
    pattern=${row#*|}
    read -r gcount grate < <(grep_row "$pattern")
    printf '%-12s %-30s %12s %12s %10s %10s\n' "$name" "$pattern" "$grate" \
        "${ours_rate[$name]:-?}" "$gcount" "${ours_lines[$name]:-?}"
done
