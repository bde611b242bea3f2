// Document search at scale: 200,000 synthetic documents of about 2 KB of mixed Korean
// and English text in a real index folder, then the latency of typical queries
// (median and 99th percentile over repeated runs).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "made_up_text.h"
#include "platform/env.h"
#include "search/search.h"
#include "testing/temp_folder.h"

namespace {

using namespace Corvan::Search;
using namespace Corvan::Search::Bench;
using Clock = std::chrono::steady_clock;

constexpr int kDocuments = 200000;

std::u16string Ascii(const std::string& s) { return std::u16string(s.begin(), s.end()); }

std::u16string MakeText(std::mt19937& rng, const Vocabulary& v, int doc) {
  std::u16string text = MadeUpText(rng, v);
  // Planted words with known document frequencies.
  if (doc % 100 == 0) text += u" markerone";                           // 1%
  // Over 200,000 documents markertwo lands in 2,000 + 1,000 = 3,000 of them, and the 1,000 whose
  // number is divisible by 200 also carry markerone.
  if (doc % 100 == 1 || doc % 200 == 0) text += u" markertwo";         // 1%, a few together with markerone
  if (doc % 100 == 2) text += u" 한강";                                // a Korean bigram in 1%
  if (doc % 100 == 3) text += doc % 2 ? u" 서울시청" : u" 서울 시청";  // 1%, half bridged
  if (doc % 200 == 4) text += u" quarterly report";                    // a phrase in 0.5%
  if (doc % 2 == 0) text += u" common";                                // half the documents
  return text;
}

struct Query {
  const char* label;
  std::u16string line;
  SearchRequest request;
};

}  // namespace

int main() {
  Corvan::Testing::TempFolder temp;
  IndexStore store;
  if (!store.Open(temp.Join(u"index"))) {
    std::fprintf(stderr, "cannot open the index folder\n");
    return 1;
  }
  std::mt19937 rng(9);
  Vocabulary vocabulary(rng);
  auto start = Clock::now();
  for (int i = 0; i < kDocuments; ++i) {
    // 97 folders p0 to p96; every third document (i % 3 == 0) is .docx and the rest .txt, matching
    // the DocKind below.
    std::u16string path = u"/bench/" + Ascii("p" + std::to_string(i % 97)) + u"/" + Ascii("doc" + std::to_string(i)) +
                          (i % 3 ? u".txt" : u".docx");
    store.AddDocument({path, 2000, 133000000000000000ull + uint64_t(i) * 10000000,
                       i % 3 ? DocKind::Text : DocKind::Docx, ExtractOutcome::Read},
                      MakeText(rng, vocabulary, i));
  }
  // Flush runs before the clock is read, so the build time includes writing the index out.
  store.Flush();
  double buildSeconds = std::chrono::duration<double>(Clock::now() - start).count();
  // TextBytes() >> 20 reports MiB.
  std::printf("index: %d documents in %.1f s (%.0f documents/s), %zu MB of text\n", kDocuments, buildSeconds,
              kDocuments / buildSeconds, size_t(store.TextBytes() >> 20));

  SearchRequest byName;
  // Sorting by name in ascending order makes the common query order all of its hits by name, not
  // by match.
  byName.sortKey = SortKey::Name;
  byName.ascending = true;
  std::vector<Query> queries = {
      {"plain word (1%)", u"markerone", {}},       {"two words", u"markerone markertwo", {}},
      {"korean 2 units (1%)", u"한강", {}},        {"korean 4 units, verified (1%)", u"서울시청", {}},
      {"prefix of 3 letters", u"mar", {}},         {"phrase (0.5%)", u"\"quarterly report\"", {}},
      {"OR query", u"markerone OR 한강", {}},      {"1000+ results by name", u"common", byName},
      {"word in half, best match", u"common", {}},
  };
  std::printf("%-34s %10s %10s %10s %10s\n", "query", "hits", "candidates", "median ms", "p99 ms");
  for (const Query& q : queries) {
    std::vector<double> ms;
    SearchResult r;
    // r keeps only the last run's result for the hits and candidates columns.
    for (int run = 0; run < 60; ++run) {
      auto t0 = Clock::now();
      r = Search(store, q.line, q.request);
      ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    // Sorting the 60 times gives the median at index 30 and p99 at index 60 * 99 / 100 = 59, the
    // slowest run.
    std::sort(ms.begin(), ms.end());
    std::printf("%-34s %10zu %10llu %10.2f %10.2f\n", q.label, r.hits.size(), (unsigned long long)r.candidates,
                ms[ms.size() / 2], ms[ms.size() * 99 / 100]);
  }
  // Closed explicitly before the TempFolder is destroyed.
  store.Close();
  return 0;
}
