// Every document of the shared corpus of real-world files goes through ExtractText:
// no crash, no hang, the expected outcome, and a report of how many of the words a
// second extractor found in each file appear in our text. The references have
// known faults, so word coverage is reported, not required.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "base/utf.h"
#include "extract/extract.h"
#include "platform/env.h"
#include "platform/path.h"
#include "platform/text.h"

namespace Corvan::Search {
namespace {

using Platform::Env;
using Platform::IoStatus;

const std::u16string kCorpus = Utf8ToUtf16(CORVAN_CORPUS_DIR);

// Files meant to fail, by name; every other file must be Read.
const std::map<std::string, ExtractOutcome> kExpectedFailures = {
    // A password-protected package inside a compound file.
    {"poi_document_bug53475-password-is-pass.docx", ExtractOutcome::Encrypted},
    {"fx_password-12345.hwp", ExtractOutcome::Encrypted},
    // Not a compound file at all.
    {"bad_junk_42bytes_585068.hwp", ExtractOutcome::NotReadable},
    // Cut short: its only section's sectors lie past the end of the file.
    {"rw_nts_08_000000000000575003.hwp", ExtractOutcome::Damaged},
    // An Excel 95 workbook (a "Book" stream of BIFF5 records).
    {"poi_spreadsheet_testEXCEL_95.xls", ExtractOutcome::NotReadable},
    // Fuzzed: the central directory is not where the end record says.
    {"poi_document_clusterfuzz-testcase-minimized-POIXWPFFuzzer-4791943399604224.docx", ExtractOutcome::Damaged},
    // Fuzzed: a word-processing package shifted by 219 bytes, without a workbook.
    {"poi_spreadsheet_clusterfuzz-testcase-minimized-POIFuzzer-5040805309710336.xlsx", ExtractOutcome::Damaged},
};

bool IsIdeographOrKana(char16_t u) {
  return (u >= 0x3040 && u <= 0x30FF) || (u >= 0x3400 && u <= 0x9FFF) || (u >= 0xF900 && u <= 0xFAFF);
}

// Distinct words: runs of letters and digits, lower-cased; ideographs and kana count
// one by one, since those scripts do not separate words.
std::set<std::u16string> Words(std::u16string_view text) {
  std::set<std::u16string> words;
  std::u16string word;
  auto flush = [&] {
    if (!word.empty()) words.insert(word);
    word.clear();
  };
  for (char16_t u : text) {
    if (IsIdeographOrKana(u)) {
      flush();
      words.insert(std::u16string(1, u));
    } else if (Platform::IsAlphaNumeric(u)) {
      word.push_back(Platform::SimpleLowerCase(u));
    } else {
      flush();
    }
  }
  flush();
  return words;
}

// How many of the reference's distinct words ours has; nothing without a reference.
struct Coverage {
  size_t found = 0, words = 0;
  double Share() const { return double(found) / double(words); }
  size_t Missing() const { return words - found; }
};

std::optional<Coverage> Compare(const std::set<std::u16string>& ours, const std::u16string& referencePath) {
  std::string bytes;
  if (Platform::ReadWholeFile(*Env::Default(), referencePath, &bytes) != IoStatus::Ok) return std::nullopt;
  std::set<std::u16string> reference = Words(Utf8ToUtf16(bytes));
  if (reference.empty()) return std::nullopt;
  Coverage c{0, reference.size()};
  for (const auto& w : reference) c.found += ours.count(w);
  return c;
}

std::optional<double> ShareOf(const std::optional<Coverage>& c) {
  return c ? std::optional<double>(c->Share()) : std::nullopt;
}

struct FileReport {
  std::string name;
  ExtractOutcome outcome;
  size_t units;
  double ms;
  std::optional<Coverage> ref, refLo, preview;
  // The reference that agrees with ours the most.
  std::optional<Coverage> Best() const {
    if (ref && refLo) return ref->Share() >= refLo->Share() ? ref : refLo;
    return ref ? ref : refLo;
  }
};

std::vector<std::u16string> DocumentsIn(const std::u16string& folder) {
  std::vector<std::u16string> names;
  Env::Default()->ListFolder(folder, [&](const Platform::DirEntry& e) {
    std::string name = Utf16ToUtf8(e.name);
    bool reference = name.ends_with(".ref.txt") || name.ends_with(".ref-lo.txt") || name.ends_with(".prvtext.txt");
    if (!e.info.IsDirectory() && !reference) names.push_back(e.name);
    return true;
  });
  std::sort(names.begin(), names.end());
  return names;
}

std::string Percent(std::optional<double> v) {
  if (!v) return "   -";
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%3.0f%%", *v * 100);
  return buffer;
}

class Corpus : public testing::TestWithParam<const char*> {};

TEST_P(Corpus, EveryFileGivesItsExpectedOutcome) {
  // Only a missing corpus is a skip: a corpus without one of its folders is broken.
  Platform::FileInfo info;
  if (Env::Default()->GetFileInfo(kCorpus, &info) != IoStatus::Ok) {
    GTEST_SKIP() << "no corpus at " << CORVAN_CORPUS_DIR << " (configure with -DCORVAN_CORPUS_DIR=... to point at it)";
  }
  std::u16string folder = Platform::JoinPath(kCorpus, Utf8ToUtf16(GetParam()), Platform::kHostPathStyle);
  std::vector<std::u16string> documents = DocumentsIn(folder);
  ASSERT_FALSE(documents.empty()) << "no documents in " << Utf16ToUtf8(folder);
  std::vector<FileReport> reports;
  for (const std::u16string& name : documents) {
    std::u16string path = Platform::JoinPath(folder, name, Platform::kHostPathStyle);
    auto start = std::chrono::steady_clock::now();
    ExtractResult r = ExtractText(path);
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    FileReport report{Utf16ToUtf8(name), r.outcome, r.text.size(), ms, {}, {}};
    auto expected = kExpectedFailures.find(report.name);
    EXPECT_EQ(r.outcome, expected == kExpectedFailures.end() ? ExtractOutcome::Read : expected->second) << report.name;
    EXPECT_LT(ms, 5000) << report.name;
    std::set<std::u16string> words = Words(r.text);
    report.ref = Compare(words, path + u".ref.txt");
    report.refLo = Compare(words, path + u".ref-lo.txt");
    // The preview an HWP document stores of its own beginning is written by the word
    // processor itself: its words must all be there.
    if (r.outcome == ExtractOutcome::Read) report.preview = Compare(words, path + u".prvtext.txt");
    if (report.preview) {
      EXPECT_GE(report.preview->Share(), 0.9) << report.name;
    }
    reports.push_back(report);
  }

  size_t compared = 0, reachRef = 0, reachRefLo = 0, reachBest = 0, missing = 0;
  for (const FileReport& f : reports) {
    if (!f.Best()) continue;
    ++compared;
    reachRef += f.ref && f.ref->Share() >= 0.9;
    reachRefLo += f.refLo && f.refLo->Share() >= 0.9;
    reachBest += f.Best()->Share() >= 0.9;
    missing += f.Best()->Missing();
  }
  std::printf(
      "%s: %zu files, %zu with a reference; >= 90%% of the reference's words: %zu (ref), %zu (ref-lo), "
      "%zu (either); reference words missing: %zu\n",
      GetParam(), reports.size(), compared, reachRef, reachRefLo, reachBest, missing);
  auto best = [](const FileReport& f) { return f.Best() ? f.Best()->Share() : 2.0; };
  std::sort(reports.begin(), reports.end(),
            [&](const FileReport& a, const FileReport& b) { return best(a) < best(b); });
  for (const FileReport& f : reports) {
    std::printf("  %s %s %s %5s missing  outcome %d  %7zu units %7.1f ms  %s\n", Percent(ShareOf(f.ref)).c_str(),
                Percent(ShareOf(f.refLo)).c_str(), Percent(ShareOf(f.preview)).c_str(),
                f.Best() ? std::to_string(f.Best()->Missing()).c_str() : "-", int(f.outcome), f.units, f.ms,
                f.name.c_str());
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, Corpus,
                         testing::Values("hwp", "doc", "xls", "ppt", "docx", "xlsx", "pptx", "hwpx", "txt"));

}  // namespace
}  // namespace Corvan::Search
