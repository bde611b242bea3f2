#!/usr/bin/env bash
# Fuzzes the compound file reader and the HWP, DOC, XLS and PPT readers with libFuzzer
# and the address and undefined-behaviour sanitizers (clang). Not part of CI.
#   scripts/fuzz-binary.sh [seconds per target (default 600)] [target ...]
# Targets: cfb hwp doc xls ppt (default: all, two at a time). Seeds are written by
# fuzz_binary_seeds from the test-side writers and from the binary documents in
# src/extract/testdata and, when present, ../shared/corpus (or $CORVAN_CORPUS_DIR).
# It shares the clang tree of scripts/fuzz.sh; inputs that crash, leak or time out
# are kept in build/fuzz/findings/<target>/ and make the script exit 1.
set -euo pipefail
source "$(dirname "$0")/env.sh"
seconds=${1:-600}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(cfb hwp doc xls ppt)
tree=$fuzz_tree
corpus=${CORVAN_CORPUS_DIR:-$(cd "$top/.." && pwd)/shared/corpus}

configure_fuzz_tree
cmake --build "$tree" -j "$jobs" --target fuzz_binary_seeds "${targets[@]/#/fuzz_}"

if [ ! -d "$tree/seeds/cfb" ]; then
  shopt -s nullglob
  "$tree/bin/fuzz_binary_seeds" "$tree/seeds" "$top"/src/extract/testdata/*.{doc,xls,ppt} \
    "$corpus"/hwp/*.hwp "$corpus"/doc/*.doc "$corpus"/xls/*.xls "$corpus"/ppt/*.ppt
fi

run() {  # target
  local t=$1 rc=0 maxlen=65536
  [ "$t" != cfb ] || maxlen=262144  # whole files need room; single streams mutate faster when small
  mkdir -p "$tree/corpus/$t" "$tree/findings/$t"
  "$tree/bin/fuzz_$t" "$tree/corpus/$t" "$tree/seeds/$t" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2560 -max_len=$maxlen -artifact_prefix="$tree/findings/$t/" -print_final_stats=1 \
    >"$tree/fuzz_$t.log" 2>&1 || rc=$?
  echo "fuzz_$t: exit $rc; $(grep -E '^#[0-9]+.*DONE' "$tree/fuzz_$t.log" | tr -s '\t ' ' ');" \
       "$(ls "$tree/findings/$t" | wc -l) finding(s); log: $tree/fuzz_$t.log"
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
