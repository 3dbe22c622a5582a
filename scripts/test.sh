#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test twice: once as
# shipped and once under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh

jobs=$(nproc 2>/dev/null || echo 2)
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Qt's own leaks at exit are not ours to chase.
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0

run_suite() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 300
}

echo "== Tests, sanitizers =="
run_suite build-sanitize -DCMAKE_BUILD_TYPE=Debug -DKLEVORA_SANITIZE=ON
echo "== Tests =="
run_suite build -DCMAKE_BUILD_TYPE=RelWithDebInfo
