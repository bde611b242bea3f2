#!/usr/bin/env bash
# Fuzzes the compound file reader and the HWP, DOC, XLS and PPT readers with libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer (clang from Debian). Not part of CI.
#   scripts/fuzz-binary.sh [SECONDS_PER_TARGET] [TARGET...]
# Defaults: 600 seconds, every target, two at a time. Seeds come from the test-side
# writers and from the shared corpus (CORVAN_CORPUS, default ../shared/corpus); the
# inputs found so far are kept in build/fuzz-work, crashes in build/fuzz-work/artifacts.
set -euo pipefail
source "$(dirname "$0")/env.sh"
seconds=${1:-600}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_compound_file fuzz_hwp fuzz_doc fuzz_xls fuzz_ppt)
tree=$out/fuzz
work=$out/fuzz-work
corpus=${CORVAN_CORPUS:-$top/../shared/corpus}

flags="-g -O1 -fsanitize=address,undefined -fno-sanitize-recover=undefined -fsanitize=fuzzer-no-link"
if [ ! -f "$tree/build.ninja" ]; then
  cmake -S "$top" -B "$tree" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVAN_FUZZ=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
fi
cmake --build "$tree" -j "$jobs" --target fuzz_seeds "${targets[@]}"

if [ ! -d "$work/seeds" ]; then
  shopt -s nullglob
  "$tree/bin/fuzz_seeds" "$work/seeds" "$corpus"/hwp/*.hwp "$corpus"/doc/*.doc "$corpus"/xls/*.xls "$corpus"/ppt/*.ppt
fi

run() {  # target
  local t=$1 kind=${1#fuzz_} max_len=65536 rc=0
  [ "$kind" != compound_file ] || { kind=compound; max_len=262144; }
  mkdir -p "$work/found/$t" "$work/artifacts/$t"
  "$tree/bin/$t" "$work/found/$t" "$work/seeds/$kind" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=$max_len \
    -artifact_prefix="$work/artifacts/$t/" -print_final_stats=1 >"$work/$t.log" 2>&1 || rc=$?
  echo "$t: exit $rc, $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$work/$t.log" | grep -o '[0-9]*$') runs" \
       "in ${seconds}s, $(ls "$work/artifacts/$t" | wc -l) artifacts; log: $work/$t.log"
  return $rc
}

status=0
for ((i = 0; i < ${#targets[@]}; i += 2)); do
  pids=()
  run "${targets[i]}" & pids+=($!)
  if [ $((i + 1)) -lt ${#targets[@]} ]; then run "${targets[i + 1]}" & pids+=($!); fi
  for pid in "${pids[@]}"; do wait "$pid" || status=1; done
done
exit $status
