// The text-editing model on a large text: typing character by character into a
// 1 MB text at its end and in its middle, at sizes from 10,000 to 100,000
// characters (linear growth shows as a constant time per character), the undo of
// a long typing run, and the undo steps a run with pauses leaves.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "widget/models/simple_text_boundary.h"
#include "widget/models/text_edit_model.h"

namespace {

using namespace Corvan::Widget::Models;

// 1 MiB of UTF-16: English and Korean sentences.
const std::u16string& Megabyte() {
  static const std::u16string text = [] {
    std::u16string s;
    const std::u16string sentence =
        u"The index keeps every word. \uC0C9\uC778\uC740 \uBAA8\uB4E0 \uB2E8\uC5B4\uB97C \uB2F4\uB294\uB2E4. ";
    while (s.size() * 2 < (1u << 20)) s += sentence;
    return s;
  }();
  return text;
}

void Type(benchmark::State& state, bool middle, bool icu) {
  int64_t count = state.range(0);
  for (auto _ : state) {
    state.PauseTiming();
    TextEditModel model(icu ? nullptr : std::make_unique<SimpleTextBoundary>());
    model.SetContent(Megabyte());
    if (middle) model.SetCaret(Megabyte().size() / 2, false);
    double now = 0;
    state.ResumeTiming();
    for (int64_t i = 0; i < count; ++i) {
      model.TypeChar(char16_t(u'a' + i % 26), now);
      now += 50;  // steady typing: one merge window
    }
    benchmark::DoNotOptimize(model.Text().size());
    if (model.UndoStack().size() != 1) state.SkipWithError("a steady run should be one undo step");
  }
  state.SetComplexityN(count);
  state.counters["per_char"] =
      benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_TypeAtEnd(benchmark::State& state) { Type(state, false, true); }
void BM_TypeInMiddle(benchmark::State& state) { Type(state, true, true); }
void BM_TypeAtEndSimpleBoundary(benchmark::State& state) { Type(state, false, false); }
BENCHMARK(BM_TypeAtEnd)
    ->Arg(10'000)
    ->Arg(30'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_TypeInMiddle)
    ->Arg(10'000)
    ->Arg(30'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_TypeAtEndSimpleBoundary)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// One step undoes a whole 100,000-character run.
void BM_UndoLongRun(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    TextEditModel model;
    model.SetContent(Megabyte());
    double now = 0;
    for (int i = 0; i < 100'000; ++i) model.TypeChar(u'x', now += 50);
    state.ResumeTiming();
    model.Undo();
    benchmark::DoNotOptimize(model.Text().size());
    if (model.Text().size() != Megabyte().size() || model.CanUndo()) state.SkipWithError("undo left typing behind");
  }
}
BENCHMARK(BM_UndoLongRun)->Unit(benchmark::kMicrosecond);

// A pause longer than the merge window after every 1,000 characters: 100 steps.
void BM_UndoStepsPerMergeWindow(benchmark::State& state) {
  size_t steps = 0;
  for (auto _ : state) {
    TextEditModel model;
    double now = 0;
    for (int i = 0; i < 100'000; ++i) {
      if (i % 1000 == 0) now += 1500;
      model.TypeChar(u'x', now += 50);
    }
    steps = model.UndoStack().size();
  }
  state.counters["undo_steps"] = double(steps);
}
BENCHMARK(BM_UndoStepsPerMergeWindow)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
