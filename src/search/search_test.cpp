/*
 * Exercises Search, MergeHits and NameSatisfies over an IndexStore on an in-memory file
 * environment. The SearchTest fixture opens a store at a root that fits the path style and adds
 * documents with chosen text, time, kind and size. Its helpers read hits back as path sets or
 * ordered lists. GarbleTexts overwrites the stored text file so only the index and the names can
 * answer. Cases cover Hangul, Japanese, numbers and identifiers, exclusions and phrases, the
 * result cap, deletion and replacement, best-match and column orders, Windows filters, and
 * searches running beside a writer.
 */
#include "search/search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>

#include "platform/mem_env.h"

namespace Corvan::Search {
namespace {

using Platform::MemEnv;
using Platform::PathStyle;
using Paths = std::set<std::u16string>;

class SearchTest : public testing::Test {
 protected:
  // The environment and the store take the same style; the root is a drive path under Windows
  // style.
  explicit SearchTest(PathStyle style = PathStyle::Posix)
      : env_style_(style), env_(style), store_(&env_, style), root_(style == PathStyle::Posix ? u"/idx" : u"C:\\idx") {
    EXPECT_TRUE(store_.Open(root_));
  }

  // Defaults: written at 1000, plain text, size 10, extraction marked as read; returns the id the
  // store gives.
  uint32_t Add(std::u16string path, std::u16string_view text, uint64_t lastWrite = 1000, DocKind kind = DocKind::Text,
               uint64_t size = 10) {
    return store_.AddDocument({std::move(path), size, lastWrite, kind, ExtractOutcome::Read}, text);
  }

  SearchResult Run(std::u16string_view query, const SearchRequest& request = {}) {
    return Search(store_, query, request);
  }

  // A set ignores hit order, for cases that check only which documents match.
  Paths Found(std::u16string_view query, const SearchRequest& request = {}) {
    Paths paths;
    for (const Hit& h : Run(query, request).hits) paths.insert(h.path);
    return paths;
  }

  // Makes every stored text unreadable: verification then sees only names.
  void GarbleTexts() {
    // Flushed first so pending documents' text is in the file before it is overwritten.
    store_.Flush();
    std::u16string path = Platform::JoinPath(root_, u"text.dat", env_style_);
    std::unique_ptr<Platform::File> file;
    Platform::OpenOptions rw{Platform::Access::ReadWrite, Platform::Disposition::OpenExisting, Platform::Share::All,
                             false};
    ASSERT_EQ(env_.OpenFile(path, rw, &file), Platform::IoStatus::Ok);
    uint64_t size = 0;
    ASSERT_EQ(file->GetSize(&size), Platform::IoStatus::Ok);
    // The file keeps its length, but every byte becomes 0xFF.
    std::string garbage(size, '\xFF');
    ASSERT_EQ(file->Write(0, garbage.data(), garbage.size()), Platform::IoStatus::Ok);
  }

  PathStyle env_style_;
  MemEnv env_;
  IndexStore store_;
  std::u16string root_;
};

// An empty index gives no hits. After one document is added, a query that is empty, blank, only an
// exclusion or only punctuation still gives none, and every such result stays complete.
TEST_F(SearchTest, EmptyIndexOrEmptyQuery) {
  SearchResult r = Run(u"report");
  EXPECT_TRUE(r.hits.empty());
  EXPECT_TRUE(r.complete);
  Add(u"/d/a.txt", u"report");
  for (std::u16string_view q : {u"", u"   ", u"-report", u"!!!"}) {
    r = Run(q);
    EXPECT_TRUE(r.hits.empty()) << testing::PrintToString(std::u16string(q));
    EXPECT_TRUE(r.complete);
  }
}

TEST_F(SearchTest, MatchingTable) {
  Add(u"/d/seoul.txt", u"서울 시청 앞에서 만나요");
  Add(u"/d/and.txt", u"서울과 시청");
  Add(u"/d/n1.txt", u"값은 1,000 원");
  Add(u"/d/n2.txt", u"값은 1.000 원");
  Add(u"/d/n3.txt", u"값은 1-000 원");
  Add(u"/d/n4.txt", u"값은 1000 원");
  Add(u"/d/code.txt", u"call getFileName() here");
  Add(u"/d/snake.txt", u"call get_file_name here");
  Add(u"/d/reporting.txt", u"reporting season");
  Add(u"/d/annual.txt", u"the annual report is late");
  Add(u"/d/annual2.txt", u"annual figures and a report");
  Add(u"/d/bang.txt", u"report !!! urgent");
  Add(u"/d/japanese.txt", u"東京タワーの写真");
  // Documents on both sides of the flush are searched together, so every case covers segment and
  // pending postings.
  store_.Flush();  // some documents in a segment, the rest pending
  Add(u"/d/pending.txt", u"서울시청 소식과 report");

  // Each row pairs a query line with the exact set of paths it must find.
  struct Case {
    std::u16string_view query;
    Paths expected;
  } cases[] = {
      {u"서울", {u"/d/seoul.txt", u"/d/and.txt", u"/d/pending.txt"}},
      {u"서울시청", {u"/d/seoul.txt", u"/d/pending.txt"}},  // bridged space verified, 서울과 시청 is not
      {u"1,000", {u"/d/n1.txt", u"/d/n2.txt", u"/d/n3.txt", u"/d/n4.txt"}},
      {u"1000", {u"/d/n1.txt", u"/d/n2.txt", u"/d/n3.txt", u"/d/n4.txt"}},
      {u"getFileName", {u"/d/code.txt"}},  // get_file_name matches the parts but fails verification
      {u"GETFILENAME", {u"/d/code.txt"}},
      {u"report -reporting", {u"/d/annual.txt", u"/d/annual2.txt", u"/d/bang.txt", u"/d/pending.txt"}},
      {u"report -report", {}},
      {u"rep", {u"/d/reporting.txt", u"/d/annual.txt", u"/d/annual2.txt", u"/d/bang.txt", u"/d/pending.txt"}},
      {u"\"annual report\"", {u"/d/annual.txt"}},
      {u"annual -\"annual report\"", {u"/d/annual2.txt"}},
      {u"report !!!", {u"/d/bang.txt"}},
      {u"season OR urgent", {u"/d/reporting.txt", u"/d/bang.txt"}},
      {u"東京タワー", {u"/d/japanese.txt"}},
      {u"タワ", {u"/d/japanese.txt"}},
      {u"국", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Found(c.query), c.expected) << testing::PrintToString(std::u16string(c.query));
}

// The first three documents have empty text. "report" finds the underscore-joined names and the
// joined word in notes.txt. The whole underscored string finds only the file carrying it.
TEST_F(SearchTest, WordsJoinedToHangulByUnderscoreAreFoundByEitherPart) {
  Add(u"/d/부동산_report.txt", u"");
  Add(u"/d/abc_report2.txt", u"");
  Add(u"/d/부동산 report4.txt", u"");
  Add(u"/d/notes.txt", u"환급세액에서_reporters 목록");
  Add(u"/d/other.txt", u"부동산 목록");
  EXPECT_EQ(Found(u"report"),
            (Paths{u"/d/부동산_report.txt", u"/d/abc_report2.txt", u"/d/부동산 report4.txt", u"/d/notes.txt"}));
  EXPECT_EQ(Found(u"reporters"), Paths{u"/d/notes.txt"});
  EXPECT_EQ(Found(u"부동산"), (Paths{u"/d/부동산_report.txt", u"/d/부동산 report4.txt", u"/d/other.txt"}));
  EXPECT_EQ(Found(u"부동산_report"), Paths{u"/d/부동산_report.txt"});
  EXPECT_EQ(Found(u"환급세액"), Paths{u"/d/notes.txt"});
}

// With unreadable text, strings the index answers exactly still match, but strings that need
// verification find nothing, since neither name holds them.
TEST_F(SearchTest, TwoUnitWordsNeedNoTextButLongerOnesDo) {
  Add(u"/d/doc.txt", u"서울 시청 1,000");
  GarbleTexts();
  EXPECT_EQ(Found(u"서울"), Paths{u"/d/doc.txt"});  // one exact bigram: the index answers
  EXPECT_EQ(Found(u"1000"), Paths{u"/d/doc.txt"});  // the joined number term
  EXPECT_TRUE(Found(u"서울시청").empty());          // needs the text, which cannot be read
  EXPECT_TRUE(Found(u"1,000").empty());
}

// Verification falls back to names: the first document matches through its folder, the second
// through its file name, and other.txt has the word only in its unreadable text.
TEST_F(SearchTest, UnreadableTextStillMatchesThroughFileAndFolderNames) {
  Add(u"/d/서울시청/minutes.txt", u"서울시청 회의");
  Add(u"/d/plain/서울시청 안내.txt", u"서울시청 안내");
  Add(u"/d/plain/other.txt", u"서울시청 소식");
  GarbleTexts();
  EXPECT_EQ(Found(u"서울시청"), (Paths{u"/d/서울시청/minutes.txt", u"/d/plain/서울시청 안내.txt"}));
}

// 2500 documents written at times 0 to 2499; the default request stops at 1000 hits and reports
// the result incomplete.
TEST_F(SearchTest, CapCandidatesAndCompleteness) {
  for (int i = 0; i < 2500; ++i)
    Add(u"/d/f" + std::u16string(1, char16_t(0x4E00 + i)) + u".txt", u"common report", uint64_t(i));
  SearchResult r = Run(u"report");
  EXPECT_EQ(r.hits.size(), 1000u);
  EXPECT_EQ(r.candidates, 2500u);
  EXPECT_FALSE(r.complete);
  EXPECT_EQ(r.hits[0].lastWrite, 2499u);  // newest first
  // Raising the cap to the candidate count returns every hit and a complete result.
  SearchRequest exact;
  exact.maxResults = 2500;
  r = Run(u"report", exact);
  EXPECT_EQ(r.hits.size(), 2500u);
  EXPECT_TRUE(r.complete);
}

// The first versions live in a flushed segment, so the replacement and the removal must hide them
// through the deleted set.
TEST_F(SearchTest, DeletedDocumentsAndReplacedVersionsAreNotFound) {
  Add(u"/d/a.txt", u"alpha");
  Add(u"/d/b.txt", u"alpha");
  store_.Flush();
  Add(u"/d/a.txt", u"beta");  // replaces the first version
  store_.RemovePath(u"/d/b.txt");
  EXPECT_TRUE(Found(u"alpha").empty());
  EXPECT_EQ(Found(u"beta"), Paths{u"/d/a.txt"});
}

// Only "budget plan.txt" holds both words in its name, so it leads; the rest follow newest first:
// 400, 300, 100.
TEST_F(SearchTest, BestMatchPutsNameMatchesFirstThenNewest) {
  Add(u"/d/notes.txt", u"budget plan", 300);
  Add(u"/d/budget.txt", u"budget plan", 100);
  Add(u"/d/budget plan.txt", u"budget plan", 200);
  Add(u"/d/other.txt", u"budget plan", 400);
  std::vector<std::u16string> order;
  for (const Hit& h : Run(u"budget plan").hits) order.push_back(h.path);
  EXPECT_EQ(order,
            (std::vector<std::u16string>{u"/d/budget plan.txt", u"/d/other.txt", u"/d/notes.txt", u"/d/budget.txt"}));
  // Name checks ignore word order and case; an empty query satisfies no name.
  EXPECT_TRUE(NameSatisfies(u"Budget Plan.docx", u"plan budget"));
  EXPECT_FALSE(NameSatisfies(u"budget.docx", u"plan budget"));
  EXPECT_FALSE(NameSatisfies(u"budget.docx", u""));
}

TEST_F(SearchTest, ColumnSortsFallBackToNewest) {
  Add(u"/b/zeta.txt", u"word", 1, DocKind::Text, 30);
  Add(u"/a/alpha.docx", u"word", 2, DocKind::Docx, 10);
  Add(u"/c/Beta.txt", u"word", 3, DocKind::Text, 20);
  Add(u"/c/beta.txt2", u"word", 4, DocKind::Text, 20);
  auto order = [&](SortKey key, bool ascending) {
    SearchRequest r;
    r.sortKey = key;
    r.ascending = ascending;
    std::vector<std::u16string> out;
    for (const Hit& h : Run(u"word", r).hits) out.push_back(h.path);
    return out;
  };
  using V = std::vector<std::u16string>;
  // Size 20 and folder /c tie, so beta.txt2 (written at 4) precedes Beta.txt (3) in either
  // direction.
  EXPECT_EQ(order(SortKey::Name, true), (V{u"/a/alpha.docx", u"/c/Beta.txt", u"/c/beta.txt2", u"/b/zeta.txt"}));
  EXPECT_EQ(order(SortKey::Size, false), (V{u"/b/zeta.txt", u"/c/beta.txt2", u"/c/Beta.txt", u"/a/alpha.docx"}));
  EXPECT_EQ(order(SortKey::Folder, true), (V{u"/a/alpha.docx", u"/b/zeta.txt", u"/c/beta.txt2", u"/c/Beta.txt"}));
  EXPECT_EQ(order(SortKey::Modified, true), (V{u"/b/zeta.txt", u"/a/alpha.docx", u"/c/Beta.txt", u"/c/beta.txt2"}));
  // Extensions compare case-insensitively: docx, then the two txt files newest first (Beta.txt at
  // 3, zeta.txt at 1), then txt2.
  EXPECT_EQ(order(SortKey::Type, true), (V{u"/a/alpha.docx", u"/c/Beta.txt", u"/b/zeta.txt", u"/c/beta.txt2"}));
}

// The document hits and the name hits of one request in one order: under a column as
// the document search orders, under best match the file-name matches first.
TEST(MergeHits, OneOrderForDocumentsAndNames) {
  // kNoDocument marks a name-only hit, which gets kind None.
  auto hit = [](std::u16string path, uint64_t size, uint64_t lastWrite, uint32_t id) {
    return Hit{id,
               std::move(path),
               size,
               lastWrite,
               id == kNoDocument ? DocKind::None : DocKind::Text,
               ExtractOutcome::Read,
               0};
  };
  const std::vector<Hit> documents = {hit(u"/d/report.txt", 30, 1, 0), hit(u"/d/a.txt", 10, 3, 1)};
  const std::vector<Hit> names = {hit(u"/n/b.bin", 20, 2, kNoDocument), hit(u"/n/Report.zip", 10, 4, kNoDocument)};
  // Size descending: 30, 20, then the 10s tie and Report.zip (4) beats a.txt (3) as newer. Best
  // match puts report.txt and Report.zip first, documents before names, then the rest in input
  // order.
  struct Case {
    SortKey key;
    bool ascending;
    std::vector<std::u16string> order;
  } cases[] = {
      {SortKey::Size, false, {u"/d/report.txt", u"/n/b.bin", u"/n/Report.zip", u"/d/a.txt"}},  // ties: newest first
      {SortKey::Size, true, {u"/n/Report.zip", u"/d/a.txt", u"/n/b.bin", u"/d/report.txt"}},
      {SortKey::Name, true, {u"/d/a.txt", u"/n/b.bin", u"/d/report.txt", u"/n/Report.zip"}},
      {SortKey::Modified, false, {u"/n/Report.zip", u"/d/a.txt", u"/n/b.bin", u"/d/report.txt"}},
      {SortKey::Type, true, {u"/n/b.bin", u"/d/a.txt", u"/d/report.txt", u"/n/Report.zip"}},
      {SortKey::BestMatch, false, {u"/d/report.txt", u"/n/Report.zip", u"/d/a.txt", u"/n/b.bin"}},
  };
  for (const auto& c : cases) {
    SearchRequest request;
    request.sortKey = c.key;
    request.ascending = c.ascending;
    std::vector<std::u16string> order;
    for (const Hit& h : MergeHits(documents, names, u"report", request, PathStyle::Posix)) order.push_back(h.path);
    EXPECT_EQ(order, c.order) << int(c.key) << " " << c.ascending;
  }
}

class WindowsSearchTest : public SearchTest {
 protected:
  // Same fixture with Windows paths, a drive root and case-insensitive folders.
  WindowsSearchTest() : SearchTest(PathStyle::Windows) {}
};

// Docx admits a.doc of the same family. "0\\README" matches nothing, because README has no dot and
// only the file name's extension counts. The period 200 to 400 drops 400, its end being exclusive.
// c:\work matches case-insensitively and includes subfolders but not Workshop; candidates count
// after filters.
TEST_F(WindowsSearchTest, FiltersByFamilyExtensionPeriodAndFolder) {
  Add(u"C:\\Work\\a.doc", u"memo", 100, DocKind::Doc);
  Add(u"C:\\Work\\b.DOCX", u"memo", 200, DocKind::Docx);
  Add(u"C:\\Work\\c.txt", u"memo", 300, DocKind::Text);
  Add(u"C:\\Workshop\\d.txt", u"memo", 400, DocKind::Text);
  Add(u"C:\\Work\\v1.0\\README", u"memo", 500, DocKind::Text);
  SearchRequest word;
  word.kind = DocKind::Docx;
  EXPECT_EQ(Found(u"memo", word), (Paths{u"C:\\Work\\a.doc", u"C:\\Work\\b.DOCX"}));
  SearchRequest ext;
  ext.extensions = {u"docx", u"TXT", u"0\\README"};
  EXPECT_EQ(Found(u"memo", ext), (Paths{u"C:\\Work\\b.DOCX", u"C:\\Work\\c.txt", u"C:\\Workshop\\d.txt"}));
  SearchRequest period;
  period.modifiedFrom = 200;
  period.modifiedTo = 400;
  EXPECT_EQ(Found(u"memo", period), (Paths{u"C:\\Work\\b.DOCX", u"C:\\Work\\c.txt"}));
  SearchRequest folder;
  folder.folder = u"c:\\work";
  EXPECT_EQ(Run(u"memo", folder).candidates, 4u);
  EXPECT_FALSE(Found(u"memo", folder).count(u"C:\\Workshop\\d.txt"));
  folder.folder = u"C:\\";
  EXPECT_EQ(Run(u"memo", folder).candidates, 5u);
}

// A writer adds 3000 documents, flushing at every 700th starting with the first, while the main
// thread searches. Odd documents split 서울 시청, yet all 3000 count as candidates for 서울시청, because
// candidates are counted before verification.
TEST_F(SearchTest, SearchesRunWhileTheWriterAddsAndFlushes) {
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (int i = 0; i < 3000; ++i) {
      Add(u"/d/" + std::u16string(1, char16_t(0x4E00 + i)) + u".txt", i % 2 ? u"서울 시청 odd" : u"서울시청 even",
          uint64_t(i));
      if (i % 700 == 0) store_.Flush();
    }
    done = true;
  });
  uint64_t last = 0;
  while (!done) {
    SearchResult r = Run(u"서울시청");
    EXPECT_GE(r.candidates, last);  // documents only arrive
    last = r.candidates;
    // Every hit must be a stored document, never a name-only hit.
    for (const Hit& h : r.hits) ASSERT_NE(h.id, kNoDocument);
  }
  writer.join();
  EXPECT_EQ(Run(u"서울시청").candidates, 3000u);
  EXPECT_EQ(Run(u"odd").candidates, 1500u);
}

}  // namespace
}  // namespace Corvan::Search
