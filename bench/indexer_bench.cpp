// The indexer on a generated tree: 100,000 small text documents and 400,000 other
// files in 1,000 folders. Reports the first full pass to idle (documents/s, names/s,
// peak memory, CPU time), a rescan with nothing changed (files checked/s, target at
// least 50,000), and the latency from a file's save to its new text being stored,
// over 100 saves (median, target at most 2.5 s).
//
//   corvan_bench_indexer [--background] [tree folder]
//
// A tree folder given on the command line is kept and reused; otherwise the tree is
// made in a temporary folder and removed at the end. --background runs the indexer's
// threads in the background mode as the application does (they then get no processor
// time while anything else keeps both busy).
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "index/index_store.h"
#include "index/name_index.h"
#include "indexer/indexer.h"
#include "platform/env.h"
#include "platform/path.h"
#include "platform/posix/native_path.h"
#include "testing/temp_folder.h"

namespace {

using namespace Corvan::Search;
using Corvan::Platform::Env;
using Clock = std::chrono::steady_clock;

constexpr int kFolders = 1000;
constexpr int kDocumentsPerFolder = 100;
constexpr int kOthersPerFolder = 400;
constexpr int kSaves = 100;

double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Peak resident memory of the process (VmHWM), in MiB.
double PeakMiB() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmHWM:") {
      double kib = 0;
      status >> kib;
      return kib / 1024;
    }
    status.ignore(1 << 20, '\n');
  }
  return 0;
}

std::string FolderName(int f) { return "/d" + std::to_string(f / 50) + "/s" + std::to_string(f % 50); }

void MakeTree(const std::string& root) {
  if (std::ifstream(root + "/complete.marker")) return;
  std::printf("making the tree in %s ...\n", root.c_str());
  std::fflush(stdout);
  std::mt19937 rng(7);
  const char* words[] = {"report", "budget",   "meeting", "회의", "예산",
                         "보고서", "schedule", "design",  "test", "release"};
  for (int f = 0; f < kFolders; ++f) {
    std::string folder = root + FolderName(f);
    Env::Default()->CreateFolder(Corvan::Platform::FromNativeName(root + "/d" + std::to_string(f / 50)));
    Env::Default()->CreateFolder(Corvan::Platform::FromNativeName(folder));
    for (int i = 0; i < kDocumentsPerFolder; ++i) {
      std::ofstream doc(folder + "/note" + std::to_string(i) + ".txt");
      for (int w = 0; w < 30; ++w) doc << words[rng() % 10] << (w % 10 == 9 ? '\n' : ' ');
      doc << "unique" << f << "x" << i << '\n';
    }
    for (int i = 0; i < kOthersPerFolder; ++i) std::ofstream(folder + "/data" + std::to_string(i) + ".bin");
  }
  std::ofstream(root + "/complete.marker") << "done";
}

}  // namespace

int main(int argc, char** argv) {
  bool background = false;
  std::string treeArgument;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--background") {
      background = true;
    } else {
      treeArgument = arg;
    }
  }
  std::unique_ptr<Corvan::Testing::TempFolder> temporaryTree;
  if (treeArgument.empty()) {
    temporaryTree = std::make_unique<Corvan::Testing::TempFolder>();
    treeArgument = Corvan::Platform::ToNativePath(temporaryTree->Path());
  } else {
    Env::Default()->CreateFolder(Corvan::Platform::FromNativeName(treeArgument));
  }
  MakeTree(treeArgument);
  std::u16string root = Corvan::Platform::FromNativeName(treeArgument);

  Corvan::Testing::TempFolder indexFolder;
  IndexStore store;
  NameIndex names;
  if (!store.Open(indexFolder.Path())) {
    std::fprintf(stderr, "cannot open the index folder\n");
    return 1;
  }
  IndexerTuning tuning;
  tuning.backgroundThreads = background;
  Indexer indexer(&store, &names, Env::Default(), tuning);
  IndexerOptions options;
  options.roots = {root};
  options.skipped = {indexFolder.Path()};

  // 1. First full pass to idle.
  double cpuBefore = CpuSeconds();
  auto start = Clock::now();
  indexer.Start(options);
  if (!indexer.WaitUntilIdle(3600 * 1000)) {
    std::fprintf(stderr, "the first pass did not finish\n");
    return 1;
  }
  double firstPass = Seconds(start), firstCpu = CpuSeconds() - cpuBefore;
  IndexerStatus status = indexer.Status();
  std::printf(
      "first pass: %.1f s, %llu documents (%.0f documents/s), %llu names (%.0f names/s), "
      "CPU %.1f s, peak memory %.0f MiB, readers %s\n",
      firstPass, (unsigned long long)status.documents, double(status.documents) / firstPass,
      (unsigned long long)status.names, double(status.names) / firstPass, firstCpu, PeakMiB(),
      background ? "in background mode" : "at normal priority");

  // 2. A rescan with nothing changed.
  cpuBefore = CpuSeconds();
  start = Clock::now();
  indexer.RequestRescan();
  indexer.WaitUntil([&] { return indexer.Status().fullPasses >= 2; }, 600000);
  indexer.WaitUntilIdle(3600 * 1000);
  double rescan = Seconds(start);
  IndexerStatus after = indexer.Status();
  double checked = double(after.filesExamined + after.names);
  std::printf(
      "rescan without changes: %.2f s, %.0f files checked/s (target >= 50000: %s), CPU %.1f s, "
      "documents read again %llu\n",
      rescan, checked / rescan, checked / rescan >= 50000 ? "met" : "MISSED", CpuSeconds() - cpuBefore,
      (unsigned long long)(after.documentsRead - status.documentsRead));

  // 3. Save to searchable: one save every 100 ms to a different document.
  struct Save {
    std::u16string path;
    uint64_t lastWrite = 0;
    Clock::time_point at;
    double latency = -1;
  };
  std::vector<Save> saves(kSaves);
  for (int i = 0; i < kSaves; ++i) {
    Save& save = saves[i];
    std::string native = treeArgument + FolderName(i * 7) + "/note" + std::to_string(i) + ".txt";
    save.path = Corvan::Platform::FromNativeName(native);
    std::ofstream(native, std::ios::app) << "saved again " << i << '\n';
    save.at = Clock::now();
    Corvan::Platform::FileInfo info;
    Env::Default()->GetFileInfo(save.path, &info);
    save.lastWrite = info.lastWrite;
    auto until = Clock::now() + std::chrono::milliseconds(100);
    auto check = [&] {
      for (auto& s : saves) {
        if (s.lastWrite == 0 || s.latency >= 0) continue;
        std::optional<Hit> hit = store.LookupPath(s.path);
        if (hit && hit->lastWrite == s.lastWrite) s.latency = Seconds(s.at);
      }
      return Clock::now() >= until;
    };
    indexer.WaitUntil(check, 200);
  }
  indexer.WaitUntil(
      [&] {
        for (auto& s : saves) {
          if (s.latency >= 0) continue;
          std::optional<Hit> hit = store.LookupPath(s.path);
          if (!hit || hit->lastWrite != s.lastWrite) return false;
          s.latency = Seconds(s.at);
        }
        return true;
      },
      60000);
  std::vector<double> latencies;
  for (const auto& s : saves) {
    if (s.latency >= 0) latencies.push_back(s.latency);
  }
  std::sort(latencies.begin(), latencies.end());
  if (latencies.size() == saves.size()) {
    double median = latencies[latencies.size() / 2];
    std::printf("save to searchable over %d saves: median %.2f s (target <= 2.5 s: %s), min %.2f s, max %.2f s\n",
                kSaves, median, median <= 2.5 ? "met" : "MISSED", latencies.front(), latencies.back());
  } else {
    std::printf("save to searchable: only %zu of %d saves became searchable\n", latencies.size(), kSaves);
  }
  indexer.Stop();
  return 0;
}
