#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test twice: once as
# shipped and once under AddressSanitizer and UndefinedBehaviorSanitizer;
# then runs each fuzz target for a short fixed time, so every change is fuzzed.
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
run_suite build-sanitize -DCMAKE_BUILD_TYPE=Debug -DKLEVORA_SANITIZE=ON -DKLEVORA_WERROR=ON
echo "== Tests =="
run_suite build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKLEVORA_WERROR=ON
# The threads that read a log, under ThreadSanitizer: the core's tests and
# fishlog's, which start them; no window, so the build stays small.
echo "== Tests, thread sanitizer =="
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKLEVORA_SANITIZE_THREADS=ON \
  -DKLEVORA_GUI=OFF -DKLEVORA_WERROR=ON >/dev/null
cmake --build build-tsan -j "$jobs" --target core_tests cli_tests
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  ctest --test-dir build-tsan --output-on-failure -j "$jobs" --timeout 300 -E '^builds_without_tests$'

# A scratch copy of the seeds takes what the fuzzer finds, so the repository's
# corpus stays small. A crash leaves its input in build-fuzz for a test case.
fuzz_seconds=${KLEVORA_FUZZ_SECONDS:-20}
if command -v clang++ >/dev/null 2>&1; then
  echo "== Fuzzing, ${fuzz_seconds} s each =="
  cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DKLEVORA_FUZZ=ON -DKLEVORA_GUI=OFF -DKLEVORA_WERROR=ON >/dev/null
  cmake --build build-fuzz -j "$jobs"
  for target in catch_log text_codec log_fields; do
    corpus=$(mktemp -d)
    cp tests/fuzz/corpus/"$target"/* "$corpus"/
    log=build-fuzz/fuzz_$target.log
    if ! (cd build-fuzz && ./tests/fuzz/fuzz_"$target" -max_total_time="$fuzz_seconds" -print_final_stats=1 \
            "$corpus" >"../$log" 2>&1); then
      rm -rf "$corpus"
      tail -n 60 "$log"
      echo "fuzz_$target found a fault; the input is in build-fuzz (crash-*)" >&2
      exit 1
    fi
    rm -rf "$corpus"
    echo "fuzz_$target: $(grep -E '^#[0-9]+[[:space:]]+DONE' "$log" | tail -n 1)"
  done
else
  echo "== Fuzzing skipped: clang++ is not installed =="
fi
