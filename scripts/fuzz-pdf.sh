#!/usr/bin/env bash
# Fuzzes the PDF reader (qpdf below our text layer) with libFuzzer and the address and
# undefined-behaviour sanitizers (clang). Not part of CI.
#   scripts/fuzz-pdf.sh [seconds (default 600)]
# Seeds are written by fuzz_pdf_seeds from the test-side PDF writer, with the PDFs in
# src/extract/testdata beside them. It shares the clang tree of scripts/fuzz.sh;
# inputs that crash, leak or time out are kept in build/fuzz/findings/pdf/ and make
# the script exit non-zero.
set -euo pipefail
source "$(dirname "$0")/env.sh"
seconds=${1:-600}
tree=$fuzz_tree

configure_fuzz_tree
cmake --build "$tree" -j "$jobs" --target fuzz_pdf fuzz_pdf_seeds

seeds=$tree/seeds/pdf work=$tree/corpus/pdf findings=$tree/findings/pdf
mkdir -p "$seeds" "$work" "$findings"
if [ -z "$(ls -A "$seeds")" ]; then
  "$tree/bin/fuzz_pdf_seeds" "$seeds"
  cp "$top"/src/extract/testdata/*.pdf "$seeds/"
fi
rc=0
"$tree/bin/fuzz_pdf" "$work" "$seeds" -dict="$top/src/extract/fuzz/pdf.dict" -max_total_time="$seconds" \
  -timeout=20 -rss_limit_mb=2560 -max_len=262144 -artifact_prefix="$findings/" -print_final_stats=1 \
  >"$tree/fuzz_pdf.log" 2>&1 || rc=$?
echo "fuzz_pdf: exit $rc; $(grep -E '^#[0-9]+.*DONE' "$tree/fuzz_pdf.log" | tr -s '\t ' ' ');" \
     "$(ls "$findings" | wc -l) finding(s); log: $tree/fuzz_pdf.log"
[ $rc -eq 0 ] && [ -z "$(ls -A "$findings")" ]
