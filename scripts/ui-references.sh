#!/usr/bin/env bash
# Regenerates the reference screenshots of the search window demo (after an
# intended change of how it looks): builds the demo for Windows and records each
# reference under Wine and a virtual X display. Review the new images before
# committing them.
set -euo pipefail
source "$(dirname "$0")/env.sh"
bash "$top/scripts/build.sh" windows corvan_search_window_demo
export refs=$top/src/ui/win32/references
export demo=$out/windows/bin/corvan_search_window_demo.exe
export script=$top/scripts/screenshot.sh
export look="--position 16,16 --size 960x600"  # as the display tests show it
# A Wine server started outside the display would keep a desktop that draws
# nowhere, so the server of this run starts inside it.
wineserver -k 2>/dev/null || true
wineserver -w
xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" bash -c '
  wineserver -p; wine cmd /c exit >/dev/null 2>&1; rc=0
  for case in "en light" "en dark" "ko dark" "ko light" "ja light" "ja dark"; do
    set -- $case
    bash "$script" --record "$refs/search-window-$1-$2.png" "$demo" $look --lang "$1" --theme "$2" || rc=1
  done
  wineserver -k; exit $rc'
