#!/usr/bin/env bash
# Regenerates the reference screenshots of the toolkit demo (after an intended
# change of how it looks): builds the demo for Windows and records each
# reference under Wine and a virtual X display. Review the new images before
# committing them.
set -euo pipefail
source "$(dirname "$0")/env.sh"
bash "$top/scripts/build.sh" windows corvan_widget_demo
export refs=$top/src/widget/win32/demo/references
export demo=$out/windows/bin/corvan_widget_demo.exe
export script=$top/scripts/screenshot.sh
export look="--position 32,32 --size 760x480"  # as the display tests show it
# A Wine server started outside the display would keep a desktop that draws
# nowhere, so the server of this run starts inside it.
wineserver -k 2>/dev/null || true
wineserver -w
xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" bash -c '
  wineserver -p; wine cmd /c exit >/dev/null 2>&1; rc=0
  for case in "en light" "ko dark"; do
    set -- $case
    bash "$script" --record "$refs/demo-$1-$2.png" "$demo" $look --lang "$1" --theme "$2" || rc=1
  done
  for page in text menus combo dialogs toasts; do
    for case in "en light" "ko dark" "ja light"; do
      set -- $case
      bash "$script" --record "$refs/demo-$page-$1-$2.png" "$demo" $look --lang "$1" --theme "$2" --page "$page" --open || rc=1
    done
  done
  wineserver -k; exit $rc'
