; Kestrov — the installer's offer to add its folder to the user's PATH, so
; that `kestrov` typed in cmd or PowerShell finds kestrov.com. Per user
; (HKCU\Environment), and taken out again by the uninstaller, which does so
; only when the installer put it there.
;
; NSIS holds at most NSIS_MAX_STRLEN characters in a string: a longer PATH
; would be cut short when written back, so such a PATH is left alone and the
; user told how to add the folder.

!include "StrFunc.nsh"
${StrStr}
${UnStrRep}

!define ENVIRONMENT_KEY "Environment"
!define PATH_ADDED_VALUE "AddedToPath"
!define PATH_BROADCAST 0xFFFF
!define PATH_SETTINGCHANGE 0x001A
; Room for the folder and two separators within NSIS's string limit.
!define LONGEST_PATH 700

Function AddToUserPath
    ReadRegStr $0 HKCU "${ENVIRONMENT_KEY}" "Path"
    StrLen $1 $0
    IntCmp $1 ${LONGEST_PATH} 0 0 too_long
    ${StrStr} $2 ";$0;" ";$INSTDIR;"
    StrCmp $2 "" 0 done
    StrCmp $0 "" 0 +3
    StrCpy $0 "$INSTDIR"
    Goto write
    StrCpy $2 $0 1 -1
    StrCmp $2 ";" 0 +3
    StrCpy $0 "$0$INSTDIR"
    Goto write
    StrCpy $0 "$0;$INSTDIR"
write:
    WriteRegExpandStr HKCU "${ENVIRONMENT_KEY}" "Path" $0
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "${PATH_ADDED_VALUE}" 1
    SendMessage ${PATH_BROADCAST} ${PATH_SETTINGCHANGE} 0 "STR:${ENVIRONMENT_KEY}" /TIMEOUT=5000
    Goto done
too_long:
    DetailPrint "Your PATH is too long to change here; add $INSTDIR to it yourself."
    IfSilent done
    MessageBox MB_OK|MB_ICONINFORMATION "Your PATH is too long for the installer to change safely. Add $INSTDIR to it yourself to type kestrov in a console."
done:
FunctionEnd

Function un.RemoveFromUserPath
    ReadRegDWORD $1 HKCU "${UNINSTALL_KEY}" "${PATH_ADDED_VALUE}"
    IntCmp $1 1 0 done done
    ReadRegStr $0 HKCU "${ENVIRONMENT_KEY}" "Path"
    StrLen $1 $0
    IntCmp $1 ${LONGEST_PATH} 0 0 done
    ${UnStrRep} $0 ";$0;" ";$INSTDIR;" ";"
    ; The separators put around it above go again.
    StrCpy $0 $0 "" 1
    StrCpy $0 $0 -1
    StrCmp $0 "" 0 +3
    DeleteRegValue HKCU "${ENVIRONMENT_KEY}" "Path"
    Goto notify
    WriteRegExpandStr HKCU "${ENVIRONMENT_KEY}" "Path" $0
notify:
    SendMessage ${PATH_BROADCAST} ${PATH_SETTINGCHANGE} 0 "STR:${ENVIRONMENT_KEY}" /TIMEOUT=5000
done:
FunctionEnd
