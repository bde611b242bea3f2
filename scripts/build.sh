#!/usr/bin/env bash
# Builds one or both trees: scripts/build.sh [linux|windows|all] [TARGET...]   (default: all)
#   linux   -> build/linux/bin/     native engine, tools, tests and benchmarks
#   windows -> build/windows/bin/   Windows executables (.exe), cross-compiled
# Run scripts/setup.sh once before (the test command does it for you).
set -euo pipefail
source "$(dirname "$0")/env.sh"
which=${1:-all}
shift || true
targets=()
for t in "$@"; do targets+=(--target "$t"); done
case "$which" in linux|windows|all) ;; *) echo "usage: $0 [linux|windows|all]" >&2; exit 2 ;; esac

configure() {  # tree, extra cmake arguments...
  local tree=$1; shift
  if [ ! -f "$out/$tree/build.ninja" ]; then
    cmake -S "$top" -B "$out/$tree" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  fi
}

if [ "$which" != windows ]; then
  configure linux
  cmake --build "$out/linux" -j "$jobs" "${targets[@]}"
fi
if [ "$which" != linux ]; then
  configure windows -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" -DCORVAN_DEPS_SRC="$out/deps/src"
  cmake --build "$out/windows" -j "$jobs" "${targets[@]}"
fi
