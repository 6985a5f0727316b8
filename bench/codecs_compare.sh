#!/usr/bin/env bash
# Times coreutils base64 and md5sum (and sharutils uuencode/uudecode when
# installed) on 100 MB of random data, and prints them beside our coders'
# rates from codecs_bench, all in MiB/s of raw data.  The tools read a file
# from the page cache and write to /dev/null; our coders work in memory.
# Usage: codecs_compare.sh <release build directory>
set -euo pipefail
build=${1:-build-release}
mib=100

work=$(mktemp -d "${TMPDIR:-/tmp}/ov-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
head -c "${mib}M" /dev/urandom >"$work/data"

# Seconds taken by a command, with its output thrown away.
seconds() {
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" 'BEGIN { print b - a }'
}

row() { printf '%-28s %10.1f\n' "$1" "$2"; }
rate() { awk -v s="$1" -v m="$mib" 'BEGIN { print m / s }'; }

printf '%-28s %10s\n' "coder" "MiB/s"
if command -v base64 >/dev/null; then
    base64 -w 68 "$work/data" >"$work/data.b64"
    row "coreutils base64 encode" "$(rate "$(seconds base64 -w 68 "$work/data")")"
    row "coreutils base64 decode" "$(rate "$(seconds base64 -d "$work/data.b64")")"
fi
if command -v md5sum >/dev/null; then
    row "coreutils md5sum" "$(rate "$(seconds md5sum "$work/data")")"
fi
if command -v uuencode >/dev/null && command -v uudecode >/dev/null; then
    uuencode data <"$work/data" >"$work/data.uu"
    row "sharutils uuencode" "$(rate "$(seconds uuencode data <"$work/data")")"
    row "sharutils uudecode" "$(rate "$(seconds uudecode -o /dev/null "$work/data.uu")")"
fi

bench="$build/bench/codecs_bench"
if [ -x "$bench" ]; then
    "$bench" --benchmark_filter='Base64|Uu|Md5$' --benchmark_min_time=0.2 \
        --benchmark_format=csv 2>/dev/null |
        awk -F, 'NR > 1 && $1 ~ /^"BM_/ {
            name = $1; gsub(/"|BM_/, "", name)
            printf "%-28s %10.1f\n", "ours " name, $6 / 1048576 }'
fi
