#!/usr/bin/env bash
# Builds the Windows program and runs it under Wine on your X display, indexing one
# folder of your choice (default: your home folder):
#   scripts/run-windows.sh [FOLDER]          build, choose the folder, start
#   scripts/run-windows.sh --search WORDS    tell the running program (also --quit)
# It uses the Wine prefix the tests use (build/wineprefix); the program keeps its
# index there, in the prefix's local application data. The update check and the
# usage report are off.
set -euo pipefail
source "$(dirname "$0")/env.sh"
[ -n "${DISPLAY:-}" ] || { echo "run-windows: needs an X display (DISPLAY is not set)" >&2; exit 2; }
exe=$out/windows/bin/CorvanSearch.exe
export CORVAN_SDK_NO_UPDATE_CHECK=1 CORVAN_SDK_NO_USAGE_STATS=1

if [ "${1:-}" != "${1#--}" ]; then
  [ -f "$exe" ] || { echo "run-windows: build and start the program first" >&2; exit 2; }
  exec wine "$exe" "$@"
fi

folder=$(realpath "${1:-$HOME}")
[ -d "$folder" ] || { echo "run-windows: $folder is not a folder" >&2; exit 2; }
bash "$top/scripts/setup.sh"
bash "$top/scripts/build.sh" windows CorvanSearch
# Under Wine every Linux folder is on a "fixed disk" (Z:), so the program is given
# the one folder instead of all disks.
wine reg add 'HKCU\Software\CorvanSearch' /v AllDisks /t REG_DWORD /d 0 /f >/dev/null
wine reg add 'HKCU\Software\CorvanSearch' /v Folders /t REG_MULTI_SZ /d "$(winepath -w "$folder")" /f >/dev/null
echo "run-windows: indexing $folder; open the window with the tray icon, a second start or Ctrl+Alt+F;"
echo "run-windows: end it with its tray menu's Exit or: scripts/run-windows.sh --quit"
exec wine "$exe"
