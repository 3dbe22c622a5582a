#!/bin/sh
# Opening logs of 1,000,000 and 10,000,000 lines in the window, run after
# run in turn, so that the machine's noise falls on both alike: the
# processor time of each, the ratio of the two in each pair (linear growth
# is 10), and each one's peak memory against its file.
#
#   bench/window_growth.sh BUILD_DIR [PAIRS]
set -eu
build=$1
pairs=${2:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
"$build/bench/make_fishlog" 1000000 "$work/1m.txt" 7
"$build/bench/make_fishlog" 10000000 "$work/10m.txt" 7
export QT_QPA_PLATFORM=offscreen
run() {
    "$build/bench/bench_load_gui" "$1" "$2" 2>/dev/null >"$work/out"
    cpu=$(sed -n 's/.*processor time \([0-9.]*\) s.*/\1/p' "$work/out")
    peak=$(sed -n 's/^peak memory of the program: .*(\([0-9.]*\) x file)/\1/p' "$work/out")
    echo "$cpu $peak"
}
i=0
: >"$work/pairs"
while [ "$i" -lt "$pairs" ]; do
    small=$(run 1000000 "$work/1m.txt")
    large=$(run 10000000 "$work/10m.txt")
    echo "$small $large" >>"$work/pairs"
    echo "pair $((i + 1)): 1M $small  10M $large (processor s, peak x file)"
    i=$((i + 1))
done
awk '{ r[NR] = $3 / $1; s[NR] = $1; l[NR] = $3; ps[NR] = $2; pl[NR] = $4 }
function median(a, n,   i, j, t) {
    for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (a[j] < a[i]) { t = a[i]; a[i] = a[j]; a[j] = t }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
}
END {
    # median() sorts in place, so the first and last are then min and max.
    n = NR
    m = median(s, n); printf "1M processor time, s: median %.3f (min %.3f, max %.3f)\n", m, s[1], s[n]
    m = median(l, n); printf "10M processor time, s: median %.3f (min %.3f, max %.3f)\n", m, l[1], l[n]
    m = median(r, n); printf "10M/1M ratio of each pair: median %.2f (min %.2f, max %.2f)\n", m, r[1], r[n]
    m = median(ps, n); printf "peak x file, 1M: median %.2f (min %.2f, max %.2f)\n", m, ps[1], ps[n]
    m = median(pl, n); printf "peak x file, 10M: median %.2f (min %.2f, max %.2f)\n", m, pl[1], pl[n]
}' "$work/pairs"
