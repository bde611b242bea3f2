/*
 * Unit tests for the pure helpers behind the search window: the labels of the format and folder
 * lists and the item numbers they map to, the trimming and recent lists of folders and extension
 * sets, the query taken from a composing search box, the SearchRequest built from filters and
 * sort, and the texts of the count, the empty list and the status line. Every helper is called
 * directly, with no window or host.
 */
#include "ui/search_filters.h"

#include <gtest/gtest.h>

#include "search/period.h"
#include "ui/result_rows.h"

namespace Corvan::Search::App {
namespace {

// 36,000,000,000 is 3,600 seconds times 10,000,000, so the test clock counts in 100-nanosecond
// ticks and adding hours to LocalMidnight stays on the same scale.
constexpr uint64_t kHour = 36000000000ull;

TEST(SearchFiltersTest, FormatItemsAndTheirKinds) {
  auto items = FormatItems({u"java, kt", u"md"});
  // Eight fixed items, then one per recent extension set (two here), then the "Choose extensions…"
  // item: 8 + 2 + 1 = 11.
  ASSERT_EQ(items.size(), 11u);
  EXPECT_EQ(items[0], u"All files");
  EXPECT_EQ(items[1], u"All documents");
  EXPECT_EQ(items[2], u"Hancom (HWP, HWPX)");
  EXPECT_EQ(items[6], u"Text and source code");
  EXPECT_EQ(items[7], u"PDF");
  EXPECT_EQ(items[8], u"Extensions: java, kt");
  EXPECT_EQ(items[9], u"Extensions: md");
  EXPECT_EQ(items[10], u"Choose extensions…");
  const DocKind kinds[] = {DocKind::None, DocKind::None, DocKind::Hwp,  DocKind::Doc,
                           DocKind::Xls,  DocKind::Ppt,  DocKind::Text, DocKind::Pdf};
  // Only the fixed items map to a kind; both "All files" and "All documents" map to DocKind::None.
  for (int32_t i = 0; i < 8; ++i) EXPECT_EQ(KindOfFormatItem(i), kinds[i]) << i;
  // Out-of-range stored kinds are pulled into the fixed items: −3 becomes 0 and 42 becomes the
  // last fixed item, 7.
  EXPECT_EQ(ClampFormatItem(-3), 0);
  EXPECT_EQ(ClampFormatItem(42), 7);
}

TEST(SearchFiltersTest, ScopeItemsFindTheScopeIgnoringCase) {
  std::vector<std::u16string> recent = {u"D:\\Docs", u"C:\\Work"};
  auto items = ScopeItems(recent);
  EXPECT_EQ(items, (std::vector<std::u16string>{u"All folders", u"D:\\Docs", u"C:\\Work", u"Choose a folder…"}));
  // The match ignores case and gives the item number, which is the recent index plus one because
  // "All folders" is item 0; an empty or unknown folder falls back to item 0.
  EXPECT_EQ(ScopeItemOf(u"c:\\work", recent), 2);
  EXPECT_EQ(ScopeItemOf(u"", recent), 0);
  EXPECT_EQ(ScopeItemOf(u"E:\\x", recent), 0);
}

// Any run of trailing backslashes or slashes is removed, but a drive root or "/" keeps its
// separator and a bare "D:" is left as it is.
TEST(SearchFiltersTest, FoldersLoseTrailingSeparatorsButRootsStay) {
  const std::pair<std::u16string_view, std::u16string_view> cases[] = {
      {u"D:\\Docs\\", u"D:\\Docs"}, {u"D:\\Docs\\\\/", u"D:\\Docs"},
      {u"D:\\", u"D:\\"},           {u"D:", u"D:"},
      {u"/home/me/", u"/home/me"},  {u"/", u"/"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(TrimFolder(in), out);
}

TEST(SearchFiltersTest, RecentListsKeepFiveNewestFirstWithoutDuplicates) {
  std::vector<std::u16string> list;
  for (const char16_t* f : {u"A:\\1", u"A:\\2", u"A:\\3", u"A:\\4", u"A:\\5"}) {
    EXPECT_TRUE(AddRecent(list, f, SameFolderIgnoringCase));
  }
  // A case-insensitive duplicate returns false and is not moved to the front, so the order stays
  // 5, 4, 3, 2, 1.
  EXPECT_FALSE(AddRecent(list, u"a:\\3", SameFolderIgnoringCase));  // already there: stays where it is
  EXPECT_TRUE(AddRecent(list, u"A:\\6", SameFolderIgnoringCase));
  // The sixth folder goes in front and the oldest one, A:\1, drops out, keeping five entries.
  EXPECT_EQ(list, (std::vector<std::u16string>{u"A:\\6", u"A:\\5", u"A:\\4", u"A:\\3", u"A:\\2"}));
  // An empty entry is rejected and the list is left unchanged.
  EXPECT_FALSE(AddRecent(list, u"", SameFolderIgnoringCase));
}

TEST(SearchFiltersTest, ComposingJamoAreLeftOutOfTheQuery) {
  // While composing, the trailing jamo being typed are dropped, whether one or several, so the
  // search does not run on half a syllable.
  EXPECT_EQ(QueryOfSearchBox(u"문서 ㄱ", true), u"문서 ");
  EXPECT_EQ(QueryOfSearchBox(u"문서 ㄱㅏ", true), u"문서 ");
  // Without a composition the same jamo count as typed text and stay in the query.
  EXPECT_EQ(QueryOfSearchBox(u"문서 ㄱ", false), u"문서 ㄱ");  // typed on purpose
  EXPECT_EQ(QueryOfSearchBox(u"문서 가", true), u"문서 가");   // a syllable stays
}

TEST(SearchFiltersTest, RequestsFollowTheFiltersAndTheSort) {
  // Noon on a Sunday checks that "this week" reaches back to the Monday before, not forward to the
  // next one.
  uint64_t sundayNoon = LocalMidnight(2024, 3, 10) + 12 * kHour;  // 10 March 2024 was a Sunday
  FilterChoice filters;
  filters.formatItem = 3;
  filters.periodItem = 2;  // this week
  filters.folder = u"D:\\Docs";
  // The sort column is the modified column and 1 asks for descending order; the request also
  // always carries the 1,000-row limit.
  SearchRequest r = BuildRequest(filters, {kModifiedColumn, 1}, sundayNoon);
  EXPECT_EQ(r.maxResults, 1000u);
  EXPECT_EQ(r.kind, DocKind::Doc);
  EXPECT_TRUE(r.extensions.empty());
  EXPECT_EQ(r.sortKey, SortKey::Modified);
  EXPECT_FALSE(r.ascending);
  // Worked range: from Monday 4 March 00:00 up to Monday 11 March 00:00, so the whole Sunday is
  // included.
  EXPECT_EQ(r.modifiedFrom, LocalMidnight(2024, 3, 4));  // the Monday before
  EXPECT_EQ(r.modifiedTo, LocalMidnight(2024, 3, 11));
  EXPECT_EQ(r.folder, u"D:\\Docs");

  // Reset so that the period and folder go back to their defaults for the second request.
  filters = {};
  filters.formatItem = 3;
  filters.extensions = u"java, kt";
  r = BuildRequest(filters, {kNameColumn, 0}, sundayNoon);
  EXPECT_EQ(r.kind, DocKind::None);  // an extension set replaces the kind
  EXPECT_EQ(r.extensions, (std::vector<std::u16string>{u"java", u"kt"}));
  EXPECT_EQ(r.sortKey, SortKey::Name);
  EXPECT_TRUE(r.ascending);
  // With no period filter the range spans every possible time, from 0 to the largest 64-bit value.
  EXPECT_EQ(r.modifiedFrom, 0u);
  EXPECT_EQ(r.modifiedTo, ~uint64_t(0));

  // Neither a filter nor a sort column gives best-match order.
  r = BuildRequest({}, {}, sundayNoon);
  EXPECT_EQ(r.sortKey, SortKey::BestMatch);
}

TEST(SearchFiltersTest, NamesJoinForAllFilesOrAnExtensionSet) {
  FilterChoice all;
  // "All files" pulls in the names of other files only when the all-files setting is on.
  EXPECT_TRUE(SearchesNames(all, true));
  EXPECT_FALSE(SearchesNames(all, false));
  FilterChoice documents;
  documents.formatItem = 1;
  // "All documents" keeps to indexed documents even with the setting on.
  EXPECT_FALSE(SearchesNames(documents, true));
  FilterChoice set;
  set.formatItem = 1;
  set.extensions = u"zip";
  // An extension set pulls in names even though the format item says documents.
  EXPECT_TRUE(SearchesNames(set, true));
}

TEST(SearchFiltersTest, CountAndEmptyListTexts) {
  EXPECT_EQ(CountText(1, false), u"1 file found");
  EXPECT_EQ(CountText(0, false), u"0 files found");
  EXPECT_EQ(CountText(999, false), u"999 files found");
  // Once truncated, the count speaks of the shown limit, written with a thousands separator.
  EXPECT_EQ(CountText(1000, true), u"Too many files found; only 1,000 are shown. Add words to narrow the search.");
  // The arguments are filter active, indexing not finished and paused, and they are checked in
  // that order: an active filter wins over both, and paused wins over not finished.
  EXPECT_EQ(EmptyListText(true, true, true), u"No documents match these words with the chosen filters.");
  EXPECT_EQ(EmptyListText(false, true, true), u"Indexing is paused, so some documents may not be found.");
  EXPECT_EQ(EmptyListText(false, true, false), u"Indexing is not finished, so some documents may not be found yet.");
  EXPECT_EQ(EmptyListText(false, false, false), u"No documents contain these words.");
}

TEST(SearchFiltersTest, StatusTexts) {
  // Builds an IndexerStatus with just the fields the status line reads.
  auto status = [](uint8_t state, bool firstPassDone, uint64_t pending, uint64_t documents, uint64_t names) {
    IndexerStatus s;
    s.state = state;
    s.firstPassDone = firstPassDone;
    s.pending = pending;
    s.documents = documents;
    s.names = names;
    return s;
  };
  struct Case {
    StatusInput input;
    std::u16string_view text;
  };
  // The input holds the status, whether the first pass was recorded in settings, whether saving
  // failed and the index folder, in that order.
  const Case cases[] = {
      {{status(IndexerStatus::Idle, true, 0, 5, 0), true, true, u"E:\\CorvanSearch\\Index"},
       u"The index could not be saved. Check that drive E: has free space."},
      {{status(IndexerStatus::Paused, false, 3, 1234, 0), false, false, {}}, u"Indexing paused: 1,234 documents"},
      {{status(IndexerStatus::Working, false, 3, 12, 0), false, false, {}},
       u"Building the index for the first time: 12 documents so far (some documents can't be found yet)"},
      {{status(IndexerStatus::Working, false, 3, 12, 0), true, false, {}},  // an earlier run finished one
       u"Checking for changed files: 12 documents"},
      {{status(IndexerStatus::Idle, true, 0, 1234567, 89012), false, false, {}},
       u"1,234,567 documents and 89,012 other files indexed"},
      {{status(IndexerStatus::Idle, true, 0, 7, 0), false, false, {}}, u"7 documents indexed"},
      {{status(IndexerStatus::Working, true, 2, 7, 0), false, false, {}}, u"Checking for changed files: 7 documents"},
  };
  // Cases cover, in order: a failed save outranking an idle indexer and naming the drive of the
  // index folder; paused; a first build; a rescan after an earlier recorded pass; thousands
  // separators with other files counted; a plain idle count; and a rescan when the indexer reports
  // its own first pass done.
  for (const Case& c : cases) EXPECT_EQ(StatusText(c.input), c.text);
}

}  // namespace
}  // namespace Corvan::Search::App
