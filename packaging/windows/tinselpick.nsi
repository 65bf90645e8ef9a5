; The Tinselpick setup program. scripts/windows.sh builds it with
;   makensis -DSOURCE_DIR=<installed program folder> -DOUTPUT=<setup program> -DICON=<tinselpick.ico> tinselpick.nsi
; It installs for every user of the machine, puts Tinselpick in the Start menu and in Apps & features, and its
; uninstaller takes away everything it put there (the user's own settings and files stay).
;
; The uninstaller is made first, by a build of this script with -DMAKE_UNINSTALLER that writes it and does nothing
; else: it then carries that build's description ("Tinselpick uninstaller"), not the setup program's. The setup
; program takes it in with -DUNINSTALLER=<the uninstaller it wrote>.

; A 64-bit setup program, like the program it installs (and Wine without its 32-bit half can run it).
Target amd64-unicode
!include "FileFunc.nsh"
!include "MUI2.nsh"
!include "x64.nsh"

!ifndef SOURCE_DIR
  !error "SOURCE_DIR must name the installed program folder"
!endif
!ifndef OUTPUT
  !define OUTPUT "Tinselpick-1.0-setup.exe"
!endif

!define PRODUCT "Tinselpick"
!define VERSION "1.0"
!define COMPANY "Quillmere"
; The setup program and the uninstaller show the program's own icon.
!ifdef ICON
  !define MUI_ICON "${ICON}"
  !define MUI_UNICON "${ICON}"
!endif
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"

Name "${PRODUCT}"
BrandingText "${PRODUCT} ${VERSION}"
OutFile "${OUTPUT}"
InstallDir "$PROGRAMFILES64\${COMPANY}\${PRODUCT}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
VIProductVersion "${VERSION}.0.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "CompanyName" "${COMPANY}"
!ifdef MAKE_UNINSTALLER
  VIAddVersionKey "FileDescription" "${PRODUCT} uninstaller"
!else
  VIAddVersionKey "FileDescription" "${PRODUCT} setup"
  !ifndef UNINSTALLER
    !error "UNINSTALLER must name the uninstaller a -DMAKE_UNINSTALLER build wrote"
  !endif
!endif
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "${COMPANY}"

; "Run Tinselpick" starts it through Explorer, as the user who is logged in: started from this elevated setup
; program it would run as the administrator, with the administrator's settings and files.
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_TEXT "Run ${PRODUCT}"
!define MUI_FINISHPAGE_RUN_FUNCTION RunAsUser
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!ifdef MAKE_UNINSTALLER
  !insertmacro MUI_UNPAGE_CONFIRM
  !insertmacro MUI_UNPAGE_INSTFILES
!endif
!insertmacro MUI_LANGUAGE "English"

Function .onInit
!ifdef MAKE_UNINSTALLER
  WriteUninstaller "$EXEDIR\uninstall.exe"
  Quit
!endif
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP "${PRODUCT} needs 64-bit Windows." /SD IDOK
    Abort
  ${EndIf}
  SetRegView 64
FunctionEnd

Function RunAsUser
  Exec '"$WINDIR\explorer.exe" "$INSTDIR\tinselpick.exe"'
FunctionEnd

!ifdef MAKE_UNINSTALLER
Section
SectionEnd
!else
Section "Tinselpick"
  SetOutPath "$INSTDIR"
  ; The sample name list and the help file lie beside the program, where it looks for them.
  File "${SOURCE_DIR}/tinselpick.exe"
  File "${SOURCE_DIR}/samplenames.txt"
  File "${SOURCE_DIR}/qp.hlp"
  File "/oname=uninstall.exe" "${UNINSTALLER}"

  SetShellVarContext all
  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\tinselpick.exe"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${COMPANY}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\tinselpick.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  ; The size Apps & features shows, in KB.
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd
!endif

!ifdef MAKE_UNINSTALLER
Function un.onInit
  SetRegView 64
FunctionEnd

; Deletes a key of the current user's only when it holds neither keys nor values. Qt's file dialog keeps its state
; under HKCU\Software\QtProject\OrganizationDefaults; the program takes its own "FileDialog" away again, but the keys
; above it stay behind, empty. Any other Qt program's state under them is left as it is, and so are the keys.
; EnumRegKey gives an empty name where there is no subkey. EnumRegValue sets the error flag where there is no value,
; and gives an empty name, without the flag, for the unnamed value: so a key is empty only when both are.
!macro DeleteUserKeyIfEmpty KEY
  ClearErrors
  EnumRegKey $0 HKCU "${KEY}" 0
  ${If} $0 == ""
    ClearErrors
    EnumRegValue $1 HKCU "${KEY}" 0
    ${If} ${Errors}
      DeleteRegKey /ifempty HKCU "${KEY}"
    ${EndIf}
  ${EndIf}
!macroend

Section "Uninstall"
  Delete "$INSTDIR\tinselpick.exe"
  Delete "$INSTDIR\samplenames.txt"
  Delete "$INSTDIR\qp.hlp"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  RMDir "$INSTDIR\.."
  SetShellVarContext all
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  !insertmacro DeleteUserKeyIfEmpty "Software\QtProject\OrganizationDefaults"
  !insertmacro DeleteUserKeyIfEmpty "Software\QtProject"
SectionEnd
!endif
