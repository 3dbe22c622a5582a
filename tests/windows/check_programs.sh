#!/usr/bin/env bash
# The two Windows programs as built: each runs alone (it needs no DLL but the
# system's own), the window program opens no console, and both declare that
# they handle paths longer than 260 characters.
#   check_programs.sh OBJDUMP klevora-stats.exe fishlog.exe
set -euo pipefail
objdump=$1 window_program=$2 console_program=$3
status=0
fail() { echo "check_programs: $*" >&2; status=1; }

# The DLLs every Windows has, which a program may name.
system_dlls='^(advapi32|comdlg32|dwmapi|gdi32|imm32|kernel32|msvcrt|netapi32|ole32|oleaut32|setupapi|shcore|shell32|shlwapi|user32|userenv|uxtheme|version|winmm|ws2_32|d3d9|d3d11|d3d12|dxgi|dwrite|d2d1|authz|wtsapi32|mpr|crypt32|bcrypt|ntdll|rpcrt4|uiautomationcore|api-ms-win-[a-z0-9-]+)\.dll$'

for program in "$window_program" "$console_program"; do
  name=$(basename "$program")
  headers=$("$objdump" -p "$program")
  while read -r dll; do
    lower=$(echo "$dll" | tr 'A-Z' 'a-z')
    [[ $lower =~ $system_dlls ]] || fail "$name needs $dll beside it"
  done < <(echo "$headers" | sed -n 's/^\s*DLL Name: //p')
  grep -q 'longPathAware[^>]*>true<' <(strings -n 8 "$program") || fail "$name does not declare long paths"
done

subsystem() { "$objdump" -p "$1" | sed -n 's/^Subsystem\s*//p'; }
[[ $(subsystem "$window_program") == *"Windows GUI"* ]] ||
  fail "$(basename "$window_program") is not a window program: $(subsystem "$window_program")"
[[ $(subsystem "$console_program") == *"Windows CUI"* ]] ||
  fail "$(basename "$console_program") is not a console program: $(subsystem "$console_program")"
[ $status -eq 0 ] && echo "both programs run alone and declare long paths; the window program opens no console"
exit $status
