// The name index at the scale of a large disk: 2,000,000 file names in a generated
// folder tree. Reports build time and memory per name once, then the latency of
// SearchNames for a common word, a rare word and a word found in folder names.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>

#include "search/name_search.h"

namespace {

using namespace Corvan::Search;

size_t ResidentBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return size_t(std::stoull(line.substr(6))) * 1024;
  }
  return 0;
}

std::u16string Ascii(const std::string& s) { return std::u16string(s.begin(), s.end()); }

constexpr size_t kNames = 2000000;

// Names like a user's disk: projects with nested folders, a few common words, dates,
// numbered photos and build outputs, some Korean.
NameIndex& Index() {
  static NameIndex* index = [] {
    auto* idx = new NameIndex(Corvan::Platform::PathStyle::Windows);
    std::mt19937 rng(5);
    const char* words[] = {"report", "invoice", "photo", "backup", "draft",  "final", "notes", "data",  "build",
                           "test",   "src",     "image", "music",  "budget", "plan",  "log",   "cache", "module"};
    const char16_t* korean[] = {u"보고서", u"회의록", u"사진", u"계약서", u"자료"};
    const char* exts[] = {".jpg", ".png", ".txt", ".log", ".dll", ".obj", ".mp3", ".zip", ".js", ".json"};
    size_t t0 = ResidentBytes();
    auto start = std::chrono::steady_clock::now();
    for (size_t i = 0; i < kNames; ++i) {
      size_t project = i / 20000, sub = (i / 400) % 50, leaf = (i / 40) % 10;
      std::u16string path = u"C:\\Users\\kim\\" +
                            Ascii(std::string(words[project % 18]) + "-" + std::to_string(project)) + u"\\" +
                            Ascii("dir" + std::to_string(sub)) + u"\\" +
                            (leaf % 3 == 0 ? std::u16string(korean[leaf % 5]) : Ascii("part" + std::to_string(leaf)));
      std::string name = std::string(words[rng() % 18]) + "_" + std::to_string(rng() % 100000) + exts[rng() % 10];
      std::u16string wname = (i % 97 == 0 ? std::u16string(korean[i % 5]) : u"") + Ascii(name);
      if (i == 1234567) wname = u"zyzzyva-unique.txt";
      idx->PutName(path + u"\\" + wname, rng() % 1000000, 130000000000000000ull + i);
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    size_t bytes = ResidentBytes() - t0;
    auto stats = idx->GetStats();
    std::fprintf(stderr,
                 "name index: %zu names, %zu folders, built in %.2f s (%.0f names/s), %.1f bytes/name (resident)\n",
                 size_t(idx->NameCount()), stats.folders, seconds, kNames / seconds, double(bytes) / kNames);
    return idx;
  }();
  return *index;
}

void BM_SearchNames(benchmark::State& state, const char16_t* query) {
  NameIndex& index = Index();
  SearchRequest request;
  uint64_t candidates = 0;
  for (auto _ : state) {
    SearchResult r = SearchNames(index, query, request);
    candidates = r.candidates;
    benchmark::DoNotOptimize(r.hits.data());
  }
  state.counters["candidates"] = double(candidates);
}
BENCHMARK_CAPTURE(BM_SearchNames, common_word, u"report")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchNames, rare_word, u"zyzzyva")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchNames, folder_word, u"budget")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchNames, korean_word, u"회의록")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchNames, two_words, u"photo jpg")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
