#!/usr/bin/env bash
# Starts the finished window program on the sample log, as a player would
# from a command line, and checks what it shows: the program writes what
# assistive technology sees of its window and a screenshot
# (KLEVORA_START_REPORT), then closes.
#   start_report.sh native PROGRAM LOG OUT_FOLDER   (offscreen)
#   start_report.sh wine   PROGRAM LOG OUT_FOLDER   (Wine's own windows on Xvfb)
set -euo pipefail
how=$1 program=$2 log=$3 out=$4
expected_rows=$(wc -l <"$log")
mkdir -p "$out"
report=$out/start-report-$how.txt
rm -f "$report" "$report.png"

run_dir=$(mktemp -d)
cleanup() {
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$run_dir"
}
trap cleanup EXIT
# The program keeps its settings apart from the user's.
export XDG_CONFIG_HOME=$run_dir/config

case $how in
native)
  # A screen of a common size, which the window fits.
  screen=$(cd "$(dirname "$0")/../gui" && pwd)/offscreen-screen.json
  (cd "$run_dir" && QT_QPA_PLATFORM=offscreen:configfile=$screen KLEVORA_START_REPORT=$report \
    timeout 120 "$program" "$log")
  ;;
wine)
  # Xvfb picks a free display and says which once it is ready.
  exec {fd}<> <(:)
  Xvfb -displayfd "$fd" -screen 0 1920x1080x24 -nolisten tcp >"$run_dir/xvfb.log" 2>&1 &
  xvfb_pid=$!
  read -r -t 30 display <&"$fd" || { cat "$run_dir/xvfb.log" >&2; echo "Xvfb did not start" >&2; exit 1; }
  export DISPLAY=:$display
  export WINEDEBUG=-all
  unset QT_QPA_PLATFORM
  # Wine's desktop process serves every program of its setup and keeps the
  # display it was started with: one started by a test without a display
  # must be gone before the program can show windows.
  wineserver -w
  windows_log=$(wine winepath -w "$log" 2>/dev/null | tr -d '\r')
  windows_report=$(wine winepath -w "$report" 2>/dev/null | tr -d '\r')
  (cd "$run_dir" && KLEVORA_START_REPORT=$windows_report timeout 300 wine "$program" "$windows_log")
  ;;
*)
  echo "start_report.sh: native or wine, not $how" >&2
  exit 2
  ;;
esac

if [ ! -s "$report" ]; then
  echo "the program wrote no report" >&2
  exit 1
fi
cat "$report"
status=0
# Every list of the log's columns shows each catch of the sample.
lists=$(grep -c $'^ *list\t.*\trows='"$expected_rows"'$' "$report" || true)
if [ "$lists" -lt 8 ]; then
  echo "expected the eight columns of the log with $expected_rows rows each, found $lists" >&2
  status=1
fi
if ! grep -q $'^title\t.*Petrovich' "$report"; then
  echo "the title does not name the player" >&2
  status=1
fi
# The main window's outer size, frame included, is the one it was designed at.
if ! grep -q $'^outer\t1033x730\t' "$report"; then
  echo "the main window's outer size is not 1033x730" >&2
  status=1
fi
if [ ! -s "$report.png" ]; then
  echo "no screenshot was saved" >&2
  status=1
else
  echo "screenshot: $report.png"
fi
exit $status
