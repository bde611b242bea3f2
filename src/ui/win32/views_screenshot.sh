#!/usr/bin/env bash
# Screenshots of the views demo (the preview pane and every dialog) under Wine and
# the running X display.
#   views_screenshot.sh DEMO_EXE OUT_FOLDER [VIEW...]
#       every view (default: all) in English, Korean and Japanese, light and dark
#   views_screenshot.sh --compare|--record DEMO_EXE REFERENCE_PNG VIEW LANG THEME
#       one shot compared with its reference (per channel 10 %, at most 0.2 % of
#       the pixels may differ), or written as the new reference
# Each capture waits for the demo's readiness line, never for a fixed time, and
# covers the client area it names. Exits non-zero when a view never became ready
# or a comparison failed.
set -uo pipefail
mode=all
case "${1:-}" in --compare) mode=compare; shift ;; --record) mode=record; shift ;; esac
[ -n "${DISPLAY:-}" ] || { echo "screenshot: no X display" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# shoot DEMO VIEW LANG THEME PNG: the capture, or non-zero when the demo never got ready.
shoot() {
  local demo=$1 view=$2 lang=$3 theme=$4 png=$5 ready="" pid
  CORVAN_WIDGET_FORCE_WARP=1 wine "$demo" --position 220,40 --lang "$lang" --theme "$theme" --show "$view" \
    > "$work/out" 2> "$work/err" &
  pid=$!
  for _ in $(seq 600); do  # up to a minute
    ready=$(grep -m1 '^ready ' "$work/out" || true)
    [ -n "$ready" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -n "$ready" ]; then
    read -r _ x y w h <<< "$(echo "$ready" | tr -d '\r')"
    import -window root -crop "${w}x${h}+${x}+${y}" +repage "$png"
  else
    echo "screenshot: $view $lang $theme never became ready" >&2
    cat "$work/err" >&2
  fi
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  [ -n "$ready" ]
}

if [ $mode = all ]; then
  [ $# -ge 2 ] || { echo "usage: $0 DEMO_EXE OUT_FOLDER [VIEW...]" >&2; exit 2; }
  demo=$1 out=$2
  shift 2
  views=("$@")
  [ ${#views[@]} -gt 0 ] || views=(preview document settings extensions extensions-error)
  mkdir -p "$out"
  failed=0
  for view in "${views[@]}"; do
    for lang in en ko ja; do
      for theme in light dark; do
        shoot "$demo" "$view" "$lang" "$theme" "$out/$view-$lang-$theme.png" && echo "$out/$view-$lang-$theme.png" || failed=1
      done
    done
  done
  exit $failed
fi

[ $# -eq 5 ] || { echo "usage: $0 --compare|--record DEMO_EXE REFERENCE_PNG VIEW LANG THEME" >&2; exit 2; }
demo=$1 reference=$2 view=$3 lang=$4 theme=$5
shot=$work/shot.png
shoot "$demo" "$view" "$lang" "$theme" "$shot" || exit 1
if [ $mode = record ]; then
  cp "$shot" "$reference" && echo "recorded $reference"
  exit $?
fi
[ -f "$reference" ] || { echo "screenshot: no reference $reference (--record makes it)" >&2; exit 1; }
size=$(identify -format '%wx%h' "$shot")
if [ "$size" != "$(identify -format '%wx%h' "$reference")" ]; then
  echo "screenshot: $size differs from the size of $reference" >&2
  cp "$shot" "${CORVAN_SCREENSHOT_KEEP:-$PWD}/$(basename "$reference" .png)-actual.png" 2>/dev/null
  exit 1
fi
differing=$(compare -metric AE -fuzz 10% "$reference" "$shot" "$work/diff.png" 2>&1 >/dev/null | cut -d' ' -f1)
pixels=$(( ${size%x*} * ${size#*x} ))
limit=$(( pixels / 500 ))
if ! [[ "$differing" =~ ^[0-9]+$ ]] || [ "$differing" -gt "$limit" ]; then
  keep=${CORVAN_SCREENSHOT_KEEP:-$PWD}
  cp "$shot" "$keep/$(basename "$reference" .png)-actual.png" 2>/dev/null
  cp "$work/diff.png" "$keep/$(basename "$reference" .png)-diff.png" 2>/dev/null
  echo "screenshot: $differing pixels differ from $reference (at most $limit allowed)" >&2
  exit 1
fi
echo "screenshot matches $reference ($differing of $pixels pixels differ)"
