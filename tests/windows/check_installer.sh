#!/usr/bin/env bash
# Under Wine (WINEPREFIX set by the caller): the installer installs both
# programs for the player, with a Start menu entry that starts the program in
# the chosen folder; the installed fishlog.exe runs; the uninstaller removes
# the programs and the entries and leaves that folder and the player's files.
# The portable archive holds both programs, the README and the licence.
#   check_installer.sh SETUP.exe PORTABLE.zip
set -euo pipefail
setup=$1 zip=$2
export WINEDEBUG=-all
unset DISPLAY WAYLAND_DISPLAY
fail() { echo "check_installer: $*" >&2; exit 1; }
to_unix() { wine winepath -u "$1" 2>/dev/null | tr -d '\r'; }
win_env() { wine cmd /c echo "%$1%" 2>/dev/null | tr -d '\r'; }

sample=$(cd "$(dirname "$0")/../../samples/Petrovich" && pwd)/Fishlog.txt
start_windows='C:\Журналы_игрока'
start=$(to_unix "$start_windows")
programs=$(to_unix "$(win_env LOCALAPPDATA)\\Programs\\Klevora Statistics")
menu=$(to_unix "$(win_env APPDATA)\\Microsoft\\Windows\\Start Menu\\Programs\\Klevora Statistics")
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\KlevoraStatistics'
rm -rf "$start" "$programs" "$menu"

wine "$setup" /S "/START=$start_windows"
wineserver -w
for f in klevora-stats.exe fishlog.exe uninstall.exe README.md LICENSE; do
  [ -f "$programs/$f" ] || fail "the installer did not put $f into $programs"
done
[ -d "$start" ] || fail "the start folder $start was not made"
link="$menu/Klevora Statistics.lnk"
[ -f "$link" ] || fail "no Start menu entry at $link"
[ -f "$menu/Удалить Klevora Statistics.lnk" ] || fail "no Start menu entry for the uninstaller"
# A shortcut holds its start folder as UTF-16 text.
/usr/bin/python3 - "$link" "$start_windows" <<'PY' || fail "the Start menu entry does not start in $start_windows"
import sys
data = open(sys.argv[1], 'rb').read()
sys.exit(0 if sys.argv[2].encode('utf-16-le') in data else 1)
PY
wine reg query "$key" /v UninstallString >/dev/null 2>&1 || fail "no entry among the installed programs"

summary=$(cd "$start" && wine "$programs/fishlog.exe" summary "$(wine winepath -w "$sample" 2>/dev/null | tr -d '\r')" | tr -d '\r')
# Read from a here-string: grep -q leaving a pipe early would fail the
# writer, and with it the pipeline.
grep -q '^Всего выловлено рыбы: 400 штук$' <<<"$summary" || fail "the installed fishlog.exe did not count the sample: $summary"

# What the player keeps in the start folder outlives the program.
printf 'заметка\n' >"$start/Щука.txt"
wine "$programs/uninstall.exe" /S
wineserver -w
[ ! -e "$programs/klevora-stats.exe" ] || fail "the uninstaller left the program"
[ ! -e "$link" ] || fail "the uninstaller left the Start menu entry"
if wine reg query "$key" >/dev/null 2>&1; then fail "the uninstaller left its entry among the installed programs"; fi
[ -f "$start/Щука.txt" ] || fail "the uninstaller removed the player's files"

listing=$(cmake -E tar tf "$zip")
for f in klevora-stats.exe fishlog.exe README.md LICENSE; do
  grep -q "/$f\$" <<<"$listing" || fail "the portable archive lacks $f"
done
echo "installer and portable archive: as expected"
