#!/usr/bin/env bash
# Runs the finished window program as a screen reader meets it: on a fresh
# X server, with a session bus of its own and the accessibility bus that bus
# starts, and checks with CHECK (a Python script using pyatspi, which starts
# the program) what reaches that bus. Everything is stopped afterwards.
# Usage: run_atspi.sh PROGRAM LOG CHECK
set -euo pipefail
program=$(readlink -f "$1") log=$(readlink -f "$2") check=$3
python=/usr/bin/python3

for tool in Xvfb dbus-daemon xdpyinfo; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "$tool is missing; scripts/install-deps.sh installs it" >&2
    exit 1
  fi
done
launcher=""
for candidate in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher; do
  [ -x "$candidate" ] && launcher=$candidate && break
done
if [ -z "$launcher" ] || ! "$python" -c 'import pyatspi' 2>/dev/null; then
  echo "at-spi2-core or python3-pyatspi is missing; scripts/install-deps.sh installs them" >&2
  exit 1
fi

# Short: the buses' sockets live under it.
work=$(mktemp -d /tmp/klevora-atspi.XXXXXX)
pids=()
cleanup() {
  local status=$?
  set +e
  # Newest first: the buses before the X server.
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    if kill "${pids[i]}" 2>/dev/null; then wait "${pids[i]}" 2>/dev/null; fi
  done
  if [ "$status" -ne 0 ]; then
    for f in "$work"/*.log; do
      [ -s "$f" ] && { echo "---- $(basename "$f")"; tail -n 40 "$f"; } >&2
    done
  fi
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT

# Nothing of the user's session, settings or remembered windows is seen or
# touched: every folder the program, the buses and Qt look in is new.
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache
export XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset DBUS_SESSION_BUS_ADDRESS AT_SPI_BUS_ADDRESS SESSION_MANAGER

# The server and the bus each say where they are once they are ready.
exec {display_fd}<> <(:)
Xvfb -displayfd "$display_fd" -screen 0 1280x1024x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
pids+=($!)
read -r -t 30 number <&"$display_fd" || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$number
xdpyinfo >/dev/null

exec {bus_fd}<> <(:)
dbus-daemon --session --nofork --nopidfile --print-address="$bus_fd" >"$work/dbus.log" 2>&1 &
pids+=($!)
read -r -t 30 DBUS_SESSION_BUS_ADDRESS <&"$bus_fd" || { echo "the session bus did not start" >&2; exit 1; }
export DBUS_SESSION_BUS_ADDRESS

"$launcher" --launch-immediately >"$work/launcher.log" 2>&1 &
pids+=($!)
ready=""
for _ in $(seq 1 600); do
  if dbus-send --session --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
       string:org.a11y.Bus 2>/dev/null | grep -q 'boolean true'; then
    ready=yes
    break
  fi
  kill -0 "${pids[-1]}" 2>/dev/null || break
  sleep 0.05
done
[ -n "$ready" ] || { echo "the accessibility bus did not start" >&2; exit 1; }

# The check starts the program itself once it listens for the program's
# events: the program asks which events are listened for as it starts, and
# may miss a listener that comes while it does.
timeout 600 "$python" "$check" "$program" "$log" "$work"
