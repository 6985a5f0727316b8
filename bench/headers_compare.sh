#!/usr/bin/env bash
# The last screen of summaries ("headers $") of the mailboxes of 10,000 and
# 100,000 messages that folder_compare.sh makes (in <build>/bench), opened
# read-only from a warm cache, beside grep -c '^From ' on the same file and
# beside the open alone; the difference of the two opens is what the
# summaries cost once the folder is loaded.
# Usage: headers_compare.sh <release build directory>
set -euo pipefail
build=$(cd "${1:-build-release}" && pwd)
term="$build/bin/orvex-term"
[ -x "$term" ] || { echo "headers_compare: $term not built" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "headers_compare: needs /usr/bin/time" >&2; exit 0; }

home=$(mktemp -d "${TMPDIR:-/tmp}/ov-bench-XXXXXX")
trap 'rm -rf "$home"' EXIT

# The seconds of the best of `runs` runs of a command.
measure() {
    local runs=$1 best="" s
    shift
    for ((i = 0; i < runs; i++)); do
        /usr/bin/time -f '%e' -o "$home/time" "$@" >"$home/out" 2>&1 || true
        read -r s <"$home/time"
        if [ -z "$best" ] || awk -v a="$s" -v b="$best" 'BEGIN { exit !(a < b) }'; then best=$s; fi
    done
    echo "$best"
}

term_run=(env -i HOME="$home" PATH=/usr/bin:/bin ORVEX_WINDIR="$home/.config" TMPDIR="$home" "$term" -n -r)

printf '%-9s %8s | %8s %8s %6s | %10s\n' messages grep-s open-s hdr-s ratio 'hdr-open s'
declare -A cost
for n in 10000 100000; do
    box="$build/bench/m$((n / 1000))k.mbox"
    [ -s "$box" ] || { echo "headers_compare: $box missing (folder_compare.sh makes it)" >&2; exit 0; }
    cat "$box" >/dev/null
    runs=5
    [ "$n" -ge 100000 ] && runs=3
    gs=$(measure "$runs" env LC_ALL=C grep -c '^From ' "$box")
    os=$(measure "$runs" "${term_run[@]}" -f "$box" -e 'calc 0')
    hs=$(measure "$runs" "${term_run[@]}" -f "$box" -e 'headers $')
    grep -q . "$home/out" || { echo "headers_compare: headers \$ printed nothing" >&2; exit 1; }
    cost[$n]=$(awk -v a="$hs" -v b="$os" 'BEGIN { d = a - b; print d < 0 ? 0 : d }')
    printf '%-9s %8.2f | %8.2f %8.2f %6.2f | %10.3f\n' "$n" "$gs" "$os" "$hs" \
        "$(awk -v a="$hs" -v b="$gs" 'BEGIN { print a / b }')" "${cost[$n]}"
done
echo "(ratio: headers \$ over grep; hdr-open: the last screen's cost once loaded, which"
echo " should not grow with the folder: 10,000 ${cost[10000]} s, 100,000 ${cost[100000]} s)"
