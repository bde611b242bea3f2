#!/usr/bin/env bash
# Regenerates the reference screenshots of the toolkit demo (after an intended
# change of how it looks): builds the demo for Windows and records each
# reference under Wine and a virtual X display. Review the new images before
# committing them.
set -euo pipefail
source "$(dirname "$0")/env.sh"
bash "$top/scripts/build.sh" windows corvan_widget_demo
refs=$top/src/widget/win32/demo/references
demo=$out/windows/bin/corvan_widget_demo.exe
wineserver -p 2>/dev/null || true
wine cmd /c exit >/dev/null 2>&1
for case in "en light" "ko dark"; do
  set -- $case
  xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" \
    bash "$top/src/widget/win32/demo/screenshot.sh" --record "$demo" "$refs/demo-$1-$2.png" "$1" "$2"
done
wineserver -k 2>/dev/null || true
