/*
 * Checks SearchNames against a NameIndex filled through PutName. It covers POSIX names that are
 * not UTF-8, matches through folder names, groups met by folder and name together, punctuation and
 * excluded words, and the extension, scope, period and kind filters. It also covers the result cap
 * with column sorts, the 64-word limit, and composition of decomposed Hangul.
 */
#include "search/name_search.h"

#include <gtest/gtest.h>

namespace Corvan::Search {
namespace {

using Platform::PathStyle;

std::vector<std::u16string> PathsOf(const SearchResult& r) {
  std::vector<std::u16string> out;
  for (const auto& h : r.hits) out.push_back(h.path);
  return out;
}

class NameSearchTest : public testing::Test {
 protected:
  NameSearchTest() : index_(PathStyle::Windows) {}
  // Put takes lastWrite before size, while PutName takes size first.
  void Put(std::u16string_view path, uint64_t lastWrite = 1, uint64_t size = 1) {
    index_.PutName(path, size, lastWrite);
  }
  SearchResult Find(std::u16string_view query, SearchRequest request = {}) {
    return SearchNames(index_, query, request);
  }
  NameIndex index_;
};

TEST(NameSearch, PosixNamesThatAreNotUtf8ComeBackAsTheyWere) {
  NameIndex index(PathStyle::Posix);
  // The name holds unpaired surrogate units; the hit path must come back equal to the stored path,
  // unit for unit.
  const std::u16string path = u"/docs/\xDCB9\xDCAE\xDCBC\xDCAD-report.bin";
  index.PutName(path, 1, 1);
  SearchResult r = SearchNames(index, u"report", {});
  EXPECT_EQ(PathsOf(r), std::vector<std::u16string>{path});
}

TEST_F(NameSearchTest, FolderNamesMatchButFileNamesComeFirst) {
  Put(u"C:\\a\\report.zip", 1);
  Put(u"C:\\Reports\\summary.zip", 9);
  Put(u"C:\\a\\annual-report.pdf", 5);
  Put(u"C:\\a\\other.txt", 10);
  SearchResult r = Find(u"report");
  // other.txt has the word in neither its name nor its folder, so it is not a candidate.
  EXPECT_EQ(r.candidates, 3u);
  EXPECT_TRUE(r.complete);
  // Name matches first (newest first), then the folder-only match.
  EXPECT_EQ(PathsOf(r), (std::vector<std::u16string>{u"C:\\a\\annual-report.pdf", u"C:\\a\\report.zip",
                                                     u"C:\\Reports\\summary.zip"}));
  const Hit& h = r.hits[0];
  EXPECT_EQ(h.id, kNoDocument);
  EXPECT_EQ(h.kind, DocKind::None);
  EXPECT_EQ(h.outcome, ExtractOutcome::NotReadable);
  EXPECT_EQ(h.textLength, 0u);
}

TEST_F(NameSearchTest, GroupsMayBeSatisfiedByFolderAndNameTogether) {
  Put(u"C:\\budget\\plan.xlsx", 1);
  Put(u"C:\\budget\\budget plan.xlsx", 2);
  Put(u"C:\\other\\plan.xlsx", 3);
  SearchResult r = Find(u"budget plan");
  ASSERT_EQ(r.hits.size(), 2u);
  EXPECT_EQ(r.hits[0].path, u"C:\\budget\\budget plan.xlsx");  // the name alone satisfies both
  // This name needs its folder to supply "budget", and the other plan.xlsx lacks that folder.
  EXPECT_EQ(r.hits[1].path, u"C:\\budget\\plan.xlsx");
}

TEST_F(NameSearchTest, PunctuationWordsAndExclusions) {
  Put(u"C:\\x\\wow!!!.txt");
  Put(u"C:\\x\\plain.txt");
  Put(u"C:\\drafts\\note.txt");
  Put(u"C:\\final\\note.txt");
  EXPECT_EQ(PathsOf(Find(u"!!!")), std::vector<std::u16string>{u"C:\\x\\wow!!!.txt"});
  // The excluded word also counts when it is found in a folder name.
  EXPECT_EQ(PathsOf(Find(u"note -drafts")), std::vector<std::u16string>{u"C:\\final\\note.txt"});
  // A query with only an excluded word has no group, so nothing is returned.
  EXPECT_TRUE(Find(u"-note").hits.empty());
  EXPECT_TRUE(Find(u"").hits.empty());
}

TEST_F(NameSearchTest, ExtensionsFolderScopePeriodAndKind) {
  Put(u"C:\\w\\a.pdf", 100);
  Put(u"C:\\w\\B.PDF", 200);
  Put(u"C:\\w\\a.pdf.bak", 300);
  Put(u"C:\\w\\apdf", 400);
  Put(u"C:\\Workshop\\a.pdf", 500);
  SearchRequest pdf;
  pdf.extensions = {u"PDF"};
  // The extension is what follows the last dot and is compared ignoring ASCII case. a.pdf.bak and
  // apdf fail that test, and the rest come newest first: 500, 200, 100.
  EXPECT_EQ(PathsOf(Find(u"pdf", pdf)),
            (std::vector<std::u16string>{u"C:\\Workshop\\a.pdf", u"C:\\w\\B.PDF", u"C:\\w\\a.pdf"}));
  SearchRequest scoped;
  scoped.folder = u"C:\\w";
  // The scope C:\w does not take in C:\Workshop, so the four names in w remain.
  EXPECT_EQ(Find(u"pdf", scoped).candidates, 4u);
  scoped.folder = u"C:\\nowhere";
  EXPECT_EQ(Find(u"pdf", scoped).candidates, 0u);
  SearchRequest period;
  period.modifiedFrom = 200;
  period.modifiedTo = 400;
  // The period is half-open, [200, 400), so it takes in 200 and 300 but not 400.
  EXPECT_EQ(Find(u"pdf", period).candidates, 2u);
  SearchRequest documentsOnly;
  documentsOnly.kind = DocKind::Docx;
  // Any kind other than None returns no name hits.
  EXPECT_EQ(Find(u"pdf", documentsOnly).candidates, 0u);
}

TEST_F(NameSearchTest, CapAndColumnSorts) {
  for (int i = 0; i < 30; ++i) {
    // This makes itemA0 to itemZ0 and itemA1 to itemD1, where item i has lastWrite 1000 - i and
    // size i.
    Put(u"C:\\d\\item" + std::u16string(1, char16_t(u'A' + i % 26)) + std::u16string(1, char16_t(u'0' + i / 26)) +
            u".log",
        uint64_t(1000 - i), uint64_t(i));
  }
  SearchRequest request;
  request.maxResults = 10;
  SearchResult r = Find(u"item", request);
  EXPECT_EQ(r.candidates, 30u);
  EXPECT_FALSE(r.complete);
  ASSERT_EQ(r.hits.size(), 10u);
  EXPECT_EQ(r.hits[0].lastWrite, 1000u);  // best match: newest first

  request.sortKey = SortKey::Size;
  request.ascending = true;
  r = Find(u"item", request);
  // The ten smallest sizes, 0 to 9, come back in ascending order.
  for (size_t i = 0; i < r.hits.size(); ++i) EXPECT_EQ(r.hits[i].size, i);
  request.sortKey = SortKey::Name;
  request.ascending = false;
  r = Find(u"item", request);
  // Folded "z" sorts above "a" to "d", so itemZ0 leads the descending order.
  EXPECT_EQ(r.hits[0].path, u"C:\\d\\itemZ0.log");
  request.maxResults = 30;
  // The result is complete once maxResults reaches the 30 candidates.
  EXPECT_TRUE(Find(u"item", request).complete);
}

TEST_F(NameSearchTest, OnlySixtyFourWordsAreConsidered) {
  Put(u"C:\\x\\w64.txt");
  std::u16string line;
  for (int i = 0; i < 64; ++i)
    line += u"w" + std::u16string(1, char16_t(u'0' + i / 10)) + std::u16string(1, char16_t(u'0' + i % 10)) + u" OR ";
  line += u"w64";  // the 65th word of the one group: ignored
  EXPECT_TRUE(Find(line).hits.empty());
  EXPECT_TRUE(Find(line + u" w64").hits.empty());  // a group whose only word is past the limit ends the search
}

TEST_F(NameSearchTest, KoreanNamesAndDecomposedHangul) {
  Put(u"C:\\문서\\2024 회의록.hwp");
  // The jamo are composed before matching, so this name matches a search for 한국 typed as composed
  // syllables.
  Put(u"C:\\문서\\\u1112\u1161\u11AB\u1100\u116E\u11A8 보고서.txt");  // decomposed 한국
  EXPECT_EQ(Find(u"회의록").hits.size(), 1u);
  EXPECT_EQ(Find(u"한국").hits.size(), 1u);
  EXPECT_EQ(Find(u"문서").hits.size(), 2u);  // through the folder
}

}  // namespace
}  // namespace Corvan::Search
