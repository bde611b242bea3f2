; The CorvanSearch installer: installs the program for the current user (no
; administrator rights), adds a Start-menu entry, writes the product configuration
; the packaging environment supplied, and registers an uninstaller that removes the
; program, its start-with-Windows value and, on request, its index.
;
; Built by scripts/installer.sh, which defines EXE (the program), OUTFILE and
; CONFIG (a generated file of WriteRegStr lines for the product configuration).
; Silent use: setup.exe /S; Uninstall.exe /S [/REMOVEINDEX].

; A 64-bit installer for a 64-bit program (and systems without 32-bit support).
Target amd64-unicode
SetCompressor /SOLID lzma

!include "FileFunc.nsh"
!include "LogicLib.nsh"

!define PRODUCT "CorvanSearch"
!define VERSION "0.1.1.0"
!define SETTINGS_KEY "Software\CorvanSearch"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\CorvanSearch"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\${PRODUCT}"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails nevershow
ShowUninstDetails nevershow
VIProductVersion "${VERSION}"
VIAddVersionKey /LANG=0 "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=0 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=0 "FileDescription" "${PRODUCT} setup"
VIAddVersionKey /LANG=0 "LegalCopyright" "CorvanLabs"

LoadLanguageFile "${NSISDIR}\Contrib\Language files\English.nlf"
LoadLanguageFile "${NSISDIR}\Contrib\Language files\Korean.nlf"
LoadLanguageFile "${NSISDIR}\Contrib\Language files\Japanese.nlf"
LangString RemoveIndex ${LANG_ENGLISH} "Also delete the index of your documents and your CorvanSearch settings?"
LangString RemoveIndex ${LANG_KOREAN} "문서 색인과 CorvanSearch 설정도 삭제할까요?"
LangString RemoveIndex ${LANG_JAPANESE} "ドキュメントのインデックスと CorvanSearch の設定も削除しますか?"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "Install"
  SetShellVarContext current
  ; A running copy is asked to exit so that its file can be replaced.
  ${If} ${FileExists} "$INSTDIR\${PRODUCT}.exe"
    ExecWait '"$INSTDIR\${PRODUCT}.exe" --quit'
  ${EndIf}
  SetOutPath "$INSTDIR"
  File "/oname=${PRODUCT}.exe" "${EXE}"
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\${PRODUCT}.exe" "" "$INSTDIR\${PRODUCT}.exe" 0

  !include "${CONFIG}"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "CorvanLabs"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${PRODUCT}.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  ExecWait '"$INSTDIR\${PRODUCT}.exe" --quit'
  Delete "$INSTDIR\${PRODUCT}.exe"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  DeleteRegValue HKCU "${RUN_KEY}" "${PRODUCT}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  DeleteRegValue HKCU "${SETTINGS_KEY}" "UpdateServer"
  DeleteRegValue HKCU "${SETTINGS_KEY}" "UpdatePagePrefix"
  DeleteRegValue HKCU "${SETTINGS_KEY}" "UsageServer"
  DeleteRegValue HKCU "${SETTINGS_KEY}" "UsageMeasurementId"
  DeleteRegValue HKCU "${SETTINGS_KEY}" "UsageApiSecret"

  ; The index and the settings are the user's: kept unless asked for.
  StrCpy $0 0
  ${GetParameters} $1
  ClearErrors
  ${GetOptions} $1 "/REMOVEINDEX" $2
  ${IfNot} ${Errors}
    StrCpy $0 1
  ${ElseIfNot} ${Silent}
    MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 "$(RemoveIndex)" IDNO +2
    StrCpy $0 1
  ${EndIf}
  ${If} $0 == 1
    RMDir /r "$LOCALAPPDATA\${PRODUCT}"
    DeleteRegKey HKCU "${SETTINGS_KEY}"
  ${Else}
    DeleteRegKey /ifempty HKCU "${SETTINGS_KEY}"
  ${EndIf}
SectionEnd
