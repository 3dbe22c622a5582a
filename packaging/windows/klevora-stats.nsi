; The Windows installer of both programs, built on Linux with makensis:
;   makensis -DVERSION=3.0 -DBINDIR=<folder with the .exe files>
;            -DDOCDIR=<folder with README.md and LICENSE> -DOUTFILE=<setup.exe>
;            klevora-stats.nsi
; It installs for the player alone, without administrator rights, so the
; program and its uninstaller stay the player's to remove. The program keeps
; species notes and records workbooks in the folder it starts in, and the
; installation folder is no place for them: the Start menu entry starts it in
; a folder of the player's own choosing, Documents\Klevora Statistics unless
; the player picks another. Uninstalling leaves that folder and its notes.

; A 64-bit installer for 64-bit programs: it also runs where no 32-bit
; layer is installed, as under a Wine without one.
Target amd64-unicode
SetCompressor /SOLID lzma

!include "MUI2.nsh"
!include "FileFunc.nsh"

!define PRODUCT "Klevora Statistics"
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
!insertmacro MUI_PAGE_LICENSE "${DOCDIR}\LICENSE"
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

Function StartProgram
  SetOutPath $StartFolder
  Exec '"$INSTDIR\klevora-stats.exe"'
FunctionEnd

Section "Программа"
  SetOutPath "$INSTDIR"
  File "${BINDIR}\klevora-stats.exe"
  File "${BINDIR}\fishlog.exe"
  File "${DOCDIR}\README.md"
  File "${DOCDIR}\LICENSE"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateDirectory "$StartFolder"
  ; A shortcut starts its program in the folder that is current when it is made.
  SetOutPath "$StartFolder"
  CreateDirectory "$SMPROGRAMS\${PRODUCT}"
  CreateShortCut "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk" "$INSTDIR\klevora-stats.exe" "" "$INSTDIR\klevora-stats.exe" 0
  CreateShortCut "$SMPROGRAMS\${PRODUCT}\Удалить ${PRODUCT}.lnk" "$INSTDIR\uninstall.exe"
  SetOutPath "$INSTDIR"

  WriteRegStr HKCU "${INSTALL_KEY}" "InstallFolder" "$INSTDIR"
  WriteRegStr HKCU "${INSTALL_KEY}" "StartFolder" "$StartFolder"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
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

Section "Uninstall"
  Delete "$INSTDIR\klevora-stats.exe"
  Delete "$INSTDIR\fishlog.exe"
  Delete "$INSTDIR\README.md"
  Delete "$INSTDIR\LICENSE"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${PRODUCT}\${PRODUCT}.lnk"
  Delete "$SMPROGRAMS\${PRODUCT}\Удалить ${PRODUCT}.lnk"
  RMDir "$SMPROGRAMS\${PRODUCT}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  DeleteRegKey HKCU "${INSTALL_KEY}"
SectionEnd
