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
  # wineboot's status says little without a display, so the setup is judged
  # by what it leaves: a registry, or its own words on why there is none.
  boot_status=0
  wineboot --init >build-windows/wineboot.log 2>&1 || boot_status=$?
  wineserver -w
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    cat build-windows/wineboot.log >&2
    echo "test-windows: Wine could not set up $WINEPREFIX (wineboot exited with $boot_status)" >&2
    exit 1
  fi
fi

# Qt's offscreen platform on Windows knows only the fonts in the folder
# QT_QPA_FONTDIR names, and without one it draws every letter as a box as
# wide as the font is high. The windows are laid out for Arial and Times New
# Roman; Liberation Sans and Serif are metric-compatible with them and are
# what the windows fall back to, as they do on Linux through fontconfig.
# Wine does not hand the shell's QT_ variables on to the programs it runs,
# so the folder goes into the Wine setup's own environment.
liberation=$(dirname "$(fc-match -f '%{file}' 'Liberation Sans:style=Regular' 2>/dev/null)")
case "$liberation" in
  */liberation*) ;;
  *) liberation=/usr/share/fonts/truetype/liberation ;;
esac
wine reg add 'HKCU\Environment' /v QT_QPA_FONTDIR /d "$(winepath -w "$liberation")" /f >/dev/null

jobs=$(nproc 2>/dev/null || echo 2)
status=0
ctest --test-dir build-windows --output-on-failure -j "$jobs" --timeout 600 || status=$?
# The Wine server ends by itself a moment after its last program: waiting
# for it means no process of this run outlives it.
wineserver -w
exit $status
