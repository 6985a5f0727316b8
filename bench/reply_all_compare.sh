#!/usr/bin/env bash
# The reply to all of 20,000 addresses beside the one of 2,000
# (reply_all_bench): the larger may take at most 12 times as long, as work
# linear in the addresses does.
# Usage: reply_all_compare.sh <release build directory>
set -euo pipefail
build=${1:-build-release}
bench="$build/bench/reply_all_bench"
[ -x "$bench" ] || { echo "reply_all_compare: $bench not built" >&2; exit 1; }
out=$("$bench" --benchmark_min_time=0.5 --benchmark_repetitions=3 \
      --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null)
# The median real time of each size, in milliseconds.
small=$(echo "$out" | awk -F, '/BM_ReplyAll\/2000\/real_time_median/ { print $3 }')
large=$(echo "$out" | awk -F, '/BM_ReplyAll\/20000\/real_time_median/ { print $3 }')
[ -n "$small" ] && [ -n "$large" ] || { echo "reply_all_compare: no figures" >&2; exit 1; }
ratio=$(awk -v a="$small" -v b="$large" 'BEGIN { printf "%.1f", b / a }')
printf '%-10s %10s ms\n%-10s %10s ms\nratio %s (at most 12)\n' 2000 "$small" 20000 "$large" "$ratio"
awk -v r="$ratio" 'BEGIN { exit !(r <= 12) }'
