#!/usr/bin/env bash
# Cross-builds both programs for 64-bit Windows with Debian's MinGW-w64 into
# build-windows/: klevora-stats.exe and fishlog.exe, each one file that runs
# alone, the tests of the core, the command line and the windows, and in
# build-windows/package/ the installer and the portable archive. Qt for
# Windows is built from Debian's sources the first time, into a cache outside
# the checkout (scripts/build-qt-windows.sh); later runs reuse it.
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh --windows

out=build-windows
toolchain=$PWD/cmake/mingw-w64.cmake
jobs=$(nproc 2>/dev/null || echo 2)

qt_prefix=$(./scripts/build-qt-windows.sh | tail -n 1)

# A build folder configured for another Qt or other compiler flags keeps
# them in its cache, and GoogleTest was built with those flags: both start
# afresh instead.
configured_for="$qt_prefix $(sha256sum "$toolchain" | cut -c1-16)"
if [ "$(cat "$out/configured-for" 2>/dev/null)" != "$configured_for" ]; then
  rm -rf "$out/CMakeCache.txt" "$out/CMakeFiles" "$out/googletest" "$out/googletest-install"
fi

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
  -DKLEVORA_QT_PREFIX="$qt_prefix" -DKLEVORA_GUI=ON -DKLEVORA_WERROR=ON \
  -DGTest_DIR="$gtest_prefix/lib/cmake/GTest" -DCMAKE_CROSSCOMPILING_EMULATOR=wine >/dev/null
echo "$configured_for" >"$out/configured-for"
cmake --build "$out" -j "$jobs"
echo "Windows programs: $out/klevora-stats.exe, $out/tools/fishlog/fishlog.exe"
echo "Installer and portable archive: $(ls "$out"/package/*.exe "$out"/package/*.zip | tr '\n' ' ')"
