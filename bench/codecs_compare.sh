#!/usr/bin/env bash
# Times outside coders beside ours, all in MiB/s of raw data: coreutils
# base64 and md5sum (and sharutils uuencode/uudecode when installed) on 100 MiB
# of random data, and qprint (coreutils has no quoted-printable coder) on
# 100 MiB of the mail text codecs_bench codes.  The tools read a file from the
# page cache and write to /dev/null; our coders work in memory on 2 KB
# blocks.  Each tool runs three times and its best time counts, as our
# figures are the best of three repetitions; the machine may be shared.
# Usage: codecs_compare.sh <release build directory>
set -euo pipefail
build=${1:-build-release}
bench="$build/bench/codecs_bench"
mib=100

work=$(mktemp -d "${TMPDIR:-/tmp}/ov-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
head -c "${mib}M" /dev/urandom >"$work/data"

# The best of three runs of a command, in seconds, its output thrown away.
seconds() {
    local best="" start end t
    for _ in 1 2 3; do
        start=$(date +%s.%N)
        "$@" >/dev/null
        end=$(date +%s.%N)
        t=$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')
        best=$(awk -v a="$best" -v b="$t" 'BEGIN { print (a == "" || b < a) ? b : a }')
    done
    echo "$best"
}

rate() { awk -v s="$1" -v m="$mib" 'BEGIN { print m / s }'; }

# Our rates (MiB/s) by benchmark name, the best of three repetitions.
declare -A ours=()
if [ -x "$bench" ]; then
    while IFS=, read -r name value; do
        ours[$name]=$value
    done < <("$bench" --benchmark_filter='/2048' --benchmark_repetitions=3 \
        --benchmark_format=csv 2>/dev/null |
        awk -F, '$1 ~ /^"BM_/ && $1 !~ /_(mean|median|stddev|cv)"$/ {
            name = $1; gsub(/"|BM_|\/2048.*/, "", name)
            rate = $6 / 1048576
            if (!(name in best) || rate > best[name]) best[name] = rate
        } END { for (n in best) printf "%s,%.1f\n", n, best[n] }')
fi

printf '%-24s %12s %20s %12s %8s\n' "coder" "tool MiB/s" "ours" "MiB/s" "ratio"
row() {
    local what=$1 tool_rate=$2 our_name=$3
    local our=${ours[$our_name]:-}
    if [ -n "$our" ]; then
        printf '%-24s %12.1f %20s %12.1f %7.1fx\n' "$what" "$tool_rate" "$our_name" "$our" \
            "$(awk -v a="$our" -v b="$tool_rate" 'BEGIN { print a / b }')"
    else
        printf '%-24s %12.1f\n' "$what" "$tool_rate"
    fi
}

if command -v base64 >/dev/null; then
    base64 -w 68 "$work/data" >"$work/data.b64"
    row "coreutils base64 encode" "$(rate "$(seconds base64 -w 68 "$work/data")")" Base64Encode
    row "coreutils base64 decode" "$(rate "$(seconds base64 -d "$work/data.b64")")" Base64Decode
fi
if command -v md5sum >/dev/null; then
    row "coreutils md5sum" "$(rate "$(seconds md5sum "$work/data")")" Md5
fi
if command -v uuencode >/dev/null && command -v uudecode >/dev/null; then
    uuencode "$work/data" data >"$work/data.uu"
    row "sharutils uuencode" "$(rate "$(seconds uuencode "$work/data" data)")" UuEncode
    row "sharutils uudecode" "$(rate "$(seconds uudecode -o /dev/null "$work/data.uu")")" UuDecode
fi
if command -v qprint >/dev/null && [ -x "$bench" ]; then
    "$bench" --write-text="$work/text" --mib="$mib"
    qprint -e "$work/text" "$work/text.qp"
    row "qprint encode" "$(rate "$(seconds qprint -e "$work/text")")" QpEncode
    row "qprint decode" "$(rate "$(seconds qprint -d "$work/text.qp")")" QpDecode
fi
for n in FilterEncode64 FilterDecode64 FilterEncodeQP FilterDecodeQP FilterEncodeUU \
    FilterDecodeUU Md5DigestWrite Md5DigestFilter; do
    [ -n "${ours[$n]:-}" ] && printf '%-24s %12s %20s %12.1f\n' "" "" "$n" "${ours[$n]}"
done
exit 0
