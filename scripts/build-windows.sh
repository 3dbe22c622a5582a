#!/usr/bin/env bash
# Cross-builds the core, the workbook writer, fishlog.exe and the core and
# command-line tests for 64-bit Windows with Debian's MinGW-w64, into
# build-windows/. Optional, for contributors: the Linux build does not need it.
# The programs are linked statically, so each .exe runs alone.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh --windows

out=build-windows
toolchain=$PWD/cmake/mingw-w64.cmake
jobs=$(nproc 2>/dev/null || echo 2)

# GoogleTest for the target, from Debian's GoogleTest sources.
gtest_prefix=$PWD/$out/googletest-install
if [ ! -f "$gtest_prefix/lib/cmake/GTest/GTestConfig.cmake" ]; then
  cmake -S /usr/src/googletest -B "$out/googletest" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$gtest_prefix" -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON >/dev/null
  cmake --build "$out/googletest" -j "$jobs"
  cmake --install "$out/googletest" >/dev/null
fi

# Wine runs the tests when ctest is asked to (scripts/test-windows.sh).
cmake -S . -B "$out" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKLEVORA_GUI=OFF -DKLEVORA_WERROR=ON -DGTest_DIR="$gtest_prefix/lib/cmake/GTest" \
  -DCMAKE_CROSSCOMPILING_EMULATOR=wine >/dev/null
cmake --build "$out" -j "$jobs" --target fishlog core_tests cli_tests
