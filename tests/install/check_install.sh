#!/usr/bin/env bash
# Stages an install of the build in a folder of its own and checks what a
# desktop reads from it with the validators the desktops use themselves.
set -euo pipefail
build=$1
stage=$(mktemp -d "${TMPDIR:-/tmp}/klevora-install-XXXXXX")
trap 'rm -rf "$stage"' EXIT

cmake --install "$build" --prefix "$stage" >/dev/null
id=ru.klevora.Statistics
for f in bin/klevora-stats bin/fishlog; do
  [ -x "$stage/$f" ] || { echo "not installed: $f"; exit 1; }
done
for f in share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
         share/icons/hicolor/scalable/apps/$id.svg share/icons/hicolor/48x48/apps/$id.png \
         share/icons/hicolor/128x128/apps/$id.png; do
  [ -s "$stage/$f" ] || { echo "not installed: $f"; exit 1; }
done
# A PNG of the size its folder names.
for size in 48 128; do
  file "$stage/share/icons/hicolor/${size}x${size}/apps/$id.png" | grep -q "PNG image data, $size x $size" ||
    { echo "icon of the wrong size in ${size}x${size}"; exit 1; }
done
desktop-file-validate "$stage/share/applications/$id.desktop"
appstreamcli validate --no-net "$stage/share/metainfo/$id.metainfo.xml"
# The entry starts the installed program, and that program knows its options.
grep -qx 'Exec=klevora-stats %f' "$stage/share/applications/$id.desktop"
# The window program's class (its application name) is what the entry
# names, so a dock groups its window under the entry; it offers to open
# text logs.
grep -qx 'StartupWMClass=KlevoraStatistics' "$stage/share/applications/$id.desktop"
grep -qx 'MimeType=text/plain;' "$stage/share/applications/$id.desktop"
# Debian policy: the licence in machine-readable form in the package's doc folder.
copyright=$stage/share/doc/klevora-stats/copyright
[ -s "$copyright" ] || { echo "not installed: share/doc/klevora-stats/copyright"; exit 1; }
head -n1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  { echo "copyright file is not in the machine-readable format"; exit 1; }
grep -q '^License: Expat$' "$copyright" || { echo "copyright file names no licence"; exit 1; }
"$stage/bin/fishlog" --help >/dev/null
echo "staged install validated"
