// The virtual list at scale: painting a frame of a list of 10 rows and of
// 10,000,000 rows (the same ten rows are visible in both), selecting everything
// and extending to the end of 10 M rows, and a type-ahead search that visits all
// of 1 M rows. Runs on the toolkit's test host, recording canvas and fake text
// engine, so it measures the list's own work, not a graphics backend.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "widget/list/list_view.h"
#include "widget/testing/fake_text_engine.h"
#include "widget/testing/test_host.h"

namespace {

using namespace Corvan::Widget;
using namespace Corvan::Widget::List;
using Testing::RecordingCanvas;
using Testing::ScopedFakeTextEngine;
using Testing::TestHost;

// Generated rows: "document-<row>.txt" and a size text, formatted into one buffer
// per call as an application's source would hand out a stored name.
class GeneratedSource : public IListDataSource {
 public:
  explicit GeneratedSource(int64_t rows) : rows_(rows) {}
  int64_t RowCount() override { return rows_; }
  std::u16string_view CellText(int64_t row, int32_t column) override {
    if (row < 0 || row >= rows_) return {};
    char16_t* end = buffer_ + sizeof buffer_ / sizeof buffer_[0];
    char16_t* p = end;
    auto put = [&p](std::u16string_view s) {
      for (size_t i = s.size(); i-- > 0;) *--p = s[i];
    };
    auto number = [&p](int64_t n) {
      do {
        *--p = char16_t(u'0' + n % 10);
        n /= 10;
      } while (n > 0);
    };
    if (column == 0) {
      put(u".txt");
      number(row);
      put(u"document-");
    } else {
      put(u" KB");
      number(row % 977);
    }
    return {p, size_t(end - p)};
  }

 private:
  int64_t rows_;
  char16_t buffer_[48];
};

// A list showing exactly ten rows below its header.
struct Fixture {
  explicit Fixture(int64_t rows) : source(rows) {
    list = host.SetRoot(std::make_unique<ListView>());
    list->SetSmoothScrolling(false);
    list->AddColumn({0, u"Name", 400});
    list->AddColumn({1, u"Size", 120});
    host.SetClientSize({600, 32 + 10 * 32});
    list->SetDataSource(&source);
    host.Layout();
  }
  ScopedFakeTextEngine engine;
  TestHost host;
  GeneratedSource source;
  ListView* list;
};

void BM_PaintFrame(benchmark::State& state) {
  Fixture f(state.range(0));
  // Half way down, aligned to a row, with a selection and a hovered row.
  f.list->SetVerticalOffset(double(state.range(0) / 2) * 32, false);
  int64_t first = f.list->rows().FirstVisibleRow();
  f.list->SelectOnly(first + 2);
  f.host.Move({20, 32 + 4 * 32 + 16});
  for (auto _ : state) {
    RecordingCanvas canvas = f.host.Frame();
    benchmark::DoNotOptimize(canvas.calls().size());
  }
  state.counters["rows"] = double(state.range(0));
}
BENCHMARK(BM_PaintFrame)->Arg(10)->Arg(10'000'000)->Unit(benchmark::kMicrosecond);

// Scrolling one row per frame: each frame lays out one new row's cells.
void BM_PaintScrollingFrame(benchmark::State& state) {
  Fixture f(state.range(0));
  int64_t row = 0;
  for (auto _ : state) {
    f.list->SetVerticalOffset(double(row++ % (state.range(0) - 10 + 1)) * 32, false);
    RecordingCanvas canvas = f.host.Frame();
    benchmark::DoNotOptimize(canvas.calls().size());
  }
}
BENCHMARK(BM_PaintScrollingFrame)->Arg(10'000'000)->Unit(benchmark::kMicrosecond);

void BM_SelectAll(benchmark::State& state) {
  Fixture f(10'000'000);
  for (auto _ : state) {
    f.list->selection().ClearSelection();
    f.host.PressKey('A', Modifier::Ctrl);
  }
  state.counters["ranges"] = double(f.list->SelectedRanges().size());
}
BENCHMARK(BM_SelectAll)->Unit(benchmark::kMicrosecond);

void BM_ShiftEnd(benchmark::State& state) {
  Fixture f(10'000'000);
  for (auto _ : state) {
    f.list->SetVerticalOffset(0, false);
    f.host.Click({20, 32 + 5 * 32 + 16});
    f.host.PressKey(Key::End, Modifier::Shift);
  }
  state.counters["ranges"] = double(f.list->SelectedRanges().size());
  state.counters["selected"] = double(f.list->selection().SelectedCount());
}
BENCHMARK(BM_ShiftEnd)->Unit(benchmark::kMicrosecond);

// A letter no row begins with: every row is read and compared once.
void BM_TypeAheadMiss(benchmark::State& state) {
  Fixture f(state.range(0));
  for (auto _ : state) {
    f.host.Type(U'z');
    f.host.AdvanceTime(2);  // each search starts afresh
  }
}
BENCHMARK(BM_TypeAheadMiss)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

// The match is the last row: the search walks almost all of them, then selects.
void BM_TypeAheadLastRow(benchmark::State& state) {
  Fixture f(state.range(0));
  std::string last = "document-" + std::to_string(state.range(0) - 1);
  for (auto _ : state) {
    f.list->SelectOnly(0);
    for (char c : last) f.host.Type(char32_t(c));
    f.host.AdvanceTime(2);
  }
  if (f.list->FocusedRow() != state.range(0) - 1) state.SkipWithError("type-ahead did not reach the last row");
}
BENCHMARK(BM_TypeAheadLastRow)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
