#!/usr/bin/env bash
# Fails when a C++ file under src/ or bench/ differs from what clang-format makes of
# it (.clang-format); `scripts/check-format.sh --fix` rewrites them in place instead.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files 'src/*.cpp' 'src/*.h' 'bench/*.cpp' 'bench/*.h')
if [ "${1:-}" = --fix ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
if ! clang-format --dry-run -Werror "${files[@]}" 2>/tmp/corvan-format.$$; then
  grep -m 20 'error:' /tmp/corvan-format.$$ >&2
  rm -f /tmp/corvan-format.$$
  echo "check-format: files differ from .clang-format; run scripts/check-format.sh --fix" >&2
  exit 1
fi
rm -f /tmp/corvan-format.$$
