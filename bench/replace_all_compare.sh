#!/usr/bin/env bash
# Replace All of the compose window's search frame beside GNU sed doing the
# same replacement (case-blind, every match) on the same 1 MB body with
# 10,000 matches (the file in the page cache, best of three), and how our
# time grows: a least-squares fit of time = a * bytes + b * matches + c
# over the grid of replace_all_bench (0.25 / 0.5 / 1 MB x 2,500 / 5,000 /
# 10,000 matches), each size's time beside the fit.  A cost in matches x
# body would leave the fit far off at the large corner.
# Usage: replace_all_compare.sh <release build directory>
set -euo pipefail
build=${1:-build-release}
bench="$build/bench/replace_all_bench"
# Built only with Qt (it is a window-layer unit).
[ -x "$bench" ] || { echo "replace_all_compare: $bench not built (no Qt?)" >&2; exit 0; }
command -v sed >/dev/null || { echo "replace_all_compare: no sed" >&2; exit 0; }

work=$(mktemp -d "${TMPDIR:-/tmp}/ov-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
"$bench" --write-data="$work/body"
cat "$work/body" >/dev/null

best=""
for _ in 1 2 3; do
    start=$(date +%s.%N)
    LC_ALL=C sed 's/needle/Thread/gI' "$work/body" >"$work/out"
    end=$(date +%s.%N)
    s=$(awk -v a="$start" -v b="$end" 'BEGIN { print (b - a) * 1000 }')
    best=$(awk -v s="$s" -v b="$best" 'BEGIN { print (b == "" || s < b) ? s : b }')
done
sed_count=$(LC_ALL=C grep -o -i needle "$work/body" | wc -l)

"$bench" --benchmark_min_time=0.3 --benchmark_format=csv 2>/dev/null |
    awk -F, -v sed_ms="$best" -v sed_count="$sed_count" '
    NR == 1 { for (i = 1; i <= NF; i++) col[$i] = i; next }
    $1 ~ /^"BM_ReplaceAll\// {
        name = $1; gsub(/"/, "", name); split(name, p, "/")
        n++; x[n] = p[2]; y[n] = p[3]; t[n] = $col["real_time"] + 0
        unit = $col["time_unit"]
    }
    END {
        # Normal equations of t = a x + b y + c.
        for (i = 1; i <= n; i++) {
            sxx += x[i]*x[i]; sxy += x[i]*y[i]; sx += x[i]; syy += y[i]*y[i]; sy += y[i]
            sxt += x[i]*t[i]; syt += y[i]*t[i]; st += t[i]
        }
        m11 = sxx; m12 = sxy; m13 = sx; m22 = syy; m23 = sy; m33 = n
        det = m11*(m22*m33 - m23*m23) - m12*(m12*m33 - m23*m13) + m13*(m12*m23 - m22*m13)
        a = (sxt*(m22*m33 - m23*m23) - m12*(syt*m33 - m23*st) + m13*(syt*m23 - m22*st)) / det
        b = (m11*(syt*m33 - m23*st) - sxt*(m12*m33 - m23*m13) + m13*(m12*st - syt*m13)) / det
        c = (m11*(m22*st - syt*m23) - m12*(m12*st - syt*m13) + sxt*(m12*m23 - m22*m13)) / det
        printf "%-10s %-8s %12s %12s %8s\n", "bytes", "matches", "ours (" unit ")", "fit", "off"
        worst = 0
        for (i = 1; i <= n; i++) {
            f = a*x[i] + b*y[i] + c; off = (t[i] - f) / f * 100
            if (off < 0 ? -off > worst : off > worst) worst = off < 0 ? -off : off
            printf "%-10d %-8d %12.3f %12.3f %7.1f%%\n", x[i], y[i], t[i], f, off
            if (x[i] == 1000000 && y[i] == 10000) ours = t[i]
        }
        printf "fit: %.3g %s a byte, %.3g %s a match, %.3g %s; worst %.1f%% off\n", a, unit, b, unit, c, unit, worst
        printf "1 MB, 10,000 matches: ours %.3f %s, sed %.3f ms (sed replaced %d)\n", ours, unit, sed_ms, sed_count
    }'
