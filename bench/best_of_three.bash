# Sourced by the comparison scripts: `measure command...` prints "seconds
# kilobytes" (elapsed time and peak memory) of the best of three runs of
# the command, its output thrown away.  The caller sets `work`, where the
# timing files go.
measure() {
    local best="" kb="" s m
    for _ in 1 2 3; do
        /usr/bin/time -f '%e %M' -o "$work/time" "$@" >/dev/null 2>"$work/err" || true
        read -r s m < <(tail -n 1 "$work/time")
        if [ -z "$best" ] || awk -v a="$s" -v b="$best" 'BEGIN { exit !(a < b) }'; then
            best=$s
            kb=$m
        fi
    done
    echo "$best $kb"
}
