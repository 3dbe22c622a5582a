#!/bin/sh
# Runs every fishlog command, with a set of criteria for each, through two
# builds of fishlog and says where they differ: standard output, standard
# error, exit status and the files they write, byte for byte. The new build
# runs on 1, 2, 3 and 8 threads (KLEVORA_THREADS), the old one as it likes.
# Logs: the sample, a game-like log and a log in which no name repeats (both
# of LINES lines), and the game-like log with a row the query cannot convert
# in its middle and a bad weight near its end.
#
#   scripts/compare-fishlog.sh OLD_FISHLOG NEW_FISHLOG BUILD [LINES]
#
# BUILD: a build folder holding bench/bench_unique_names. LINES defaults to
# 1000000. Exits 1 when anything differs.
set -eu

old=$1
new=$2
build=$3
lines=${4:-1000000}
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$build/bench/bench_unique_names" --write "$work/game.txt" "$work/unique.txt" "$lines" >/dev/null
cp "$here/samples/Petrovich/Fishlog.txt" "$work/sample.txt"
half=$((lines / 2))
{
    head -n "$half" "$work/game.txt"
    printf 'Щука:100:Мотыль:b:c:01.02.2020:05-00:1,5\r\n'
    tail -n +"$((half + 1))" "$work/game.txt" | head -n "$((half - 10))"
    printf 'Щука:12 :Мотыль\r\n'
    tail -n 10 "$work/game.txt"
} >"$work/stopped.txt"

# One command a line, LOG and OUT standing for the log and a file to write.
cat >"$work/commands" <<'EOF'
summary LOG
select LOG --weight 0 9999999
select LOG --species Щука
select LOG --species Окунь --time 22 6 --depth 10 700
select LOG --bait Мотыль --weight 100 5000
select LOG --weight 9 1
select LOG --weight 0 9999999 --csv
select LOG --species Щука --output OUT
chart LOG --by hour
chart LOG --by bait
chart LOG --by base
chart LOG --by species
chart LOG --by day
chart LOG --by hour --species Щука
chart LOG --by day --weight 100 5000
chart LOG --by species --depth 9 1
bait LOG --species Щука
bait LOG --bait Мотыль
bests LOG
bests LOG --missing
bests LOG --species Щука
bests LOG --weight 100 5000 --from 01.01.2019 --to 31.12.2023
bests LOG --species Окунь --time 6 12
records LOG OUT --player Тест
totals LOG --by day
totals LOG --by species
totals LOG --by species --day 01.08.2024
totals LOG --by day --species Щука
totals LOG --by species --weight 100 5000
EOF

differences=0
run() {  # BINARY THREADS LOG LINE PREFIX
    rm -f "$work/out"
    line=$(printf '%s' "$4" | sed "s|LOG|$3|; s|OUT|$work/out|")
    set +e
    # shellcheck disable=SC2086
    if [ "$2" = any ]; then
        env -u KLEVORA_THREADS "$1" $line >"$5.stdout" 2>"$5.stderr"
    else
        KLEVORA_THREADS=$2 "$1" $line >"$5.stdout" 2>"$5.stderr"
    fi
    echo $? >"$5.status"
    set -e
    if [ -e "$work/out" ]; then mv "$work/out" "$5.file"; else rm -f "$5.file"; fi
}

for log in sample game unique stopped; do
    while IFS= read -r line; do
        run "$old" any "$work/$log.txt" "$line" "$work/old"
        for threads in 1 2 3 8; do
            run "$new" "$threads" "$work/$log.txt" "$line" "$work/new"
            for part in stdout stderr status file; do
                if [ -e "$work/old.$part" ] || [ -e "$work/new.$part" ]; then
                    if ! cmp -s "$work/old.$part" "$work/new.$part"; then
                        echo "differs: $log: fishlog $line (threads $threads): $part"
                        differences=$((differences + 1))
                    fi
                fi
            done
        done
    done <"$work/commands"
    echo "$log: $(wc -l <"$work/commands") commands compared"
done
[ "$differences" -eq 0 ] || { echo "$differences differences"; exit 1; }
echo "no differences"
