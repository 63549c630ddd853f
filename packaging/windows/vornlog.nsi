; The VornLog installer for Windows, built by scripts/windows.sh --package with makensis:
;   makensis -DVERSION=1.404 -DSTAGE=<folder> -DOUTFILE=<file.exe> vornlog.nsi
; STAGE is the installed tree (bin\ with the programs, the Qt and runtime DLLs and plugins,
; share\vornlog\ with the data files). The installer copies it whole, adds a Start-menu entry per
; program with a window, ties .adc files to VornData and registers its uninstaller.
; A 64-bit installer, as the programs are (and so it runs under wine64 too).
Target amd64-unicode
SetCompressor /SOLID lzma

!ifndef VERSION | STAGE | OUTFILE
  !error "VERSION, STAGE and OUTFILE must be given with -D"
!endif

Name "VornLog ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\VornLog"
InstallDirRegKey HKLM "Software\VornLog" "InstallDir"
RequestExecutionLevel admin

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\VornLog"
!define ADC_CLASS "VornLog.DataFile"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

!macro MenuEntry exe title
  !if /FileExists "${STAGE}/bin/${exe}"
    CreateShortcut "$SMPROGRAMS\VornLog\${title}.lnk" "$INSTDIR\bin\${exe}"
  !endif
!macroend

Section "VornLog"
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File /r "${STAGE}/*"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  WriteRegStr HKLM "Software\VornLog" "InstallDir" "$INSTDIR"

  CreateDirectory "$SMPROGRAMS\VornLog"
  !insertmacro MenuEntry "VornTerm.exe" "VornTerm"
  !insertmacro MenuEntry "VornData.exe" "VornData"
  !insertmacro MenuEntry "glyphwin.exe" "glyphwin"

  !if /FileExists "${STAGE}/bin/VornData.exe"
    WriteRegStr HKCR ".adc" "" "${ADC_CLASS}"
    WriteRegStr HKCR "${ADC_CLASS}" "" "VornLog logged data"
    WriteRegStr HKCR "${ADC_CLASS}\DefaultIcon" "" "$INSTDIR\bin\VornData.exe,0"
    WriteRegStr HKCR "${ADC_CLASS}\shell\open\command" "" '"$INSTDIR\bin\VornData.exe" "%1"'
    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
  !endif

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "VornLog"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  RMDir /r "$SMPROGRAMS\VornLog"
  ReadRegStr $0 HKCR ".adc" ""
  StrCmp $0 "${ADC_CLASS}" 0 +2
    DeleteRegKey HKCR ".adc"
  DeleteRegKey HKCR "${ADC_CLASS}"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  DeleteRegKey HKLM "Software\VornLog"
  RMDir /r "$INSTDIR"
SectionEnd
