#!/usr/bin/env bash
# Builds the Windows programs (scripts/build-windows.sh) and runs the core and
# command-line tests under Wine, without a display. Optional, for contributors.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/build-windows.sh

# A Wine setup of its own inside the build folder, made once: nothing of the
# user's ~/.wine is touched, and no window or display is needed.
export WINEPREFIX=$PWD/build-windows/wine
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wineboot --init >/dev/null 2>&1 || true
  wineserver -w
fi

jobs=$(nproc 2>/dev/null || echo 2)
status=0
ctest --test-dir build-windows --output-on-failure -j "$jobs" --timeout 600 || status=$?
wineserver -k 2>/dev/null || true
exit $status
