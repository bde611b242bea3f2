#!/usr/bin/env bash
# The installer under Wine: scripts/installer-test.sh PROGRAM.exe
# Builds an installer around PROGRAM with well-formed test values, refuses one with
# a malformed value, installs silently, starts the installed program (automation
# mode, its own instance) and ends it, then uninstalls silently: once keeping the
# user's index and settings, once with /REMOVEINDEX leaving nothing behind.
# Needs an X display (the program draws its window). Exits non-zero on a finding.
set -euo pipefail
source "$(dirname "$0")/env.sh"
program=${1:?usage: installer-test.sh PROGRAM.exe}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "installer test: $*" >&2; exit 1; }
# Polls (up to 60 s) until the command succeeds.
until_true() { local i; for i in $(seq 600); do "$@" && return 0; sleep 0.1; done; return 1; }
has_value() { wine reg query "$1" /v "$2" >/dev/null 2>&1; }
has_key() { wine reg query "$1" >/dev/null 2>&1; }
lacks_value() { ! has_value "$@"; }
lacks_key() { ! has_key "$@"; }
unix_of() { winepath -u "$(wine cmd /c echo "$1" 2>/dev/null | tr -d '\r')"; }

settings='HKCU\Software\CorvanSearch'
run_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\CorvanSearch'
local_data=$(unix_of '%LOCALAPPDATA%')
start_menu=$(unix_of '%APPDATA%')/Microsoft/Windows/Start\ Menu/Programs
instdir=$local_data/Programs/CorvanSearch

export CORVAN_UPDATE_SERVER=https://updates.corvan.test
export CORVAN_UPDATE_PAGE_PREFIX=https://www.corvan.test/utilities/
export CORVAN_USAGE_SERVER=https://collect.corvan.test
export CORVAN_USAGE_MEASUREMENT_ID=G-ABCDE12345
export CORVAN_USAGE_API_SECRET=abcdefghij_KLMNOPQR-12

# A malformed value stops the build and leaves no installer.
if CORVAN_USAGE_API_SECRET='short"; Exec calc' bash "$top/scripts/installer.sh" --exe "$program" "$work/bad.exe" \
     >/dev/null 2>&1; then fail "a malformed secret was accepted"; fi
[ ! -e "$work/bad.exe" ] || fail "a refused build left an installer"

bash "$top/scripts/installer.sh" --exe "$program" "$work/CorvanSearch-setup.exe" >/dev/null
! grep -aq "$CORVAN_USAGE_API_SECRET" "$top/scripts/installer/CorvanSearch.nsi" || fail "secret in the source tree"

install() {
  wine "$work/CorvanSearch-setup.exe" /S || fail "silent install failed"
  [ -f "$instdir/CorvanSearch.exe" ] || fail "program not installed in $instdir"
  [ -f "$instdir/Uninstall.exe" ] || fail "no uninstaller"
  [ -f "$start_menu/CorvanSearch.lnk" ] || fail "no Start-menu entry"
  wine reg query "$settings" /v UsageApiSecret | grep -q "$CORVAN_USAGE_API_SECRET" || fail "secret not written"
  wine reg query "$settings" /v UpdateServer | grep -q "$CORVAN_UPDATE_SERVER" || fail "update server not written"
  has_key "$uninstall_key" || fail "no uninstall entry"
}

# The installed program runs from its place and ends when told.
install
trace=$work/trace.txt
(export CORVAN_SEARCH_SETTINGS_KEY='Software\CorvanSearchInstallerTest' CORVAN_SEARCH_PARK=1 \
        CORVAN_SEARCH_INSTANCE=installer-$$ CORVAN_SEARCH_TRACE="$(winepath -w "$trace")" \
        CORVAN_SEARCH_INDEX="$(winepath -w "$work/index")"
 wine "$instdir/CorvanSearch.exe" --tray & pid=$!
 until_true grep -qsx started "$trace" || { kill $pid; fail "the installed program did not start"; }
 wine "$instdir/CorvanSearch.exe" --quit || fail "--quit was not accepted"
 wait $pid || fail "the installed program exited with $?")
wine reg delete 'HKCU\Software\CorvanSearchInstallerTest' /f >/dev/null 2>&1 || true

# What a user's use leaves: the start-with-Windows value, an index and a setting.
wine reg add "$run_key" /v CorvanSearch /t REG_SZ /d "\"$(winepath -w "$instdir/CorvanSearch.exe")\" --tray" /f >/dev/null
mkdir -p "$local_data/CorvanSearch/Index" && echo x > "$local_data/CorvanSearch/Index/manifest.dat"
wine reg add "$settings" /v Hotkey /t REG_DWORD /d 0 /f >/dev/null

uninstall() {  # the uninstaller runs on from a copy of itself: wait for its end
  wine "$instdir/Uninstall.exe" /S "$@" || fail "silent uninstall failed"
  until_true lacks_key "$uninstall_key" || fail "the uninstall entry stays"
  until_true test ! -e "$instdir" || fail "the program folder stays"
  [ ! -e "$start_menu/CorvanSearch.lnk" ] || fail "the Start-menu entry stays"
  lacks_value "$run_key" CorvanSearch || fail "the start-with-Windows value stays"
  for value in UpdateServer UpdatePagePrefix UsageServer UsageMeasurementId UsageApiSecret; do
    lacks_value "$settings" $value || fail "$value stays"
  done
}

uninstall
[ -f "$local_data/CorvanSearch/Index/manifest.dat" ] || fail "the index went without being asked"
has_value "$settings" Hotkey || fail "the user's settings went without being asked"

install
uninstall /REMOVEINDEX
until_true test ! -e "$local_data/CorvanSearch" || fail "the index stays after /REMOVEINDEX"
lacks_key "$settings" || fail "the settings key stays after /REMOVEINDEX"
echo "installer test: passed"
