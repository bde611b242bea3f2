#!/usr/bin/env bash
# Screenshot of the search window demo's client area under Wine and an X
# display, compared with a reference (or written as the new reference with
# --record).
#   screenshot.sh [--record] DEMO_EXE REFERENCE_PNG LANG THEME
# The demo runs on WARP with a fixed language, theme, size, query and sample
# index, and prints a readiness line once its frames are on the screen; the
# capture waits for that line, never for a fixed time. Exits non-zero when the
# images differ by more than the tolerance (per channel 10 %, at most 0.2 % of
# the pixels).
set -uo pipefail
record=0
if [ "${1:-}" = "--record" ]; then record=1; shift; fi
[ $# -eq 4 ] || { echo "usage: $0 [--record] DEMO_EXE REFERENCE_PNG LANG THEME" >&2; exit 2; }
demo=$1 reference=$2 lang=$3 theme=$4
[ -n "${DISPLAY:-}" ] || { echo "screenshot: no X display" >&2; exit 2; }
work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; rm -rf "$work"' EXIT

CORVAN_WIDGET_FORCE_WARP=1 wine "$demo" --position 16,16 --size 960x600 --lang "$lang" --theme "$theme" \
  > "$work/out" 2> "$work/err" &
pid=$!
ready=""
for _ in $(seq 600); do  # polls the readiness line for up to a minute
  ready=$(grep -m1 '^ready ' "$work/out" || true)
  [ -n "$ready" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$ready" ]; then
  echo "screenshot: the demo never became ready" >&2
  cat "$work/err" >&2
  exit 1
fi
read -r _ x y w h <<< "$(echo "$ready" | tr -d '\r')"
shot=$work/shot.png
import -window root -crop "${w}x${h}+${x}+${y}" +repage "$shot"

if [ $record -eq 1 ]; then
  cp "$shot" "$reference" && echo "recorded $reference (${w}x${h})"
  exit $?
fi
[ -f "$reference" ] || { echo "screenshot: no reference $reference (scripts/ui-references.sh makes it)" >&2; exit 1; }
differing=$(compare -metric AE -fuzz 10% "$reference" "$shot" "$work/diff.png" 2>&1 >/dev/null | cut -d' ' -f1)
limit=$(( w * h / 500 ))
keep=${CORVAN_SCREENSHOT_KEEP:-$PWD}
if ! [[ "$differing" =~ ^[0-9]+$ ]] || [ "$differing" -gt "$limit" ]; then
  cp "$shot" "$keep/$(basename "$reference" .png)-actual.png" 2>/dev/null
  cp "$work/diff.png" "$keep/$(basename "$reference" .png)-diff.png" 2>/dev/null
  echo "screenshot: $differing pixels differ from $reference (at most $limit allowed)" >&2
  exit 1
fi
echo "screenshot matches $reference ($differing of $((w * h)) pixels differ)"
