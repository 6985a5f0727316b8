#!/usr/bin/env bash
# The folder operations on mailboxes of 10,000 and 100,000 messages made by
# mkmbox.py (about 175 MB and 1.8 GB, 20% MIME with attachments), beside
# outside tools on the same file, in one table: the seconds (medians of
# interleaved runs, from a warm cache) and the peak resident memory of
#   - the read-only open, the re-open of the folder written back with its
#     index, and the writable open (with its temporary copy), beside cat,
#     grep -c '^From ' and cp + sync of the file;
#   - update after one deletion, the whole command (open, delete, write
#     back), beside cp + sync: of the second message (everything after it
#     moves) and of the last (the messages before it stay in place);
#   - sort d, sort s, sort -td and pick -s (the seconds of the open with the
#     command less those of the open alone), against the open;
#   - pick -i of a word most messages hold and of one none holds (every
#     byte read), beside grep -ci: the whole command, and less the open;
#   - the summaries of every message (headers with a screen as long as the
#     folder), beside s-nail -H, with the peak memory of each;
#   - the open of a realistic mailbox of 50,000 messages (made by
#     realistic_mbox.py beside this script), beside grep -c '^From ' and
#     mutt -R driven under a pseudo-terminal to its first screen and quit.
# Then the goals, each with its figure, and how 10 times the messages
# scale.  The mailboxes are made once and kept in <build>/bench (the large
# one takes a minute or two), with their indexed copies.
# Usage: folder_compare.sh <release build directory>
# MKMBOX names mkmbox.py when it is not in ../shared/tools beside the project;
# RUNS the number of interleaved runs (default 5 at 10,000, 3 at 100,000);
# SIZES the message counts (default "10000 100000"); REAL the messages of the
# realistic mailbox (default 50000; 0 leaves it out).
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

# The program's private directory stays from one run to the next: it keeps
# the stamp the write-back of each indexed copy left.
mkdir -p "$build/bench/tmp"
ov=(env -i HOME="$home" PATH=/usr/bin:/bin ORVEX_WINDIR="$home/.config" TMPDIR="$build/bench/tmp"
    "$term" -n)

# Runs a command once and appends "seconds kilobytes" to the file $1.
once() {
    local out=$1
    shift
    # Not /dev/null: grep stops at its first match when it writes there.
    # The seconds from the shell's clock (to the microsecond: the 10,000
    # figures are a tenth of a second), the peak memory from time.
    local t0=$EPOCHREALTIME
    /usr/bin/time -f '%M' -o "$home/time" "$@" >"$home/out" 2>&1 || true
    local t1=$EPOCHREALTIME
    # The last line: a failing command has a line of its own before it.
    echo "$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.4f", b - a }') $(tail -n 1 "$home/time")" >>"$out"
}

# The median of column $2 of the file $1.
median() {
    sort -g -k"$2,$2" "$1" | awk -v c="$2" '{ v[NR] = $c } END {
        if (NR == 0) { print 0; exit }
        if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }
less() { awk -v a="$1" -v b="$2" 'BEGIN { d = a - b; printf "%.3f", d < 0 ? 0 : d }'; }

# The operations, in the order of each round.
# The writing ones come last, and the disk settles after them (untimed),
# so that their writes slow no reading of the next round.
ops=(cat grep-c grep-ci-word grep-ci-none ro-open reopen rw-open sort-d sort-s sort-td pick-s
     pick-i-word pick-i-none headers-all snail-H cp-sync update update-last)
have_snail=$(command -v s-nail || true)
have_mutt=$(command -v mutt || true)
mkdir -p "$home/Mail"
run_op() {
    local op=$1 box=$2 idx=$3 out=$4
    case $op in
        cat) once "$out" cat "$box" ;;
        grep-c) once "$out" env LC_ALL=C grep -c '^From ' "$box" ;;
        grep-ci-word) once "$out" env LC_ALL=C grep -ci friday "$box" ;;
        grep-ci-none) once "$out" env LC_ALL=C grep -ci zyxwvut "$box" ;;
        cp-sync) rm -f "$home/copy"; once "$out" sh -c 'cp "$1" "$2" && sync "$2"' sh "$box" "$home/copy"
                 rm -f "$home/copy" ;;
        ro-open) once "$out" "${ov[@]}" -r -f "$box" -e 'calc 0' ;;
        reopen) once "$out" "${ov[@]}" -r -f "$idx" -e 'calc 0' ;;
        rw-open) once "$out" "${ov[@]}" -f "$box" -e 'calc 0' ;;
        update) cp "$box" "$home/upd"; sync "$home/upd"
                once "$out" "${ov[@]}" -f "$home/upd" -e 'delete 2; update'
                rm -f "$home/upd"; sync; cat "$box" "$idx" >/dev/null ;;
        update-last) cp "$box" "$home/upd"; sync "$home/upd"
                once "$out" "${ov[@]}" -f "$home/upd" -e 'delete $; update'
                rm -f "$home/upd"; sync; cat "$box" "$idx" >/dev/null ;;
        sort-d) once "$out" "${ov[@]}" -r -f "$box" -e 'sort d' ;;
        sort-s) once "$out" "${ov[@]}" -r -f "$box" -e 'sort s' ;;
        sort-td) once "$out" "${ov[@]}" -r -f "$box" -e 'sort -td' ;;
        pick-s) once "$out" "${ov[@]}" -r -f "$box" -e 'set quiet=pick; pick -s budget | calc 0' ;;
        pick-i-word) once "$out" "${ov[@]}" -r -f "$box" -e 'set quiet=pick; pick -i friday | calc 0' ;;
        pick-i-none) once "$out" "${ov[@]}" -r -f "$box" -e 'set quiet=pick; pick -i zyxwvut | calc 0' ;;
        headers-all) once "$out" "${ov[@]}" -r -f "$box" -e "set screen=$n; headers 1" ;;
        snail-H) if [ -n "$have_snail" ]; then
                     once "$out" env -i HOME="$home" PATH=/usr/bin:/bin LC_ALL=C s-nail -n -N -H -R -f "$box"
                 else echo "0 0" >>"$out"; fi ;;
        real-open) once "$out" "${ov[@]}" -r -f "$box" -e 'calc 0' ;;
        mutt) if [ -n "$have_mutt" ]; then
                  python3 "$top/bench/pty_first_screen.py" "q:Quit" "q" env -i HOME="$home" PATH=/usr/bin:/bin TERM=vt100 \
                      mutt -F /dev/null -R -f "$box" >>"$out" 2>/dev/null || echo "0 0" >>"$out"
              else echo "0 0" >>"$out"; fi ;;
    esac
}

declare -A sec mem
for n in ${SIZES:-10000 100000}; do
    box="$build/bench/m$((n / 1000))k.mbox"
    idx="$build/bench/m$((n / 1000))k-index.mbox"
    if [ ! -s "$box" ]; then
        python3 "$mkmbox" "$n" "$box.part" && mv "$box.part" "$box"
    fi
    if [ ! -s "$idx" ] || [ "$idx" -ot "$box" ] || [ "$idx" -ot "$term" ]; then
        # The same folder written back once with its index at its start.
        cp "$box" "$idx.part"
        "${ov[@]}" -f "$idx.part" -e 'update -x' >/dev/null 2>&1
        mv "$idx.part" "$idx"
        # The write-back's stamp names the file it wrote: made again for the
        # name it has now, with a second write-back of the same folder.
        "${ov[@]}" -f "$idx" -e 'update -x' >/dev/null 2>&1
    fi
    cat "$box" "$idx" >/dev/null
    runs=${RUNS:-$([ "$n" -ge 100000 ] && echo 3 || echo 5)}
    for op in "${ops[@]}"; do : >"$home/$op"; done
    for ((r = 0; r < runs; r++)); do
        for op in "${ops[@]}"; do run_op "$op" "$box" "$idx" "$home/$op"; done
    done
    for op in "${ops[@]}"; do
        sec[$n $op]=$(median "$home/$op" 1)
        mem[$n $op]=$(awk '{ if ($2 > m) m = $2 } END { printf "%.1f", m / 1024 }' "$home/$op")
    done
    sec[$n count]=$(LC_ALL=C grep -c '^From ' "$box" || true)
    sec[$n mb]=$(awk -v b="$(stat -L -c %s "$box")" 'BEGIN { printf "%.0f", b / 1e6 }')
done

# The realistic mailbox: its open beside grep -c and mutt, interleaved.
real=${REAL:-50000}
real_ops=(grep-c real-open mutt)
if [ "$real" -gt 0 ]; then
    box="$build/bench/real$((real / 1000))k.mbox"
    if [ ! -s "$box" ] || [ "$box" -ot "$top/bench/realistic_mbox.py" ]; then
        python3 "$top/bench/realistic_mbox.py" "$real" "$box.part" && mv "$box.part" "$box"
    fi
    cat "$box" >/dev/null
    for op in "${real_ops[@]}"; do : >"$home/$op"; done
    for ((r = 0; r < ${RUNS:-5}; r++)); do
        for op in "${real_ops[@]}"; do n=$real run_op "$op" "$box" "" "$home/$op"; done
    done
    for op in "${real_ops[@]}"; do
        sec[real $op]=$(median "$home/$op" 1)
        mem[real $op]=$(awk '{ if ($2 > m) m = $2 } END { printf "%.1f", m / 1024 }' "$home/$op")
    done
    sec[real count]=$(LC_ALL=C grep -c '^From ' "$box" || true)
    sec[real mb]=$(awk -v b="$(stat -L -c %s "$box")" 'BEGIN { printf "%.0f", b / 1e6 }')
fi

printf '%-9s %-26s %9s %9s   %-14s %7s\n' messages operation seconds peak-MB against ratio
row() {
    local n=$1 name=$2 s=$3 m=$4 against=$5 base=$6
    printf '%-9s %-26s %9.3f %9s   %-14s %7s\n' "$n" "$name" "$s" "$m" "$against" "$(ratio "$s" "$base")"
}
for n in ${SIZES:-10000 100000}; do
    echo "-- $n messages, ${sec[$n mb]} MB, grep -c '^From ' counts ${sec[$n count]}"
    open=${sec[$n ro-open]}
    for tool in cat grep-c grep-ci-word grep-ci-none cp-sync; do
        row "$n" "$tool" "${sec[$n $tool]}" "${mem[$n $tool]}" "" 0
    done
    row "$n" "open, read-only" "$open" "${mem[$n ro-open]}" "cat" "${sec[$n cat]}"
    row "$n" "re-open with the index" "${sec[$n reopen]}" "${mem[$n reopen]}" "the open" "$open"
    row "$n" "open, writable" "${sec[$n rw-open]}" "${mem[$n rw-open]}" "the open" "$open"
    row "$n" "update after 1 deletion" "${sec[$n update]}" "${mem[$n update]}" "cp + sync" "${sec[$n cp-sync]}"
    row "$n" "update, the last deleted" "${sec[$n update-last]}" "${mem[$n update-last]}" "cp + sync" "${sec[$n cp-sync]}"
    for c in sort-d sort-s sort-td pick-s; do
        t=$(less "${sec[$n $c]}" "$open")
        sec[$n $c-only]=$t
        row "$n" "${c/-/ } (less the open)" "$t" "${mem[$n $c]}" "the open" "$open"
    done
    for c in word none; do
        row "$n" "pick -i $c" "${sec[$n pick-i-$c]}" "${mem[$n pick-i-$c]}" "grep -ci" "${sec[$n grep-ci-$c]}"
        t=$(less "${sec[$n pick-i-$c]}" "$open")
        sec[$n pick-i-$c-only]=$t
        row "$n" "pick -i $c (less the open)" "$t" "${mem[$n pick-i-$c]}" "grep -ci" "${sec[$n grep-ci-$c]}"
    done
    row "$n" "headers of every message" "${sec[$n headers-all]}" "${mem[$n headers-all]}" "s-nail -H" "${sec[$n snail-H]}"
    row "$n" "s-nail -H" "${sec[$n snail-H]}" "${mem[$n snail-H]}" "" 0
done
if [ -n "${sec[real real-open]:-}" ]; then
    echo "-- realistic mailbox: $real messages, ${sec[real mb]} MB, grep -c '^From ' counts ${sec[real count]}"
    row "$real" "grep -c" "${sec[real grep-c]}" "${mem[real grep-c]}" "" 0
    row "$real" "mutt -R, first screen" "${sec[real mutt]}" "${mem[real mutt]}" "" 0
    row "$real" "open, read-only" "${sec[real real-open]}" "${mem[real real-open]}" "grep -c" "${sec[real grep-c]}"
    row "$real" "open, read-only" "${sec[real real-open]}" "${mem[real real-open]}" "mutt" "${sec[real mutt]}"
fi
[ -n "$have_snail" ] || echo "(s-nail is not installed: its rows read 0)"
[ -n "$have_mutt" ] || echo "(mutt is not installed: its rows read 0)"
echo "(word: \"friday\", in most messages; none: \"zyxwvut\", in none; sort and pick: the seconds"
echo " of the open with the command less those of the open alone; peak-MB: of the whole run)"

# The goals, each beside its figure: yes when it holds.
echo
goal() { printf '%-62s %-12s %s\n' "$1" "$2" "$(awk -v v="$2" -v l="$3" 'BEGIN { print (v + 0 <= l + 0) ? "yes" : "no" }')"; }
for n in ${SIZES:-10000 100000}; do
    open=${sec[$n ro-open]}
    echo "-- goals at $n messages (figure, holds)"
    goal "re-open with the index, against the first open (at most 0.2)" "$(ratio "${sec[$n reopen]}" "$open")" 0.2
    goal "re-open with the index, peak MB (under 75)" "${mem[$n reopen]}" 75
    for c in sort-s sort-td pick-s; do
        goal "${c/-/ }, against the open (at most 0.1)" "$(ratio "${sec[$n $c-only]}" "$open")" 0.1
    done
    for c in sort-s sort-td; do
        goal "${c/-/ }, peak MB against the open's (at most 1.0)" "$(ratio "${mem[$n $c]}" "${mem[$n ro-open]}")" 1.0
    done
    goal "writable open, against the read-only open (at most 1.2)" "$(ratio "${sec[$n rw-open]}" "$open")" 1.2
    goal "read-only open, peak MB (under 75)" "${mem[$n ro-open]}" 75
    goal "moonshot: bytes of memory per message (at most 200)" \
        "$(awk -v m="${mem[$n ro-open]}" -v c="$n" 'BEGIN { printf "%.0f", m * 1048576 / c }')" 200
    goal "read-only open, against grep -c (at most 1.2)" "$(ratio "$open" "${sec[$n grep-c]}")" 1.2
    goal "moonshot: read-only open, against cat (at most 2)" "$(ratio "$open" "${sec[$n cat]}")" 2
    goal "pick -i none, the whole command, against grep -ci (at most 1.0)" \
        "$(ratio "${sec[$n pick-i-none]}" "${sec[$n grep-ci-none]}")" 1.0
    goal "pick -i word, the whole command, against grep -ci (at most 1.2)" \
        "$(ratio "${sec[$n pick-i-word]}" "${sec[$n grep-ci-word]}")" 1.2
    goal "pick -i word, peak MB against the open's (at most 1.2)" \
        "$(ratio "${mem[$n pick-i-word]}" "${mem[$n ro-open]}")" 1.2
    goal "headers of every message, peak MB against the open's (at most 1.2)" \
        "$(ratio "${mem[$n headers-all]}" "${mem[$n ro-open]}")" 1.2
    goal "update after one deletion, against cp + sync (at most 2.5)" \
        "$(ratio "${sec[$n update]}" "${sec[$n cp-sync]}")" 2.5
done

[ -n "${sec[100000 ro-open]:-}" ] && [ -n "${sec[10000 ro-open]:-}" ] || exit 0
echo "-- 100,000 against 10,000 messages (at most 11)"
for op in ro-open reopen rw-open update sort-d-only sort-s-only sort-td-only pick-s-only \
    pick-i-word pick-i-none headers-all; do
    a=${sec[100000 $op]}
    b=${sec[10000 $op]}
    if awk -v b="$b" 'BEGIN { exit !(b >= 0.02) }'; then
        goal "$op" "$(ratio "$a" "$b")" 11
    else
        printf '%-62s %-12s %s\n' "$op" "-" "(the 10,000 took less than the timer shows)"
    fi
done
