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
for f in share/applications/$id.desktop share/metainfo/$id.metainfo.xml share/mime/packages/$id.xml \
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
# The entry starts the installed program in the player's documents, where
# the notes and workbooks belong, not in whatever folder the launcher was in.
grep -qx 'Exec=klevora-stats --documents %f' "$stage/share/applications/$id.desktop"
# The window program's class (its application name) is what the entry
# names, so a dock groups its window under the entry; it offers to open the
# game's log and nothing else.
grep -qx 'StartupWMClass=KlevoraStatistics' "$stage/share/applications/$id.desktop"
grep -qx 'MimeType=text/x-klevora-fishlog;' "$stage/share/applications/$id.desktop"
# The log's type, as a desktop sees it once the package's trigger has built
# the database: the game's Fishlog.txt is ours, any other text file is not.
xmllint --noout "$stage/share/mime/packages/$id.xml"
XDG_DATA_DIRS=$stage/share:/usr/share update-mime-database "$stage/share/mime"
grep -qx 'text/x-klevora-fishlog text/plain' "$stage/share/mime/subclasses" ||
  { echo "the log's type is not a kind of text/plain"; exit 1; }
files=$stage/files
mkdir -p "$files/Petrovich" "$files/home" "$files/data"
printf 'Щука:700:Живец:Волга:Островки:01.05.2024:05-10:30\r\n' >"$files/Petrovich/Fishlog.txt"
printf 'Щука:700:Живец:Волга:Островки:01.05.2024:05-10:30\r\n' >"$files/home/notes.txt"
type_of() {
  XDG_DATA_HOME=$files/data XDG_DATA_DIRS=$stage/share:/usr/share gio info -a standard::content-type "$1" |
    sed -n 's/^ *standard::content-type: //p'
}
[ "$(type_of "$files/Petrovich/Fishlog.txt")" = text/x-klevora-fishlog ] ||
  { echo "Fishlog.txt is not taken for the game's log: $(type_of "$files/Petrovich/Fishlog.txt")"; exit 1; }
[ "$(type_of "$files/home/notes.txt")" = text/plain ] ||
  { echo "an ordinary text file is taken for something else: $(type_of "$files/home/notes.txt")"; exit 1; }
# Debian policy: the licence in machine-readable form in the package's doc folder.
copyright=$stage/share/doc/klevora-stats/copyright
[ -s "$copyright" ] || { echo "not installed: share/doc/klevora-stats/copyright"; exit 1; }
head -n1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  { echo "copyright file is not in the machine-readable format"; exit 1; }
grep -q '^License: Expat$' "$copyright" || { echo "copyright file names no licence"; exit 1; }
"$stage/bin/fishlog" --help >/dev/null
echo "staged install validated"
