; The Windows installer of both programs, built on Linux with makensis:
;   makensis -DVERSION=3.0 -DBINDIR=<folder with the .exe files>
;            -DDOCDIR=<folder with README.md and LICENSE> -DICON=<.ico>
;            -DLICENSEPAGE=<licence page text> -DOUTFILE=<setup.exe>
;            klevora-stats.nsi
; It installs for the player alone, without administrator rights, so the
; program and its uninstaller stay the player's to remove. The program keeps
; species notes and records workbooks in the folder it starts in, and the
; installation folder is no place for them: the Start menu entry starts it in
; a folder of the player's own choosing, Documents\Klevora Statistics unless
; the player picks another. Uninstalling leaves that folder and its notes,
; and the registry keeps where it is, so that a later install offers it again.
; A running copy of either program is never replaced or removed under it: the
; player is asked to close it first, and a silent run gives up untouched.

; A 64-bit installer for 64-bit programs: it also runs where no 32-bit
; layer is installed, as under a Wine without one.
Target amd64-unicode
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!include "FileFunc.nsh"

!define PRODUCT "Klevora Statistics"
; The name the player meets in the Start menu, as in the Linux menus.
!define MENU_NAME "Статистика Klevora"
!define UNINSTALL_LINK "Удалить Статистику Klevora"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\KlevoraStatistics"
!define INSTALL_KEY "Software\Klevora\KlevoraStatisticsSetup"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
InstallDirRegKey HKCU "${INSTALL_KEY}" "InstallFolder"
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=1049 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=1049 "FileDescription" "Установка ${PRODUCT}"
VIAddVersionKey /LANG=1049 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1049 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1049 "LegalCopyright" "MIT License"

Var StartFolder

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING

!insertmacro MUI_PAGE_WELCOME
; The licence in Russian words above its English text, which is the one in force.
!insertmacro MUI_PAGE_LICENSE "${LICENSEPAGE}"
!insertmacro MUI_PAGE_DIRECTORY
!define MUI_PAGE_HEADER_TEXT "Рабочая папка"
!define MUI_PAGE_HEADER_SUBTEXT "Папка, в которой запускается программа."
!define MUI_DIRECTORYPAGE_TEXT_TOP "В этой папке программа хранит заметки о видах рыб и книги рекордов. Её можно выбрать и позже, в свойствах ярлыка; при удалении программы папка и её файлы остаются."
!define MUI_DIRECTORYPAGE_TEXT_DESTINATION "Рабочая папка"
!define MUI_DIRECTORYPAGE_VARIABLE $StartFolder
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_FUNCTION StartProgram
!insertmacro MUI_PAGE_FINISH

!define MUI_UNCONFIRMPAGE_TEXT_TOP "Программа будет удалена с компьютера. Рабочая папка с заметками о видах рыб и книгами рекордов останется."
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "Russian"

Function .onInit
  ReadRegStr $StartFolder HKCU "${INSTALL_KEY}" "StartFolder"
  StrCmp $StartFolder "" 0 +2
    StrCpy $StartFolder "$DOCUMENTS\${PRODUCT}"
  ; A silent install may name the start folder: /START=<folder>.
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/START=" $1
  IfErrors +2
    StrCpy $StartFolder $1
FunctionEnd

; A program that runs cannot have its file opened for writing; a file not
; there is not running, and is not made by the probe.
!macro ProgramRunningCheck un what
Function ${un}ProgramRunning
  StrCpy $0 0
  IfFileExists "$INSTDIR\klevora-stats.exe" 0 fishlog
    ClearErrors
    FileOpen $1 "$INSTDIR\klevora-stats.exe" a
    IfErrors 0 +3
      StrCpy $0 1
      Return
    FileClose $1
  fishlog:
  IfFileExists "$INSTDIR\fishlog.exe" 0 done
    ClearErrors
    FileOpen $1 "$INSTDIR\fishlog.exe" a
    IfErrors 0 +3
      StrCpy $0 1
      Return
    FileClose $1
  done:
FunctionEnd

; Asks until the programs are closed; a cancel, or a silent run (which has
; no one to ask), ends the run before anything is changed.
Function ${un}WaitUntilClosed
  retry:
    Call ${un}ProgramRunning
    StrCmp $0 0 closed
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "${MENU_NAME} сейчас запущена. Закройте программу (и fishlog, если он работает), затем повторите попытку или отмените ${what}." /SD IDCANCEL IDRETRY retry
    SetErrorLevel 2
    Quit
  closed:
FunctionEnd
!macroend
!insertmacro ProgramRunningCheck "" "установку"
!insertmacro ProgramRunningCheck "un." "удаление"

Function StartProgram
  SetOutPath $StartFolder
  Exec '"$INSTDIR\klevora-stats.exe"'
FunctionEnd

Section "Программа"
  Call WaitUntilClosed
  SetOutPath "$INSTDIR"
  File "${BINDIR}\klevora-stats.exe"
  File "${BINDIR}\fishlog.exe"
  File "${DOCDIR}\README.md"
  File "${DOCDIR}\LICENSE"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateDirectory "$StartFolder"
  ; A shortcut starts its program in the folder that is current when it is made.
  SetOutPath "$StartFolder"
  ; The English entries of an earlier version give way to the Russian ones.
  Delete "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk"
  Delete "$SMPROGRAMS\${PRODUCT}\Удалить ${PRODUCT}.lnk"
  RMDir "$SMPROGRAMS\${PRODUCT}"
  CreateDirectory "$SMPROGRAMS\${MENU_NAME}"
  CreateShortCut "$SMPROGRAMS\${MENU_NAME}\${MENU_NAME}.lnk" "$INSTDIR\klevora-stats.exe" "" \
      "$INSTDIR\klevora-stats.exe" 0 SW_SHOWNORMAL "" "Статистика по журналу улова игры Klevora 3.0"
  CreateShortCut "$SMPROGRAMS\${MENU_NAME}\${UNINSTALL_LINK}.lnk" "$INSTDIR\uninstall.exe" "" \
      "$INSTDIR\uninstall.exe" 0 SW_SHOWNORMAL "" "Удаление программы ${MENU_NAME}"
  SetOutPath "$INSTDIR"

  WriteRegStr HKCU "${INSTALL_KEY}" "InstallFolder" "$INSTDIR"
  WriteRegStr HKCU "${INSTALL_KEY}" "StartFolder" "$StartFolder"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${MENU_NAME}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\klevora-stats.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; The uninstaller and its entry among the installed programs go last, and
; only once the programs are gone: a program left behind keeps the way to
; remove it.
Section "Uninstall"
  Call un.WaitUntilClosed
  Delete "$INSTDIR\klevora-stats.exe"
  Delete "$INSTDIR\fishlog.exe"
  IfFileExists "$INSTDIR\klevora-stats.exe" left
  IfFileExists "$INSTDIR\fishlog.exe" left
  Delete "$INSTDIR\README.md"
  Delete "$INSTDIR\LICENSE"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${MENU_NAME}\${MENU_NAME}.lnk"
  Delete "$SMPROGRAMS\${MENU_NAME}\${UNINSTALL_LINK}.lnk"
  RMDir "$SMPROGRAMS\${MENU_NAME}"
  Delete "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk"
  Delete "$SMPROGRAMS\${PRODUCT}\Удалить ${PRODUCT}.lnk"
  RMDir "$SMPROGRAMS\${PRODUCT}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  DeleteRegValue HKCU "${INSTALL_KEY}" "InstallFolder"
  Return
  left:
    MessageBox MB_OK|MB_ICONSTOP "Не удалось удалить файлы программы из папки $INSTDIR. Программа осталась установленной; удалите её позже." /SD IDOK
    SetErrorLevel 2
    Quit
SectionEnd
