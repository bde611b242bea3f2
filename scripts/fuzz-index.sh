#!/usr/bin/env bash
# Builds the index fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehavior-
# Sanitizer) in build/fuzz and runs each for a bounded time. Not part of CI.
#   scripts/fuzz-index.sh [seconds per target]      (default 120)
# Corpora persist in build/fuzz/corpus/<target>; crashing inputs land in
# build/fuzz/findings/<target>/. Exits non-zero if any target found a failure.
set -uo pipefail
source "$(dirname "$0")/env.sh"
seconds=${1:-120}
tree=$fuzz_tree

configure_fuzz_tree || exit 2
targets=(segment_fuzz log_replay_fuzz store_open_fuzz)
cmake --build "$tree" -j "$jobs" --target "${targets[@]}" index_fuzz_seeds || exit 2

mkdir -p "$tree/corpus/segment_fuzz" "$tree/corpus/log_replay_fuzz" "$tree/corpus/store_open_fuzz"
"$tree/bin/index_fuzz_seeds" "$tree/corpus/segment_fuzz" "$tree/corpus/log_replay_fuzz" "$tree/corpus/store_open_fuzz"

failed=0
for target in "${targets[@]}"; do
  findings="$tree/findings/$target" log="$tree/$target.log"
  mkdir -p "$findings"
  echo "[fuzz] $target for ${seconds}s"
  if ! "$tree/bin/$target" "$tree/corpus/$target" -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=2048 \
      -timeout=10 -artifact_prefix="$findings/" -print_final_stats=1 >"$log" 2>&1; then
    echo "[fuzz] $target FAILED: see $log and $findings/"
    failed=1
  fi
  grep -E "^stat::(number_of_executed_units|peak_rss_mb)|^Done|ERROR" "$log" | sed "s/^/[fuzz]   /"
done
exit $failed
