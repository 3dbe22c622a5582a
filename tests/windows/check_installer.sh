#!/usr/bin/env bash
# Under Wine (WINEPREFIX set by the caller): the installer installs both
# programs for the player, with a Start menu entry that starts the program in
# the chosen folder; the installed fishlog.exe runs; the uninstaller removes
# the programs and the entries and leaves that folder and the player's files.
# Neither replaces nor removes a running program: run silently, with no one
# to ask to close it, they give up and change nothing. A program file the
# uninstaller cannot remove keeps the uninstaller and its entry. A reinstall
# starts in the folder chosen before. The pages and entries speak Russian.
# The portable archive holds both programs, the README and the licence.
#   check_installer.sh SETUP.exe PORTABLE.zip HOLD_FILE.exe
set -euo pipefail
setup=$1 zip=$2 hold_file=$3
export WINEDEBUG=-all
unset DISPLAY WAYLAND_DISPLAY
fail() { echo "check_installer: $*" >&2; exit 1; }
to_unix() { wine winepath -u "$1" 2>/dev/null | tr -d '\r'; }
win_env() { wine cmd /c echo "%$1%" 2>/dev/null | tr -d '\r'; }

sample=$(cd "$(dirname "$0")/../../samples/Petrovich" && pwd)/Fishlog.txt
start_windows='C:\Журналы_игрока'
start=$(to_unix "$start_windows")
programs=$(to_unix "$(win_env LOCALAPPDATA)\\Programs\\Klevora Statistics")
programs_windows="$(win_env LOCALAPPDATA)\\Programs\\Klevora Statistics"
menu=$(to_unix "$(win_env APPDATA)\\Microsoft\\Windows\\Start Menu\\Programs\\Статистика Klevora")
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\KlevoraStatistics'
setup_key='HKCU\Software\Klevora\KlevoraStatisticsSetup'
rm -rf "$start" "$programs" "$menu"
wine reg delete "$setup_key" /f >/dev/null 2>&1 || true

# The texts the installer and the uninstaller show live in their headers,
# as UTF-16: the installer's LZMA-compressed behind NSIS's first header, the
# uninstaller's the same way inside the installer's data.
/usr/bin/python3 - "$setup" <<'PY' || fail "the installer's or the uninstaller's pages are not all Russian"
import lzma, struct, sys
signature = b'\xef\xbe\xad\xdeNullsoftInst'
def header_after(data, at):
    size, = struct.unpack_from('<I', data, at + 16)
    body = data[at + 24:]
    # An .lzma stream's own header: the coder's five bytes, then "size unknown".
    return lzma.LZMADecompressor(format=lzma.FORMAT_ALONE).decompress(
        body[:5] + b'\xff' * 8 + body[5:], max_length=size + 4)
setup = open(sys.argv[1], 'rb').read()
at = setup.find(signature)
if at < 4:
    sys.exit('no NSIS header')
installer = header_after(setup, at)
everything = lzma.LZMADecompressor(format=lzma.FORMAT_ALONE).decompress(
    setup[at + 24:at + 29] + b'\xff' * 8 + setup[at + 29:])
# The uninstaller's first header says so in its flags (1).
at = everything.find(b'\x01\x00\x00\x00' + signature)
if at < 0:
    sys.exit('no uninstaller inside')
uninstaller = header_after(everything, at + 4)
wanted = {
    'installer': (installer, (
        'Лицензионное соглашение',                 # the licence page's heading
        'Лицензия MIT', 'силу имеет он',           # our Russian word on the licence
        'Рабочая папка',                           # the start folder's page
        'сейчас запущена', 'отмените установку',   # the running program's question
        'Далее', 'Отмена')),
    'uninstaller': (uninstaller, (
        'Программа будет удалена с компьютера',
        'сейчас запущена', 'отмените удаление',
        'Не удалось удалить файлы программы',
        'Удалить', 'Отмена')),
}
faults = []
for name, (header, texts) in wanted.items():
    faults += ['%s lacks %s' % (name, t) for t in texts if t.encode('utf-16-le') not in header]
    faults += ['%s says %s' % (name, t) for t in ('License Agreement', 'Please review', 'Next >', 'Cancel', 'Uninstalling')
               if t.encode('utf-16-le') in header]
if faults:
    sys.exit('; '.join(faults))
PY

# Waits until the program wine started has its file mapped: from then on it
# runs, and the file is in use.
program_pid=
start_program() {
  (cd "$start" && exec wine "$programs/klevora-stats.exe") >/dev/null 2>&1 &
  program_pid=$!
  for _ in $(seq 600); do
    grep -q 'klevora-stats\.exe' "/proc/$program_pid/maps" 2>/dev/null && return 0
    kill -0 "$program_pid" 2>/dev/null || fail "klevora-stats.exe ended at once"
    sleep 0.1
  done
  fail "klevora-stats.exe did not start"
}
stop_program() {
  kill -0 "$program_pid" 2>/dev/null || fail "klevora-stats.exe ended while it should have run"
  kill "$program_pid"
  wait "$program_pid" || true
  wineserver -w
}
# The uninstaller run where it is (_?=), which makes it report its outcome;
# through a batch file, so that the folder's name reaches it unquoted.
uninstall_in_place() {
  local batch=$WINEPREFIX/drive_c/klevora-uninstall.cmd status=0
  printf '@"%s\\uninstall.exe" /S _?=%s\r\n@exit /b %%errorlevel%%\r\n' "$programs_windows" "$programs_windows" >"$batch"
  wine cmd /c 'C:\klevora-uninstall.cmd' >/dev/null 2>&1 || status=$?
  rm -f "$batch"
  return $status
}

wine "$setup" /S "/START=$start_windows"
wineserver -w
for f in klevora-stats.exe fishlog.exe uninstall.exe README.md LICENSE; do
  [ -f "$programs/$f" ] || fail "the installer did not put $f into $programs"
done
[ -d "$start" ] || fail "the start folder $start was not made"
link="$menu/Статистика Klevora.lnk"
[ -f "$link" ] || fail "no Start menu entry at $link"
[ -f "$menu/Удалить Статистику Klevora.lnk" ] || fail "no Start menu entry for the uninstaller"
# A shortcut holds its start folder and its description as UTF-16 text.
holds_text() {
  /usr/bin/python3 - "$1" "$2" <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
sys.exit(0 if sys.argv[2].encode('utf-16-le') in data else 1)
PY
}
holds_text "$link" "$start_windows" || fail "the Start menu entry does not start in $start_windows"
holds_text "$link" "Статистика по журналу улова" || fail "the Start menu entry has no Russian description"
wine reg query "$key" /v UninstallString >/dev/null 2>&1 || fail "no entry among the installed programs"

summary=$(cd "$start" && wine "$programs/fishlog.exe" summary "$(wine winepath -w "$sample" 2>/dev/null | tr -d '\r')" | tr -d '\r')
# Read from a here-string: grep -q leaving a pipe early would fail the
# writer, and with it the pipeline.
grep -q '^Всего выловлено рыбы: 400 штук$' <<<"$summary" || fail "the installed fishlog.exe did not count the sample: $summary"

# A running program is neither replaced nor removed; a silent run has no
# one to ask to close it, so it gives up, changes nothing and says so.
start_program
printf 'как было\n' >"$programs/README.md"
status=0
wine "$setup" /S "/START=$start_windows" || status=$?
[ "$status" -eq 2 ] || fail "the installer over a running program exited with $status"
[ "$(cat "$programs/README.md")" = 'как было' ] || fail "the installer replaced files of a running program"
status=0
uninstall_in_place || status=$?
[ "$status" -eq 2 ] || fail "the uninstaller of a running program exited with $status"
# As the player runs it, from a copy of its own that it starts in the
# temporary folder (~nsuN.tmp\Un.exe) and leaves to run: waited for here,
# while the program still runs. Only this Wine setup's copy: other runs may
# uninstall beside this one.
copy_runs() {
  local p
  for p in /proc/[0-9]*; do
    grep -qsaF '\~nsu' "$p/cmdline" && grep -qsxzF "WINEPREFIX=$WINEPREFIX" "$p/environ" && return 0
  done
  return 1
}
# The player's uninstall, as the Start menu runs it: it hands over to a copy
# of itself and returns at once, so the copy's end is what is waited for.
uninstall_as_player() {
  wine "$programs/uninstall.exe" /S
  for _ in $(seq 600); do
    copy_runs || break
    sleep 0.1
  done
  ! copy_runs || fail "the uninstaller's copy did not end"
}
uninstall_as_player
for f in klevora-stats.exe fishlog.exe uninstall.exe README.md LICENSE; do
  [ -f "$programs/$f" ] || fail "the uninstaller of a running program removed $f"
done
[ -f "$link" ] || fail "the uninstaller of a running program removed the Start menu entry"
wine reg query "$key" /v UninstallString >/dev/null 2>&1 || fail "the uninstaller of a running program removed its entry"
stop_program

# A program file that another program holds (others may read and write it,
# not delete it) outlasts the uninstall: the uninstaller keeps itself and its
# entry, so that the player can finish the removal later.
coproc HOLDER { exec wine "$hold_file" "$programs_windows\\fishlog.exe" 2>&1; }
holder_pid=$HOLDER_PID
read -r said <&"${HOLDER[0]}" || true
[ "${said%$'\r'}" = held ] || fail "could not hold fishlog.exe: $said"
uninstall_as_player
[ -f "$programs/fishlog.exe" ] || fail "a held file was removed after all"
[ -f "$programs/uninstall.exe" ] || fail "the uninstaller removed itself while a program file remained"
wine reg query "$key" /v UninstallString >/dev/null 2>&1 || fail "the uninstaller removed its entry while a program file remained"
exec {HOLDER[1]}>&-
wait "$holder_pid" || fail "hold_file.exe failed"
wineserver -w

# What the player keeps in the start folder outlives the program.
printf 'заметка\n' >"$start/Щука.txt"
wine "$programs/uninstall.exe" /S
wineserver -w
[ ! -e "$programs/klevora-stats.exe" ] || fail "the uninstaller left the program"
[ ! -e "$programs/fishlog.exe" ] || fail "the uninstaller left fishlog.exe"
[ ! -e "$programs" ] || fail "the uninstaller left the program's folder"
[ ! -e "$link" ] || fail "the uninstaller left the Start menu entry"
if wine reg query "$key" >/dev/null 2>&1; then fail "the uninstaller left its entry among the installed programs"; fi
[ -f "$start/Щука.txt" ] || fail "the uninstaller removed the player's files"
[ ! -e "$menu" ] || fail "the uninstaller left the Start menu folder"

# A reinstall, once uninstalled and over an installed copy alike, offers the
# folder chosen before: a silent one takes it.
wine "$setup" /S
wineserver -w
holds_text "$link" "$start_windows" || fail "a reinstall forgot the start folder $start_windows"
wine "$setup" /S
wineserver -w
holds_text "$link" "$start_windows" || fail "an install over an installed copy forgot the start folder"
wine "$programs/uninstall.exe" /S
wineserver -w
[ ! -e "$programs/klevora-stats.exe" ] || fail "the last uninstall left the program"

listing=$(cmake -E tar tf "$zip")
for f in klevora-stats.exe fishlog.exe README.md LICENSE; do
  grep -q "/$f\$" <<<"$listing" || fail "the portable archive lacks $f"
done
echo "installer and portable archive: as expected"
