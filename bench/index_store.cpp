// Whole-store benchmarks on the real file system, each run once:
//   BM_AddDocuments         100,000 synthetic documents of 2 KB (1,024 UTF-16 units) of
//                           mixed Korean and English text, stored with the store's own
//                           flushes and merges, then a last flush;
//   BM_MergeEightSegments   a flush that merges 8 segments holding 100,000 documents.
// Memory is the resident anonymous memory (heap) sampled every millisecond; run one
// benchmark per process (--benchmark_filter) so each starts from a quiet heap.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "base/utf.h"
#include "index/document_table.h"
#include "index/index_store.h"
#include "index/manifest.h"
#include "index/pending_postings.h"
#include "index/segment_writer.h"
#include "peak_sampler.h"
#include "text/terms.h"

namespace {

using namespace Corvan;
using Bench::PeakSampler;
using Search::DocKind;
using Search::ExtractOutcome;
using Clock = std::chrono::steady_clock;

constexpr uint32_t kDocuments = 100000;
// 1,024 UTF-16 units is 2 KB of text per document.
constexpr size_t kTextUnits = 1024;

// A fresh folder under the system's temporary folder, removed with its files.
class BenchFolder {
 public:
  BenchFolder() {
    const char* tmp = std::getenv("TMPDIR");
    // TMPDIR is used when it is set and non-empty, else /tmp. The steady-clock count in the name
    // keeps the folders of separate runs apart.
    const std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/corvan-bench-" +
                             std::to_string(Clock::now().time_since_epoch().count());
    path_.assign(path.begin(), path.end());
    env_.CreateFolder(path_);
  }
  // The whole tree, index files included, is removed when the object goes out of scope, at the end
  // of each iteration.
  ~BenchFolder() { Platform::RemoveTree(env_, path_); }
  std::u16string Join(std::u16string_view name) const {
    return Platform::JoinPath(path_, name, Platform::kHostPathStyle);
  }

 private:
  Platform::Env& env_ = *Platform::Env::Default();
  std::u16string path_;
};

// CPU time of the calling thread: what the store's work costs on a machine that other
// programs keep busy.
double ThreadCpuSeconds() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Synthetic documents: Korean words of 2 to 4 syllables from 2,000 syllables and
// English words of 2 to 10 letters, each from a vocabulary of 20,000 words drawn
// with a skew towards the frequent ones, with numbers, punctuation and line ends.
class DocumentGenerator {
 public:
  explicit DocumentGenerator(uint32_t seed) : rng_(seed) {
    // The vocabulary uses its own fixed seed, 12345, so every generator has the same 20,000 Korean
    // and 20,000 English words; the constructor's seed only changes which words are picked.
    std::mt19937 vocab(12345);
    std::vector<char16_t> syllables(2000);
    // Syllables come from the precomposed Hangul block of 11,172 code points starting at U+AC00.
    for (auto& s : syllables) s = char16_t(0xAC00 + vocab() % 11172);
    for (int i = 0; i < 20000; ++i) {
      std::u16string k, e;
      // Korean words have 2 + % 3 = 2 to 4 syllables; English words have 2 + % 9 = 2 to 10
      // letters.
      for (uint32_t n = 2 + vocab() % 3; n > 0; --n) k.push_back(syllables[vocab() % syllables.size()]);
      for (uint32_t n = 2 + vocab() % 9; n > 0; --n) e.push_back(char16_t(u'a' + vocab() % 26));
      korean_.push_back(std::move(k));
      english_.push_back(std::move(e));
    }
  }

  void Next(std::u16string& text) {
    text.clear();
    int words = 0;
    while (text.size() < kTextUnits) {
      // About 55% Korean words, 40% English words and 5% numbers from 0 to 99,999. Every twelfth
      // word is followed by a full stop and a line end, the rest by a space.
      const uint32_t kind = rng_() % 100;
      if (kind < 55) {
        text += korean_[Pick()];
      } else if (kind < 95) {
        text += english_[Pick()];
      } else {
        for (char c : std::to_string(rng_() % 100000)) text.push_back(char16_t(c));
      }
      text += ++words % 12 == 0 ? u".\n" : u" ";
    }
    // The loop overshoots by up to one word, so the text is cut back to exactly 1,024 units,
    // possibly in the middle of a word.
    text.resize(kTextUnits);
  }

  std::u16string Path(uint32_t n) {
    // The path depends only on n, not on the generator's state: n = 1234 gives
    // /data/docs/folder234/report-1234.hwp, and 500 folders are used in turn.
    // BM_MergeEightSegments relies on this to rebuild the paths it removes.
    std::string s = "/data/docs/folder" + std::to_string(n % 500) + "/report-" + std::to_string(n) + ".hwp";
    return std::u16string(s.begin(), s.end());
  }

 private:
  size_t Pick() {
    // u runs from 0 to 1, and raising it to 2.5 skews picks towards low indices, the frequent
    // words. For example, u = 0.5 gives 0.177 × 19,999 = index 3,535, so half of all picks fall
    // below it; u = 1 gives 19,999, still in range.
    const double u = double(rng_()) / double(rng_.max());
    return size_t(std::pow(u, 2.5) * 19999.0);
  }

  std::mt19937 rng_;
  std::vector<std::u16string> korean_, english_;
};

Search::DocRecord Record(std::u16string path, uint32_t n) {
  // Records differ only in the path and in the value offset by n; every other field is the same
  // for all documents.
  return {std::move(path), 2048, 133000000000000000ull + n, DocKind::Hwp, ExtractOutcome::Read};
}

// Sums the sizes the listing reports for the folder's entries. textBytes is written only when a
// text.dat entry exists, so callers set it to 0 first.
uint64_t FolderBytes(const std::u16string& folder, uint64_t* textBytes = nullptr) {
  uint64_t total = 0;
  Platform::Env::Default()->ListFolder(folder, [&](const Platform::DirEntry& e) {
    total += e.info.size;
    if (textBytes && e.name == u"text.dat") *textBytes = e.info.size;
    return true;
  });
  return total;
}

void BM_AddDocuments(benchmark::State& state) {
  for (auto _ : state) {
    BenchFolder temp;
    const std::u16string folder = temp.Join(u"index");
    Search::IndexStore store;
    if (!store.Open(folder)) {
      state.SkipWithError("cannot open the index folder");
      return;
    }
    DocumentGenerator generator(1);
    // Documents are generated in small batches and each batch is timed as a whole, so
    // that neither generating nor reading the clocks counts as the store's work.
    constexpr uint32_t kBatch = 64;
    std::vector<std::u16string> texts(kBatch);
    std::vector<Search::DocRecord> records(kBatch);
    // Created after the generator and the batch vectors, so growth is measured from a point where
    // the vocabulary already exists.
    PeakSampler peak;
    Clock::duration busy{};
    double cpu = 0;
    for (uint32_t n = 0; n < kDocuments; n += kBatch) {
      // 100,000 documents are 1,562 full batches of 64 plus a last batch of 32, which count trims
      // to.
      const uint32_t count = std::min(kBatch, kDocuments - n);
      for (uint32_t i = 0; i < count; ++i) {
        generator.Next(texts[i]);
        records[i] = Record(generator.Path(n + i), n + i);
      }
      const auto t0 = Clock::now();
      const double c0 = ThreadCpuSeconds();
      for (uint32_t i = 0; i < count; ++i) store.AddDocument(records[i], texts[i]);
      // CPU time counts only the calling thread, while busy is the wall-clock time of the same
      // spans.
      cpu += ThreadCpuSeconds() - c0;
      busy += Clock::now() - t0;
    }
    const auto t0 = Clock::now();
    const double c0 = ThreadCpuSeconds();
    // The last flush writes whatever the store still holds, and it is counted as store work on
    // both clocks.
    store.Flush();
    cpu += ThreadCpuSeconds() - c0;
    busy += Clock::now() - t0;
    peak.Stop();
    const double seconds = std::chrono::duration<double>(busy).count();
    state.counters["docs_per_cpu_s"] = kDocuments / cpu;
    // With UseManualTime the reported time is this sum of timed spans; generation and the
    // measurements taken below are left out.
    state.SetIterationTime(seconds);
    uint64_t textBytes = 0;
    const uint64_t bytes = FolderBytes(folder, &textBytes);
    state.counters["docs_per_s"] = kDocuments / seconds;
    state.counters["index_bytes_per_doc"] = double(bytes) / kDocuments;
    state.counters["text_bytes_per_doc"] = double(textBytes) / kDocuments;
    state.counters["segments"] = double(Search::IndexStore::View(store).Segments().size());
    state.counters["peak_heap_MiB"] = peak.PeakMiB();
    state.counters["heap_growth_MiB"] = peak.GrowthMiB();
  }
}
BENCHMARK(BM_AddDocuments)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// Writes an index folder by hand: 8 segments of 12,500 documents each, collected the
// way the store collects terms, and the table of their entries and paths.
bool WriteEightSegments(const std::u16string& folder) {
  Platform::Env& env = *Platform::Env::Default();
  env.CreateFolder(folder);
  DocumentGenerator generator(2);
  Search::TermSet terms;
  std::u16string text;
  std::string utf8;
  std::string entries;
  std::u16string paths;
  for (uint32_t segment = 0; segment < 8; ++segment) {
    Search::PendingPostings pending;
    for (uint32_t i = 0; i < kDocuments / 8; ++i) {
      // Segment k holds the contiguous ids 12,500 × k to 12,500 × k + 12,499, so the eight
      // segments together cover ids 0 to 99,999.
      const uint32_t id = segment * (kDocuments / 8) + i;
      generator.Next(text);
      const std::u16string path = generator.Path(id);
      terms.Clear();
      Search::CollectTerms(text, terms);
      // The file name is broken into terms too, in Posix style because the generated paths use
      // forward slashes.
      Search::CollectTerms(Platform::FileNameOf(path, Platform::PathStyle::Posix), terms);
      terms.ForEach([&](std::u16string_view term) {
        utf8.clear();
        AppendUtf8(term, utf8);
        pending.Add(utf8, id);
      });
      Search::DocEntry entry;
      entry.size = 2048;
      // pathOffset and pathLength are in UTF-16 units into the concatenated paths. The offset is
      // taken before this path is appended.
      entry.pathOffset = uint32_t(paths.size());
      entry.pathLength = uint16_t(path.size());
      uint8_t record[Search::kEntryRecordBytes];
      Search::EncodeEntry(entry, record);
      entries.append(reinterpret_cast<const char*>(record), sizeof record);
      paths += path;
    }
    // Segments are named seg-1.dat to seg-8.dat, matching the numbers 1 to 8 listed in the
    // manifest.
    const std::string name = "seg-" + std::to_string(segment + 1) + ".dat";
    Search::SegmentWriter writer(env, Platform::JoinPath(folder, std::u16string(name.begin(), name.end()),
                                                         Platform::kHostPathStyle));
    if (!writer.Create()) return false;
    // Terms reach the writer in term order. A false result from writer.Add comes back through
    // ForEachInTermOrder and makes the function return false.
    const bool written = pending.ForEachInTermOrder(
        [&](std::string_view term, std::span<const uint32_t> ids) { return writer.Add(term, ids); });
    if (!written || !writer.Finish()) return false;
  }
  auto join = [&](std::u16string_view name) { return Platform::JoinPath(folder, name, Platform::kHostPathStyle); };
  Search::Manifest manifest{kDocuments, 9, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8}};
  // pathsLength is in bytes, two per UTF-16 unit, and paths.dat receives the string's raw bytes in
  // host byte order.
  manifest.pathsLength = 2 * paths.size();
  const std::string_view pathBytes(reinterpret_cast<const char*>(paths.data()), 2 * paths.size());
  // The && chain stops at the first file that fails to write; text.dat is written empty.
  return Platform::ReplaceFileContents(env, join(u"docs.dat"), AsBytes(entries)) == Platform::IoStatus::Ok &&
         Platform::ReplaceFileContents(env, join(u"paths.dat"), AsBytes(pathBytes)) == Platform::IoStatus::Ok &&
         Platform::ReplaceFileContents(env, join(u"text.dat"), {}) == Platform::IoStatus::Ok &&
         Platform::ReplaceFileContents(env, join(u"manifest.dat"), Search::EncodeManifest(manifest)) ==
             Platform::IoStatus::Ok;
}

void BM_MergeEightSegments(benchmark::State& state) {
  for (auto _ : state) {
    BenchFolder temp;
    const std::u16string folder = temp.Join(u"index");
    if (!WriteEightSegments(folder)) {
      state.SkipWithError("cannot write the segments");
      return;
    }
    // Measured before the store opens the folder, so it is the size of the prepared files alone.
    const uint64_t inputBytes = FolderBytes(folder);
    Search::IndexStore store;
    // The run is skipped unless the store sees all eight prepared segments, so the flush below
    // always starts from eight.
    if (!store.Open(folder) || Search::IndexStore::View(store).Segments().size() != 8) {
      state.SkipWithError("cannot open the prepared index");
      return;
    }
    DocumentGenerator paths(2);
    // The removed ids are 0, 20, ..., 99,980, which is 5,000 paths. Each path is rebuilt from its
    // id alone through Path, which never uses the generator's seed.
    for (uint32_t id = 0; id < kDocuments; id += 20) store.RemovePath(paths.Path(id));  // 5% deleted
    // Sampling starts after the removals, so peak and growth cover the flush alone.
    PeakSampler peak;
    const auto t0 = Clock::now();
    const double c0 = ThreadCpuSeconds();
    store.Flush();
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    state.counters["cpu_s"] = ThreadCpuSeconds() - c0;
    peak.Stop();
    state.SetIterationTime(seconds);
    state.counters["segments_after"] = double(Search::IndexStore::View(store).Segments().size());
    state.counters["input_MiB"] = double(inputBytes) / (1 << 20);
    state.counters["output_MiB"] = double(FolderBytes(folder)) / (1 << 20);
    state.counters["peak_heap_MiB"] = peak.PeakMiB();
    state.counters["heap_growth_MiB"] = peak.GrowthMiB();
  }
}
BENCHMARK(BM_MergeEightSegments)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
