#!/usr/bin/env bash
# Configures the sources afresh with BUILD_TESTING=OFF where neither
# GoogleTest nor Qt Test can be found, as a packager builds them, and builds
# fishlog there: the configure must ask for neither, add no test, and still
# offer both programs.
set -euo pipefail
cmake=$1 ctest=$2 source=$3 generator=$4 compiler=$5 gui=$6
build=$(mktemp -d "${TMPDIR:-/tmp}/klevora-no-tests-XXXXXX")
trap 'rm -rf "$build"' EXIT

# A REQUIRED find_package of a disabled package stops the configure.
"$cmake" -S "$source" -B "$build" -G "$generator" -DCMAKE_CXX_COMPILER="$compiler" \
  -DCMAKE_BUILD_TYPE=Debug -DKLEVORA_WERROR=ON -DKLEVORA_GUI="$gui" -DBUILD_TESTING=OFF \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_Qt6Test=ON >"$build/configure.log" 2>&1 ||
  { cat "$build/configure.log"; echo "the configure without the tests failed"; exit 1; }

targets=$build/CMakeFiles/TargetDirectories.txt
expected=(fishlog.dir)
[ "$gui" = ON ] && expected+=(klevora-stats.dir)
for dir in "${expected[@]}"; do
  grep -q "/$dir\$" "$targets" || { echo "no target ${dir%.dir} without the tests"; exit 1; }
done
if grep "^$build/tests/" "$targets"; then
  echo "test programs are built without the tests"
  exit 1
fi
(cd "$build" && "$ctest" -N) | grep -q '^Total Tests: 0$' || { echo "tests are registered without the tests"; exit 1; }

"$cmake" --build "$build" --target fishlog -j 4 >"$build/build.log" 2>&1 ||
  { tail -n 60 "$build/build.log"; echo "fishlog does not build without the tests"; exit 1; }
"$build/tools/fishlog/fishlog" --help >/dev/null
echo "configured without GoogleTest and Qt Test; fishlog built"
