#!/usr/bin/env bash
# Installs what building, running and testing need on a Debian machine.
# Only packages that are missing are fetched, so a second run is quick.
set -euo pipefail

packages=(
  build-essential
  cmake
  ninja-build
  pkg-config
  qt6-base-dev
  qt6-base-dev-tools
  qt6-charts-dev
  # Qt Charts' CMake package needs Qt6OpenGL's, which Debian ships here
  # although qt6-charts-dev does not depend on it.
  libqt6opengl6-dev
  qt6-translations-l10n
  libgl-dev
  libgtest-dev
  libgmock-dev
  python3
  python3-xlrd
  mawk
  fonts-dejavu-core
  fonts-liberation
  clang
  libclang-rt-14-dev
  desktop-file-utils
  appstream
  dpkg-dev
  file
  # The window-size tests run the windows on a real X server under a real
  # window manager, and wait for both with the X utilities.
  xvfb
  openbox
  x11-utils
)

# scripts/build-windows.sh and scripts/test-windows.sh add the Windows
# cross-compiler, GoogleTest's sources to build for it, and Wine to run the
# tests under.
if [ "${1:-}" = "--windows" ]; then
  packages+=(
    g++-mingw-w64-x86-64-posix
    googletest
    wine
    wine64
  )
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
