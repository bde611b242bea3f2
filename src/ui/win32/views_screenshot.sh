#!/usr/bin/env bash
# Screenshots of the views demo (the preview pane and every dialog) under Wine and
# the running X display, for looking at them:
#   views_screenshot.sh DEMO_EXE OUT_FOLDER [VIEW...]
# every view (default: all) in English, Korean and Japanese, light and dark.
# The display tests compare single views with their references through
# scripts/screenshot.sh.
set -uo pipefail
[ $# -ge 2 ] || { echo "usage: $0 DEMO_EXE OUT_FOLDER [VIEW...]" >&2; exit 2; }
shoot=$(cd "$(dirname "$0")/../../.." && pwd)/scripts/screenshot.sh
demo=$1 out=$2
shift 2
views=("$@")
[ ${#views[@]} -gt 0 ] || views=(preview document settings extensions extensions-error)
mkdir -p "$out"
failed=0
for view in "${views[@]}"; do
  for lang in en ko ja; do
    for theme in light dark; do
      bash "$shoot" --record "$out/$view-$lang-$theme.png" "$demo" --position 220,40 --lang "$lang" \
        --theme "$theme" --show "$view" || failed=1
    done
  done
done
exit $failed
