#!/usr/bin/env bash
# Screenshot of a demo program's window under Wine and the running X display,
# compared with a reference, or written as the new reference with --record.
#   screenshot.sh [--record] PNG DEMO_EXE [DEMO ARGUMENTS...]
# The demo runs on WARP and prints "ready X Y W H" once its frames are on the
# screen; the capture waits for that line (up to a minute), never for a fixed
# time, and covers that area. A comparison fails when the sizes differ or more
# than 0.2 % of the pixels differ by more than 10 % per channel; the shot and the
# difference are then kept in $CORVAN_SCREENSHOT_KEEP (default: the current folder).
set -uo pipefail
record=0
[ "${1:-}" = --record ] && { record=1; shift; }
[ $# -ge 2 ] || { echo "usage: $0 [--record] PNG DEMO_EXE [DEMO ARGUMENTS...]" >&2; exit 2; }
reference=$1 demo=$2
shift 2
[ -n "${DISPLAY:-}" ] || { echo "screenshot: no X display" >&2; exit 2; }
work=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && { kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; }; rm -rf "$work"' EXIT

CORVAN_WIDGET_FORCE_WARP=1 wine "$demo" "$@" > "$work/out" 2> "$work/err" &
pid=$!
ready=""
for _ in $(seq 600); do
  ready=$(grep -m1 '^ready ' "$work/out" || true)
  [ -n "$ready" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$ready" ]; then
  echo "screenshot: $(basename "$demo") $* never became ready" >&2
  cat "$work/err" >&2
  exit 1
fi
read -r _ x y w h <<< "$(echo "$ready" | tr -d '\r')"
shot=$work/shot.png
import -window root -crop "${w}x${h}+${x}+${y}" +repage "$shot" || exit 1

if [ $record -eq 1 ]; then
  cp "$shot" "$reference" && echo "recorded $reference (${w}x${h})"
  exit $?
fi
[ -f "$reference" ] || { echo "screenshot: no reference $reference (record it with --record)" >&2; exit 1; }
keep=${CORVAN_SCREENSHOT_KEEP:-$PWD}
name=$(basename "$reference" .png)
if [ "${w}x${h}" != "$(identify -format '%wx%h' "$reference")" ]; then
  cp "$shot" "$keep/$name-actual.png" 2>/dev/null
  echo "screenshot: ${w}x${h} differs from the size of $reference" >&2
  exit 1
fi
differing=$(compare -metric AE -fuzz 10% "$reference" "$shot" "$work/diff.png" 2>&1 >/dev/null | cut -d' ' -f1)
limit=$(( w * h / 500 ))
if ! [[ "$differing" =~ ^[0-9]+$ ]] || [ "$differing" -gt "$limit" ]; then
  cp "$shot" "$keep/$name-actual.png" 2>/dev/null
  cp "$work/diff.png" "$keep/$name-diff.png" 2>/dev/null
  echo "screenshot: $differing pixels differ from $reference (at most $limit allowed)" >&2
  exit 1
fi
echo "screenshot matches $reference ($differing of $((w * h)) pixels differ)"
