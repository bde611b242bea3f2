// The search window from the search timer firing to the result list painted:
// 200,000 synthetic documents of about 2 KB of mixed Korean and English text in a
// real index folder plus 1,000,000 names of other files, the window mounted in the
// toolkit's test host (recording canvas, fixed-metrics text engine), or in the
// Windows build in a real window drawn by Direct2D (run it under Wine with an X
// display and CORVAN_WIDGET_FORCE_WARP=1). Reports the
// the engine's two searches on their own and the cells of the document hits
// (medians), then the median and 99th
// percentile of RunSearch (searches, merge, rows, list refresh) and the median of
// RunSearch followed by a frame.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "index/index_store.h"
#include "index/name_index.h"
#include "made_up_text.h"
#include "search/name_search.h"
#include "search/search.h"
#include "testing/temp_folder.h"
#include "ui/search_widgets.h"
#include "ui/search_window.h"
#include "widget/testing/fake_platform_services.h"
#include "widget/testing/fake_text_engine.h"
#include "widget/testing/test_host.h"
#ifdef _WIN32
#include "widget/win32/toolkit.h"
#include "widget/win32/window.h"
#endif

namespace {

using namespace Corvan::Search;
using namespace Corvan::Search::Bench;
using namespace Corvan::Search::App;
using Clock = std::chrono::steady_clock;

constexpr int kDocuments = 200000;
constexpr int kNames = 1000000;

std::u16string Ascii(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// "/a/b" as a path of the host: "C:\a\b" on Windows.
std::u16string HostPath(std::u16string path) {
#ifdef _WIN32
  for (char16_t& c : path) c = c == u'/' ? u'\\' : c;
  return u"C:" + path;
#else
  return path;
#endif
}

std::u16string MakeText(std::mt19937& rng, const Vocabulary& v, int doc) {
  std::u16string text = MadeUpText(rng, v);
  if (doc % 1000 == 0) text += u" rarewordx";        // 0.1%
  if (doc % 100 == 2) text += u" 한강";              // 1%
  if (doc % 200 == 4) text += u" quarterly report";  // 0.5%
  if (doc % 2 == 0) text += u" common";              // half: the 1000-row cap
  return text;
}

struct Timing {
  double median = 0;
  double p99 = 0;
};

Timing Summarise(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 99 / 100)]};
}

}  // namespace

int main() {
  Corvan::Testing::TempFolder temp;
  IndexStore store;
  if (!store.Open(temp.Join(u"index"))) {
    std::fprintf(stderr, "cannot open the index folder\n");
    return 1;
  }
  std::mt19937 rng(11);
  Vocabulary vocabulary(rng);
  auto start = Clock::now();
  for (int i = 0; i < kDocuments; ++i) {
    std::u16string path = HostPath(u"/bench/" + Ascii("p" + std::to_string(i % 97)) + u"/" +
                                   Ascii("doc" + std::to_string(i)) + (i % 3 ? u".txt" : u".docx"));
    store.AddDocument({path, 2000 + uint64_t(i % 5000), 133000000000000000ull + uint64_t(i) * 10000000,
                       i % 3 ? DocKind::Text : DocKind::Docx, ExtractOutcome::Read},
                      MakeText(rng, vocabulary, i));
  }
  store.Flush();
  NameIndex names;
  names.BeginPass();
  for (int i = 0; i < kNames; ++i) {
    std::u16string path = HostPath(u"/files/" + Ascii("f" + std::to_string(i % 4999)) + u"/" +
                                   Ascii("item" + std::to_string(i)) + (i % 7 == 0 ? u" common.bin" : u".dat"));
    names.PutName(path, uint64_t(i), 133000000000000000ull + uint64_t(i));
  }
  names.EndPass();
  std::printf("index: %d documents and %d names in %.1f s\n", kDocuments, kNames,
              std::chrono::duration<double>(Clock::now() - start).count());

#ifdef _WIN32
  if (!Corvan::Widget::InitToolkit({true, true}, u"CorvanBench", u"CorvanBench")) return 1;
  Corvan::Widget::Window host;
  Corvan::Widget::WindowOptions options;
  options.clientSize = SearchWindow::kDefaultSize;
  if (!host.Create(options)) {
    std::fprintf(stderr, "cannot create the window\n");
    return 1;
  }
  auto frame = [&] { host.RenderFrame(); };
#else
  Corvan::Widget::Testing::ScopedFakeTextEngine engine;
  Corvan::Widget::Testing::ScopedFakePlatformServices platform;
  Corvan::Widget::Testing::TestHost host;
  host.SetClientSize(SearchWindow::kDefaultSize);
  auto frame = [&] { host.Frame(); };
#endif
  struct NoShell : IShellActions {
    bool FileExists(std::u16string_view) override { return true; }
    bool OpenDefault(std::u16string_view) override { return true; }
    bool OpenForEditing(std::u16string_view) override { return true; }
    bool OpenInNotepad(std::u16string_view) override { return true; }
    void ShowInFolder(std::u16string_view) override {}
    bool CopyText(std::u16string_view) override { return true; }
    void DragFile(std::u16string_view) override {}
    void WarnFileMissing() override {}
  } shell;
  Settings settings;
  SearchWindowServices services;
  services.settings = &settings;
  services.store = &store;
  services.names = &names;
  services.shell = &shell;
  services.automation = true;
  SearchWindow window(services);
  window.Mount(host);
#ifdef _WIN32
  host.Show();
#endif
  frame();

  struct Query {
    const char* label;
    std::u16string line;
  };
  const Query queries[] = {
      {"rare word (0.1%)", u"rarewordx"},
      {"common word (1000-row cap)", u"common"},
      {"two-syllable Korean word (1%)", u"한강"},
      {"phrase (0.5%)", u"\"quarterly report\""},
  };
  std::printf("%-32s %6s %10s %10s %10s %10s %10s %10s\n", "query", "rows", "docs ms", "names ms", "cells ms",
              "window ms", "p99 ms", "+frame ms");
  for (const Query& q : queries) {
    window.searchBox()->SetText(q.line);
    std::vector<double> searchMs, frameMs;
    for (int run = 0; run < 40; ++run) {
      auto t0 = Clock::now();
      window.RunSearch(false);
      auto t1 = Clock::now();
      frame();
      auto t2 = Clock::now();
      searchMs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
      frameMs.push_back(std::chrono::duration<double, std::milli>(t2 - t0).count());
    }
    // The engine's share: the same two searches the window ran, on their own.
    // And the rows' share: formatting the cells of the hits.
    std::vector<double> documentsMs, namesMs, rowsMs;
    for (int run = 0; run < 40; ++run) {
      auto t0 = Clock::now();
      SearchResult documents = Corvan::Search::Search(store, q.line, window.lastRequest());
      auto t1 = Clock::now();
      SearchNames(names, q.line, window.lastRequest());
      auto t2 = Clock::now();
      ResultRows rows;
      rows.Assign(documents.hits);
      auto t3 = Clock::now();
      documentsMs.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
      namesMs.push_back(std::chrono::duration<double, std::milli>(t2 - t1).count());
      rowsMs.push_back(std::chrono::duration<double, std::milli>(t3 - t2).count());
    }
    Timing s = Summarise(searchMs);
    Timing f = Summarise(frameMs);
    std::printf("%-32s %6zu %10.2f %10.2f %10.2f %10.2f %10.2f %10.2f\n", q.label, window.rows().size(),
                Summarise(documentsMs).median, Summarise(namesMs).median, Summarise(rowsMs).median, s.median, s.p99,
                f.median);
  }
  store.Close();
  return 0;
}
