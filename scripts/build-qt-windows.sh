#!/usr/bin/env bash
# Builds Qt Base for 64-bit Windows with Debian's MinGW-w64, statically, from
# Debian's own qt6-base source package: Debian ships no Qt built for Windows.
# The build lands in a cache outside the checkout and is reused while the
# Qt version and the options below stay the same; a change builds it anew.
# Prints the folder Qt is installed in as its last line.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD

# The host tools (moc, rcc, uic) come from the installed Qt, so the target Qt
# must be the very same version.
version=$(dpkg-query -W -f='${Version}' qt6-base-dev)

toolchain=$repo/cmake/mingw-w64.cmake
# Only what the program uses: Core, Gui, Widgets and Test, with the Windows
# and offscreen platforms. Debian's tarball lacks the tablet sources, hence
# the tablet switch.
options=(
  -DCMAKE_BUILD_TYPE=Release
  -DBUILD_SHARED_LIBS=OFF
  -DQT_HOST_PATH=/usr
  -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake
  -DQT_QMAKE_TARGET_MKSPEC=win32-g++
  -DQT_BUILD_EXAMPLES=OFF
  -DQT_BUILD_TESTS=OFF
  -DFEATURE_sql=OFF
  -DFEATURE_network=OFF
  -DFEATURE_dbus=OFF
  -DFEATURE_opengl=OFF
  -DFEATURE_vulkan=OFF
  -DFEATURE_printsupport=OFF
  -DFEATURE_concurrent=OFF
  -DFEATURE_xml=OFF
  -DFEATURE_tabletevent=OFF
  -DFEATURE_jpeg=OFF
  -DFEATURE_gif=OFF
  -DFEATURE_system_zlib=OFF
  -DFEATURE_system_png=OFF
  -DFEATURE_system_pcre2=OFF
  -DFEATURE_system_freetype=OFF
  -DFEATURE_system_harfbuzz=OFF
  -DFEATURE_system_doubleconversion=OFF
)

# Mends of our own to Qt's sources, for a Qt this small (see each file).
patches=("$repo"/packaging/qt/*.patch)

cache_root=${KLEVORA_QT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/klevora-statistics}
key=$(printf '%s\n' "$version" "${options[@]}" "$(cat "$toolchain" "${patches[@]}")" \
  "$(x86_64-w64-mingw32-g++-posix -dumpfullversion)" | sha256sum | cut -c1-12)
safe_version=$(printf '%s' "$version" | tr -c 'A-Za-z0-9.\n' '_')
prefix=$cache_root/qt-$safe_version-mingw-$key
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

work=$cache_root/work-$key
rm -rf "$work" "$prefix"
mkdir -p "$work/apt/sources.list.d" "$work/apt/lists/partial" \
  "$work/apt/cache/archives/partial" "$work/src"

# apt gets a sources list of its own, so the machine's setup stays untouched.
. /etc/os-release
cat >"$work/apt/sources.list.d/klevora-src.sources" <<SOURCES
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: ${VERSION_CODENAME} ${VERSION_CODENAME}-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
apt_options=(
  -o "Dir::Etc::SourceList=/dev/null"
  -o "Dir::Etc::SourceParts=$work/apt/sources.list.d"
  -o "Dir::State::Lists=$work/apt/lists"
  -o "Dir::Cache=$work/apt/cache"
  -o "APT::Sandbox::User=root"
)
apt-get "${apt_options[@]}" update -qq >&2
(cd "$work/src" && apt-get "${apt_options[@]}" source --download-only "qt6-base=$version" >&2)
dpkg-source -x "$work"/src/qt6-base_*.dsc "$work/qtbase" >/dev/null
for p in "${patches[@]}"; do
  patch -d "$work/qtbase" -p1 --quiet <"$p"
done

jobs=$(nproc 2>/dev/null || echo 2)
started=$(date +%s)
cmake -S "$work/qtbase" -B "$work/build" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_INSTALL_PREFIX="$prefix" \
  "${options[@]}" >"$work/configure.log" 2>&1 || {
  tail -50 "$work/configure.log" >&2
  echo "build-qt-windows: Qt's configuration failed; see $work/configure.log" >&2
  exit 1
}
cmake --build "$work/build" -j "$jobs" >&2
cmake --install "$work/build" >/dev/null
echo "build-qt-windows: Qt $version for MinGW-w64 built in $(( $(date +%s) - started )) s" >&2
touch "$prefix/.complete"
# The objects are not needed once Qt is installed.
rm -rf "$work"
echo "$prefix"
