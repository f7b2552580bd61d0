; The installer for schools that install: the program for all users, a Start
; menu entry, experiment files (.orventila) opened by a double click, and an
; uninstaller listed among the installed programs. makensis gets VERSION,
; VERSION_QUAD, PROGRAM, ICON, LICENCE and OUTFILE from the build.
; A 64-bit installer for the 64-bit program (and one that runs under Wine64).
Target amd64-unicode
SetCompressor /SOLID lzma
!include "MUI2.nsh"

!define NAME "Ορβεντίλα"
!define KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Orventila"

Name "${NAME}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Orventila"
InstallDirRegKey HKLM "Software\Orventila" "InstallDir"
RequestExecutionLevel admin
VIProductVersion "${VERSION_QUAD}"
VIAddVersionKey /LANG=1032 "ProductName" "${NAME}"
VIAddVersionKey /LANG=1032 "FileDescription" "${NAME}"
VIAddVersionKey /LANG=1032 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1032 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1032 "LegalCopyright" "GPL-3.0-or-later"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!insertmacro MUI_PAGE_LICENSE "${LICENCE}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Greek"

Function .onInit
  SetRegView 64
FunctionEnd

Section "Install"
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File "/oname=orventila.exe" "${PROGRAM}"
  File "/oname=COPYING.txt" "${LICENCE}"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\${NAME}.lnk" "$INSTDIR\orventila.exe"

  ; Experiment files open in the program.
  WriteRegStr HKLM "Software\Classes\.orventila" "" "Orventila.Experiment"
  WriteRegStr HKLM "Software\Classes\Orventila.Experiment" "" "Πείραμα Ορβεντίλα"
  WriteRegStr HKLM "Software\Classes\Orventila.Experiment\DefaultIcon" "" "$INSTDIR\orventila.exe,0"
  WriteRegStr HKLM "Software\Classes\Orventila.Experiment\shell\open\command" "" '"$INSTDIR\orventila.exe" "%1"'
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'

  WriteRegStr HKLM "Software\Orventila" "InstallDir" "$INSTDIR"
  WriteRegStr HKLM "${KEY}" "DisplayName" "${NAME}"
  WriteRegStr HKLM "${KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${KEY}" "DisplayIcon" "$INSTDIR\orventila.exe,0"
  WriteRegStr HKLM "${KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${KEY}" "InstallLocation" "$INSTDIR"
  WriteRegDWORD HKLM "${KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${KEY}" "NoRepair" 1
SectionEnd

Function un.onInit
  SetRegView 64
FunctionEnd

Section "Uninstall"
  SetShellVarContext all
  Delete "$SMPROGRAMS\${NAME}.lnk"
  Delete "$INSTDIR\orventila.exe"
  Delete "$INSTDIR\COPYING.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  ; The file type only while it is still ours.
  ReadRegStr $0 HKLM "Software\Classes\.orventila" ""
  StrCmp $0 "Orventila.Experiment" 0 +2
  DeleteRegKey HKLM "Software\Classes\.orventila"
  DeleteRegKey HKLM "Software\Classes\Orventila.Experiment"
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
  DeleteRegKey HKLM "Software\Orventila"
  DeleteRegKey HKLM "${KEY}"
SectionEnd
