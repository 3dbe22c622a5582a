#!/bin/sh
# Two or more builds of bench_load_gui opening the same log of LINES lines
# in the window, run after run in turn so that the machine's noise falls on
# all alike: for each build the median, min and max of the processor time
# from the chosen file to the painted window and of the program's peak
# memory against the file, and each build's ratio to the first, run by run.
#
#   bench/compare_load_gui.sh LINES RUNS BENCH_LOAD_GUI...
#
# The first build is the reference; make_fishlog is taken from beside it,
# or from the build tree it stands in.
set -eu
lines=$1
runs=$2
shift 2
[ "$#" -ge 2 ] || { echo "usage: $0 LINES RUNS REFERENCE_BENCH OTHER_BENCH..." >&2; exit 2; }
make=$(dirname "$1")/make_fishlog
[ -x "$make" ] || make=$(dirname "$1")/../bench/make_fishlog
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
"$make" "$lines" "$work/log.txt" 7
export QT_QPA_PLATFORM=offscreen
i=0
while [ "$i" -lt "$runs" ]; do
    b=0
    for exe in "$@"; do
        "$exe" "$lines" "$work/log.txt" 2>/dev/null >"$work/out"
        cpu=$(sed -n 's/.*processor time \([0-9.]*\) s.*/\1/p' "$work/out")
        peak=$(sed -n 's/^peak memory of the program: .*(\([0-9.]*\) x file)/\1/p' "$work/out")
        echo "$b $cpu $peak" >>"$work/figures"
        b=$((b + 1))
    done
    i=$((i + 1))
done
# Median, min and max of a column of numbers on standard input.
spread() { sort -g | awk '{v[NR] = $1} END {m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2;
                                            printf "median %.3f, min %.3f, max %.3f", m, v[1], v[NR]}'; }
b=0
for exe in "$@"; do
    echo "$exe"
    echo "  processor time (s):     $(awk -v b=$b '$1 == b {print $2}' "$work/figures" | spread)"
    echo "  peak memory (x file):   $(awk -v b=$b '$1 == b {print $3}' "$work/figures" | spread)"
    if [ "$b" -gt 0 ]; then
        awk -v b=$b '$1 == 0 {r[++n] = $2; p[n] = $3} $1 == b {k++; s[k] = $2 / r[k]; q[k] = $3 / p[k]}
                     END {for (i = 1; i <= k; ++i) print s[i], q[i]}' "$work/figures" >"$work/ratios"
        echo "  time ratio to the first:   $(cut -d' ' -f1 "$work/ratios" | spread)"
        echo "  memory ratio to the first: $(cut -d' ' -f2 "$work/ratios" | spread)"
    fi
    b=$((b + 1))
done
