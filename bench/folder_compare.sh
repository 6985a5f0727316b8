#!/usr/bin/env bash
# Opens mailboxes of 10,000 and 100,000 messages made by mkmbox.py (about
# 175 MB and 1.8 GB, 20% MIME) from a warm cache and prints, in one table,
# the seconds and peak resident memory of the open (read-only, and writable
# with its temporary copy) beside grep -c '^From ' on the same file.  The
# mailboxes are made once and kept in <build>/bench; making the large one
# takes a few minutes.
# Usage: folder_compare.sh <release build directory>
# MKMBOX names mkmbox.py when it is not in ../shared/tools beside the project.
set -euo pipefail
build=$(cd "${1:-build-release}" && pwd)
top=$(cd "$(dirname "$0")/.." && pwd)
term="$build/bin/orvex-term"
[ -x "$term" ] || { echo "folder_compare: $term not built" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "folder_compare: needs /usr/bin/time" >&2; exit 0; }
mkmbox=${MKMBOX:-}
for c in "$top/../shared/tools/mkmbox.py" "$top/../../shared/tools/mkmbox.py"; do
    [ -z "$mkmbox" ] && [ -f "$c" ] && mkmbox=$c
done
[ -n "$mkmbox" ] || { echo "folder_compare: mkmbox.py not found (set MKMBOX)" >&2; exit 0; }

home=$(mktemp -d "${TMPDIR:-/tmp}/ov-bench-XXXXXX")
trap 'rm -rf "$home"' EXIT
mkdir -p "$build/bench"

# "seconds kilobytes" of the best of `runs` runs of a command.
measure() {
    local runs=$1 best="" kb="" out
    shift
    for ((i = 0; i < runs; i++)); do
        # Not /dev/null: grep stops at its first match when it writes there.
        /usr/bin/time -f '%e %M' -o "$home/time" "$@" >"$home/out" 2>&1 || true
        # The last line: a failing command has a line of its own before it.
        read -r s m < <(tail -n 1 "$home/time")
        if [ -z "$best" ] || awk -v a="$s" -v b="$best" 'BEGIN { exit !(a < b) }'; then
            best=$s
            kb=$m
        fi
    done
    echo "$best $kb"
}

open_folder=(env -i HOME="$home" PATH=/usr/bin:/bin ORVEX_WINDIR="$home/.config" TMPDIR="$home"
             "$term" -n)

printf '%-9s %8s %9s %8s | %8s %8s %6s | %8s %8s %6s\n' messages MB grep-c grep-s \
    ro-s ro-MB ratio rw-s rw-MB ratio
declare -A ro_time
for n in 10000 100000; do
    box="$build/bench/m$((n / 1000))k.mbox"
    if [ ! -s "$box" ]; then
        python3 "$mkmbox" "$n" "$box.part" && mv "$box.part" "$box"
    fi
    cat "$box" >/dev/null
    runs=3
    [ "$n" -ge 100000 ] && runs=2
    count=$(LC_ALL=C grep -c '^From ' "$box" || true)
    read -r gs _ <<<"$(measure "$runs" env LC_ALL=C grep -c '^From ' "$box")"
    read -r rs rk <<<"$(measure "$runs" "${open_folder[@]}" -r -f "$box" -e 'calc 0')"
    read -r ws wk <<<"$(measure "$runs" "${open_folder[@]}" -f "$box" -e 'calc 0')"
    ro_time[$n]=$rs
    printf '%-9s %8.0f %9s %8.2f | %8.2f %8.1f %6.2f | %8.2f %8.1f %6.2f\n' "$n" \
        "$(awk -v b="$(stat -L -c %s "$box")" 'BEGIN { print b / 1e6 }')" "$count" "$gs" \
        "$rs" "$(awk -v k="$rk" 'BEGIN { print k / 1024 }')" \
        "$(awk -v a="$rs" -v b="$gs" 'BEGIN { print a / b }')" \
        "$ws" "$(awk -v k="$wk" 'BEGIN { print k / 1024 }')" \
        "$(awk -v a="$ws" -v b="$gs" 'BEGIN { print a / b }')"
done
echo "read-only open, 100,000 against 10,000 messages: $(awk -v a="${ro_time[100000]}" \
    -v b="${ro_time[10000]}" 'BEGIN { printf "%.1fx", a / b }')"
echo "(ratio: the open's seconds over grep's; the writable open copies the file into its"
echo " temporary copy in \$TMPDIR/orvex-<uid>, in the kernel where the file system allows)"

# Searching and sorting the same mailboxes, read-only: the seconds of the
# open followed by the command, less the open's.  pick -i over every line
# (a word no message holds, so that every byte is read, and one that most
# hold) beside grep -ci on the file; pick -s and the sorts as a share of the
# open.
echo
printf '%-9s %-22s %8s %8s %7s\n' messages command seconds against ratio
declare -A sort_time
for n in 10000 100000; do
    box="$build/bench/m$((n / 1000))k.mbox"
    runs=3
    [ "$n" -ge 100000 ] && runs=2
    read -r open_s _ <<<"$(measure "$runs" "${open_folder[@]}" -r -f "$box" -e 'calc 0')"
    for word in zyxwvut friday; do
        read -r gs _ <<<"$(measure "$runs" env LC_ALL=C grep -ci "$word" "$box")"
        read -r ps _ <<<"$(measure "$runs" "${open_folder[@]}" -r -f "$box" -e "set quiet=pick; pick -i $word | calc 0")"
        t=$(awk -v a="$ps" -v b="$open_s" 'BEGIN { d = a - b; print d < 0 ? 0 : d }')
        printf '%-9s %-22s %8.2f %8s %7.2f\n' "$n" "pick -i $word" "$t" "grep-ci" \
            "$(awk -v a="$t" -v b="$gs" 'BEGIN { print (b > 0 ? a / b : 0) }')"
    done
    for cmd in "pick -s budget" "sort -d" "sort s" "sort -td"; do
        line="$cmd"
        [ "${cmd%% *}" = pick ] && line="set quiet=pick; $cmd | calc 0"
        read -r cs _ <<<"$(measure "$runs" "${open_folder[@]}" -r -f "$box" -e "$line")"
        t=$(awk -v a="$cs" -v b="$open_s" 'BEGIN { d = a - b; print d < 0 ? 0 : d }')
        sort_time["$n $cmd"]=$t
        printf '%-9s %-22s %8.2f %8s %7.2f\n' "$n" "$cmd" "$t" "open" \
            "$(awk -v a="$t" -v b="$open_s" 'BEGIN { print a / b }')"
    done
done
for cmd in "sort -d" "sort s" "sort -td"; do
    echo "$cmd, 100,000 against 10,000 messages: $(awk -v a="${sort_time["100000 $cmd"]}" \
        -v b="${sort_time["10000 $cmd"]}" 'BEGIN { if (b > 0) printf "%.1fx", a / b; else printf "(the 10,000 took less than the timer shows)" }')"
done
echo "(pick and sort: seconds of the open with the command less those of the open alone;"
echo " ratio: over grep -ci's seconds, or over the open's)"
