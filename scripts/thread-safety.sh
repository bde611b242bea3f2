#!/usr/bin/env bash
# Builds the libraries whose locks carry thread-safety annotations (the index store,
# the indexer, and the platform's lock wrappers they use) with clang's thread-safety
# analysis, warnings as errors, in a tree of its own (build/thread-safety). Fails
# when a guarded member is touched without its lock, a function runs without a lock
# it requires, or locks are taken out of their declared order. Only these libraries'
# objects are compiled; nothing is linked.
set -euo pipefail
source "$(dirname "$0")/env.sh"
tree=$out/thread-safety
flags="-Wthread-safety -Wthread-safety-beta -Werror=thread-safety -Werror=thread-safety-beta"
if [ ! -f "$tree/build.ninja" ]; then
  cmake -S "$top" -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS="$flags" >/dev/null
fi
# The object files of the annotated libraries, not the libraries they link.
mapfile -t objects < <(ninja -C "$tree" -t targets all |
  sed -n 's#^\(src/\(index/CMakeFiles/corvan_index\|indexer/CMakeFiles/corvan_indexer\|platform/CMakeFiles/corvan_platform\)\.dir/[^:]*\.o\):.*#\1#p')
if [ ${#objects[@]} -eq 0 ]; then echo "thread-safety: no objects found in $tree" >&2; exit 2; fi
if ! ninja -C "$tree" -j "$jobs" "${objects[@]}"; then
  echo "thread-safety: clang's thread-safety analysis failed (see above)" >&2
  exit 1
fi
echo "thread-safety: ${#objects[@]} files checked, no violations"
