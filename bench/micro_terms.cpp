// Micro benchmarks of the text core: term collection, folding and loose find, each
// on the vector path and on its scalar twin.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "base/cpu.h"
#include "text/terms.h"

namespace {

using namespace Corvan;

// Mixed Korean and English prose with numbers and identifiers, about `units` long.
std::u16string MixedText(size_t units) {
  static const char16_t* pieces[] = {u"대한민국 헌법 제1조 ",
                                     u"모든 국민은 법 앞에 평등하다. ",
                                     u"The quarterly report shows ",
                                     u"revenue of 1,234,567 won ",
                                     u"서울특별시 종로구 세종대로 ",
                                     u"getFileName() returns ",
                                     u"계약서 검토 결과를 보고합니다. ",
                                     u"meeting notes 2024-01-15\n",
                                     u"회의록 작성자: 김철수\n",
                                     u"Performance improved by 12.5 percent. ",
                                     u"첨부 파일을 확인해 주시기 바랍니다. "};
  std::mt19937 rng(1);
  std::u16string text;
  while (text.size() < units) text += pieces[rng() % std::size(pieces)];
  // resize trims the overshoot, so the text can end mid-piece.
  text.resize(units);
  return text;
}

void SetPath(benchmark::State& state) {
  // Arg 0 selects the scalar path; Arg 1 leaves the vector path on.
  bool scalar = state.range(0) == 0;
  ForceScalar(scalar);
  // With Arg 1 on a machine without AVX2 the label reads "scalar (no avx2)".
  state.SetLabel(scalar ? "scalar" : (HasAvx2() ? "avx2" : "scalar (no avx2)"));
}

void BM_CollectTerms(benchmark::State& state) {
  SetPath(state);
  const std::u16string text = MixedText(1 << 20);
  Search::TermSet set;
  for (auto _ : state) {
    set.Clear();
    Search::CollectTerms(text, set);
    benchmark::DoNotOptimize(set.size());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size() * sizeof(char16_t)));
  // Resetting to the vector path keeps this benchmark's choice from leaking into the next one.
  ForceScalar(false);
}
BENCHMARK(BM_CollectTerms)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_FoldText(benchmark::State& state) {
  SetPath(state);
  const std::u16string text = MixedText(1 << 20);
  std::u16string work;
  for (auto _ : state) {
    // FoldText works in place, so the copy is restored in every iteration, and its cost is part of
    // the timing.
    work = text;
    Search::FoldText(work);
    benchmark::DoNotOptimize(work.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size() * sizeof(char16_t)));
  ForceScalar(false);
}
BENCHMARK(BM_FoldText)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_FindLoose(benchmark::State& state) {
  SetPath(state);
  std::u16string text = MixedText(1 << 20);
  // The text is folded once outside the loop; FindLoose then searches the folded text.
  Search::FoldText(text);
  const std::u16string_view patterns[] = {u"quarterly report", u"서울특별시청", u"1,234,568"};
  const std::u16string_view pattern = patterns[state.range(1)];
  for (auto _ : state) {
    size_t found = 0;
    for (size_t from = 0;;) {
      auto m = Search::FindLoose(text, pattern, from);
      if (!m) break;
      ++found;
      // Restarting one unit past the match start counts overlapping matches too.
      from = m->position + 1;
    }
    benchmark::DoNotOptimize(found);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size() * sizeof(char16_t)));
  ForceScalar(false);
}
// ArgsProduct gives six runs: each path (1, 0) against each of the three patterns.
BENCHMARK(BM_FindLoose)->ArgsProduct({{1, 0}, {0, 1, 2}})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
