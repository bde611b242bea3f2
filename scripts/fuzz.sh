#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, with the address and undefined-behaviour
# sanitizers, and runs each for a bounded time. Not part of CI.
#   scripts/fuzz.sh [seconds per target (default 60)] [target ...]
# Targets: zip xml text extract docx pptx xlsx hwpx (default: all). Seeds come from
# the documents in src/extract/testdata and, when present, ../shared/corpus (or
# $CORVAN_CORPUS_DIR); the dispatcher target gets every kind, binary forms too.
# Inputs that crash, leak or time out are kept in build/fuzz/findings/<target>/ and
# make the script exit 1.
set -euo pipefail
source "$(dirname "$0")/env.sh"
seconds=${1:-60}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(zip xml text extract docx pptx xlsx hwpx)
tree=$fuzz_tree
corpus=${CORVAN_CORPUS_DIR:-$(cd "$top/.." && pwd)/shared/corpus}

configure_fuzz_tree
cmake --build "$tree" -j "$jobs" --target "${targets[@]/#/fuzz_}"

documents() {  # the real documents of one extension
  ls "$top"/src/extract/testdata/*."$1" 2>/dev/null || true
  [ -d "$corpus/$1" ] && find "$corpus/$1" -name "*.$1" -type f || true
}
# A reader seed: the named parts of a document, separated by FF FE (see fuzz_parts.h).
parts_seed() {  # document, part names...
  local doc=$1 first=1
  shift
  for part in "$@"; do
    [ $first -eq 1 ] || printf '\xff\xfe'
    first=0
    unzip -p "$doc" "$part" 2>/dev/null || true
  done
}
make_seeds() {  # target, seed folder
  local n=0
  case $1 in
    zip) for f in $(documents docx) $(documents xlsx) $(documents pptx) $(documents hwpx); do cp "$f" "$2/$((n++))"; done ;;
    extract)
      for pair in hwp:1 hwpx:2 doc:3 docx:4 xls:5 xlsx:6 ppt:7 pptx:8 txt:9 pdf:10; do
        for f in $(documents "${pair%%:*}"); do
          case $f in *.ref.txt|*.ref-lo.txt|*.prvtext.txt) continue ;; esac
          { printf "$(printf '\\x%02x' "${pair##*:}")"; cat "$f"; } > "$2/$((n++))"
        done
      done ;;
    xml)
      for f in $(documents docx) $(documents xlsx) $(documents pptx) $(documents hwpx); do
        for part in $(unzip -Z1 "$f" 2>/dev/null | grep '\.xml$' | head -20); do
          n=$((n + 1))
          unzip -p "$f" "$part" 2>/dev/null | head -c 262144 > "$2/$n" || true
        done
      done ;;
    text) for f in $(documents txt); do case $f in *.ref*.txt) ;; *) cp "$f" "$2/$((n++))" ;; esac; done ;;
    docx) for f in $(documents docx); do parts_seed "$f" word/document.xml word/header1.xml word/footer1.xml word/footnotes.xml word/comments.xml > "$2/$((n++))"; done ;;
    pptx) for f in $(documents pptx); do parts_seed "$f" ppt/slides/slide1.xml ppt/slides/slide2.xml ppt/notesSlides/notesSlide1.xml > "$2/$((n++))"; done ;;
    xlsx) for f in $(documents xlsx); do parts_seed "$f" xl/styles.xml xl/sharedStrings.xml xl/workbook.xml xl/worksheets/sheet1.xml xl/worksheets/sheet2.xml xl/_rels/workbook.xml.rels > "$2/$((n++))"; done ;;
    hwpx) for f in $(documents hwpx); do parts_seed "$f" Contents/section0.xml META-INF/manifest.xml Contents/section1.xml > "$2/$((n++))"; done ;;
  esac
}

failed=()
for t in "${targets[@]}"; do
  seeds=$tree/seeds/$t work=$tree/corpus/$t findings=$tree/findings/$t log=$tree/fuzz_$t.log
  mkdir -p "$seeds" "$work" "$findings"
  [ -n "$(ls -A "$seeds")" ] || make_seeds "$t" "$seeds"
  dict=()
  case $t in xml|docx|pptx|xlsx|hwpx) dict=(-dict="$top/src/extract/fuzz/xml.dict") ;; esac
  # Single parts mutate faster when kept small; whole documents need room.
  maxlen=2097152
  case $t in xml|text) maxlen=262144 ;; esac
  echo "== fuzz_$t for ${seconds}s ($(ls "$seeds" | wc -l) seeds)"
  rc=0
  "$tree/bin/fuzz_$t" "$work" "$seeds" "${dict[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2560 \
    -max_len=$maxlen -artifact_prefix="$findings/" -print_final_stats=1 >"$log" 2>&1 || rc=$?
  grep -E "(DONE|stat::number_of_executed_units|stat::peak_rss|==[0-9]+==ERROR|SUMMARY|Test unit written)" "$log" || true
  if [ $rc -ne 0 ]; then
    echo "fuzz_$t FAILED (exit $rc): see $log and $findings/"
    failed+=("$t")
  fi
done
echo "findings: $(find "$tree/findings" -type f | wc -l) file(s) in $tree/findings"
if [ ${#failed[@]} -gt 0 ]; then
  echo "failed: ${failed[*]}"
  exit 1
fi
