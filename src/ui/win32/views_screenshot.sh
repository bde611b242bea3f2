#!/usr/bin/env bash
# Screenshots of the preview pane and every dialog of the views demo, in English,
# Korean and Japanese, light and dark, under Wine and the running X display:
#   views_screenshot.sh DEMO_EXE OUT_FOLDER [VIEW...]
# Each capture waits for the demo's readiness line, never for a fixed time, and
# covers the client area it names. Exits non-zero when a view never became ready.
set -uo pipefail
[ $# -ge 2 ] || { echo "usage: $0 DEMO_EXE OUT_FOLDER [VIEW...]" >&2; exit 2; }
demo=$1 out=$2
shift 2
views=("$@")
[ ${#views[@]} -gt 0 ] || views=(preview document settings extensions extensions-error)
[ -n "${DISPLAY:-}" ] || { echo "screenshot: no X display" >&2; exit 2; }
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
for view in "${views[@]}"; do
  for lang in en ko ja; do
    for theme in light dark; do
      name=$view-$lang-$theme
      CORVAN_WIDGET_FORCE_WARP=1 wine "$demo" --position 220,40 --lang "$lang" --theme "$theme" --show "$view" \
        > "$work/out" 2> "$work/err" &
      pid=$!
      ready=""
      for _ in $(seq 600); do  # up to a minute
        ready=$(grep -m1 '^ready ' "$work/out" || true)
        [ -n "$ready" ] && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
      done
      if [ -n "$ready" ]; then
        read -r _ x y w h <<< "$(echo "$ready" | tr -d '\r')"
        import -window root -crop "${w}x${h}+${x}+${y}" +repage "$out/$name.png" && echo "$out/$name.png ${w}x${h}"
      else
        echo "screenshot: $name never became ready" >&2
        cat "$work/err" >&2
        failed=1
      fi
      kill "$pid" 2>/dev/null
      wait "$pid" 2>/dev/null
    done
  done
done
exit $failed
