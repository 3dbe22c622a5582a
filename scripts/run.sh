#!/usr/bin/env bash
# Installs what is missing, builds the window program and starts it. The
# folder you start it from is where it keeps species notes and workbooks.
set -euo pipefail
here=$(pwd)
repo="$(cd "$(dirname "$0")/.." && pwd)"

"$repo/scripts/install-deps.sh"
cmake -S "$repo" -B "$repo/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$repo/build" -j "$(nproc 2>/dev/null || echo 2)" --target klevora-stats fishlog
cd "$here"
exec "$repo/build/klevora-stats" "$@"
