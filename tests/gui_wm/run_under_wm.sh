#!/usr/bin/env bash
# Runs a window test program on a fresh X server of the given screen size,
# under the openbox window manager, and stops both afterwards.
# Usage: run_under_wm.sh WIDTHxHEIGHT PROGRAM [ARGS...]
set -euo pipefail
screen=$1; shift

for tool in Xvfb openbox xdpyinfo xprop; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "$tool is missing; scripts/install-deps.sh installs it" >&2
    exit 1
  fi
done

work=$(mktemp -d)
xvfb_pid=""
wm_pid=""
# The server and the window manager end by the signal sent here, so their
# exit statuses say nothing of the test's, which is the one kept.
cleanup() {
  local status=$?
  set +e
  for pid in "$wm_pid" "$xvfb_pid"; do
    if [ -n "$pid" ] && kill "$pid" 2>/dev/null; then
      wait "$pid" 2>/dev/null
    fi
  done
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT

# The server picks a free display itself and writes its number when ready.
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
if ! read -r -t 30 number <"$work/display"; then
  cat "$work/xvfb.log" >&2
  echo "Xvfb did not start" >&2
  exit 1
fi
export DISPLAY=":$number"
xdpyinfo >/dev/null

# openbox announces itself on the root window once it manages windows.
HOME="$work" openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm_pid=$!
ready=""
for _ in $(seq 1 600); do
  if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
    ready=yes
    break
  fi
  if ! kill -0 "$wm_pid" 2>/dev/null; then break; fi
  sleep 0.05
done
if [ -z "$ready" ]; then
  cat "$work/openbox.log" >&2
  echo "openbox did not start" >&2
  exit 1
fi

# The X platform's libraries leak a little of their own at exit.
here=$(cd "$(dirname "$0")" && pwd)
cat "$here/../lsan.supp" "$here/lsan.supp" >"$work/lsan.supp"
export LSAN_OPTIONS="suppressions=$work/lsan.supp:print_suppressions=0"

QT_QPA_PLATFORM=xcb "$@"
