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
  qt6-translations-l10n
  # The chart picture is compressed as it is written, a band at a time.
  zlib1g-dev
  libgl-dev
  libgtest-dev
  libgmock-dev
  python3
  python3-xlrd
  mawk
  fonts-dejavu-core
  fonts-liberation
  clang
  desktop-file-utils
  appstream
  # The install check builds the staged log type's database, checks its
  # XML, and asks GIO which type a file is, as a file manager does.
  shared-mime-info
  libxml2-utils
  libglib2.0-bin
  dpkg-dev
  file
  # The window-size tests run the windows on a real X server under a real
  # window manager, and wait for both with the X utilities.
  xvfb
  openbox
  x11-utils
  # The screen-reader test runs the program on a session bus of its own with
  # the accessibility bus, and reads it there as a screen reader does.
  dbus-daemon
  dbus-bin
  at-spi2-core
  python3-pyatspi
  # A test has LibreOffice Calc (soffice --headless --convert-to) read the
  # CSV tables back, to see that a spreadsheet puts every cell in its
  # column; the package without a display is the smallest that converts.
  libreoffice-calc-nogui
)

# scripts/build-windows.sh and scripts/test-windows.sh add the Windows
# cross-compiler, GoogleTest's sources to build for it, Wine to run the
# tests under, and what building Qt and the installer takes.
if [ "${1:-}" = "--windows" ]; then
  packages+=(
    g++-mingw-w64-x86-64-posix
    libz-mingw-w64-dev
    googletest
    wine
    wine64
    # Qt for Windows is built from Debian's own source package, which
    # dpkg-source unpacks; the installer is made by NSIS.
    dpkg-dev
    perl
    nsis
  )
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
updated=no

install_missing() {
  local missing=() p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  if [ "$updated" = no ]; then
    $SUDO apt-get update -qq
    updated=yes
  fi
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

install_missing "${packages[@]}"

# The sanitizer and fuzzer runtimes come in a package named after clang's
# major version, which differs between Debian releases: take the one that
# matches the clang just installed.
clang_major=$(clang -dumpversion | cut -d. -f1)
if [ -z "$clang_major" ]; then
  echo "install-deps: cannot tell the version of clang" >&2
  exit 1
fi
install_missing "libclang-rt-${clang_major}-dev"
