/*
 * Builds the item texts of the filter lists and maps list indexes to search settings. It also
 * keeps the most-recent lists and chooses the count, empty-list and status texts. Indexes are
 * positional: the first kFixedFormatItems format items and the first scope item are fixed, recent
 * entries follow, and the choose item comes last. KindOfFormatItem, ScopeItemOf and BuildRequest
 * therefore depend on the orders built here.
 */
#include "ui/search_filters.h"

#include <algorithm>

#include "app/messages.h"
#include "platform/path.h"
#include "platform/text.h"
#include "search/period.h"
#include "text/query.h"
#include "ui/extension_dialog.h"

namespace Corvan::Search::App {

std::vector<std::u16string> FormatItems(const std::vector<std::u16string>& recentExtensionSets) {
  std::vector<std::u16string> items;
  for (Str id : {Str::AllFiles, Str::AllDocuments, Str::KindHancom, Str::KindWord, Str::KindExcel, Str::KindPowerPoint,
                 Str::KindText, Str::KindPdf}) {
    items.emplace_back(Text(id));
  }
  // At most kMaxRecent sets are shown; with seven saved, the choose item still lands at index 8 +
  // 5 = 13.
  for (size_t i = 0; i < recentExtensionSets.size() && i < kMaxRecent; ++i) {
    items.push_back(Format(Str::ExtensionsItem, {recentExtensionSets[i]}));
  }
  items.emplace_back(Text(Str::ChooseExtensionsItem));
  return items;
}

DocKind KindOfFormatItem(int32_t item) {
  // Indexes follow the order of the fixed items in FormatItems. Items 0 and 1, the two "All"
  // items, give None, as does any other index.
  switch (item) {
    case 2: return DocKind::Hwp;
    case 3: return DocKind::Doc;
    case 4: return DocKind::Xls;
    case 5: return DocKind::Ppt;
    case 6: return DocKind::Text;
    case 7: return DocKind::Pdf;
    default: return DocKind::None;
  }
}

// Out-of-range saved values go to the nearest end: -1 becomes 0 and 9 becomes 7.
int32_t ClampFormatItem(int32_t kind) { return std::clamp(kind, 0, kFixedFormatItems - 1); }

std::vector<std::u16string> PeriodItems() {
  std::vector<std::u16string> items;
  for (Str id : {Str::PeriodAny, Str::PeriodToday, Str::PeriodThisWeek, Str::PeriodThisMonth, Str::PeriodLastMonth,
                 Str::PeriodThisYear, Str::PeriodLastYear}) {
    items.emplace_back(Text(id));
  }
  return items;
}

std::vector<std::u16string> ScopeItems(const std::vector<std::u16string>& recentFolders) {
  std::vector<std::u16string> items;
  items.emplace_back(Text(Str::AllFolders));
  for (size_t i = 0; i < recentFolders.size() && i < kMaxRecent; ++i) items.push_back(recentFolders[i]);
  items.emplace_back(Text(Str::ChooseFolder));
  return items;
}

int32_t ScopeItemOf(std::u16string_view scope, const std::vector<std::u16string>& recentFolders) {
  if (scope.empty()) return 0;
  // Only the folders ScopeItems shows are matched, so recent folder i is item i + 1; an unlisted
  // scope gives 0, All folders.
  for (size_t i = 0; i < recentFolders.size() && i < kMaxRecent; ++i) {
    if (SameFolderIgnoringCase(recentFolders[i], scope)) return int32_t(i + 1);
  }
  return 0;
}

std::u16string TrimFolder(std::u16string_view folder) {
  // Both separators on every system: the folder is typed or picked on Windows.
  return std::u16string(Platform::TrimTrailingSeparators(folder, Platform::PathStyle::Windows, 3));
}

bool SameFolderIgnoringCase(std::u16string_view a, std::u16string_view b) {
  return Platform::CompareOrdinalIgnoreCase(a, b) == 0;
}

bool SameText(std::u16string_view a, std::u16string_view b) { return a == b; }

bool AddRecent(std::vector<std::u16string>& list, const std::u16string& item,
               bool (*same)(std::u16string_view, std::u16string_view)) {
  // An item already present stays where it is and nothing changes; a new item goes first, and a
  // sixth entry pushes out the oldest.
  if (item.empty()) return false;
  for (const std::u16string& existing : list) {
    if (same(existing, item)) return false;
  }
  list.insert(list.begin(), item);
  if (list.size() > kMaxRecent) list.resize(kMaxRecent);
  return true;
}

std::u16string QueryOfSearchBox(std::u16string_view text, bool composing) {
  std::u16string query(text);
  if (composing) {
    while (!query.empty() && query.back() >= 0x3131 && query.back() <= 0x318E) query.pop_back();
  }
  return query;
}

SearchRequest BuildRequest(const FilterChoice& filters, Widget::List::SortState sort, uint64_t nowFileTime) {
  SearchRequest request;
  request.maxResults = kMaxResultRows;
  // An extension set replaces the kind filter, so formatItem has no effect while one is set.
  if (filters.extensions.empty()) {
    request.kind = KindOfFormatItem(filters.formatItem);
  } else {
    request.extensions = ParseExtensions(filters.extensions);
  }
  // List column ids 0 to 4 become SortKey 1 to 5; any other id, such as -1, leaves the request's
  // default sort.
  if (sort.columnId >= 0 && sort.columnId <= 4) {
    request.sortKey = SortKey(sort.columnId + 1);
    request.ascending = sort.descending == 0;
  }
  // Clamped to 0..6, the seven entries of PeriodItems.
  TimeRange range = PeriodRange(Period(std::clamp(filters.periodItem, 0, 6)), nowFileTime);
  request.modifiedFrom = range.from;
  request.modifiedTo = range.to;
  request.folder = filters.folder;
  return request;
}

bool SearchesNames(const FilterChoice& filters, bool allFilesIndexed) {
  // Only item 0 (All files) or an extension set brings in the name search; item 1, All documents,
  // does not.
  return allFilesIndexed && (!filters.extensions.empty() || filters.formatItem == kFormatAllFiles);
}

bool AnyFilterActive(const FilterChoice& filters) {
  return filters.formatItem != 0 || !filters.extensions.empty() || filters.periodItem != 0 || !filters.folder.empty();
}

std::u16string CountText(size_t rows, bool truncated) {
  // When truncated, the text names the cap kMaxResultRows whatever the row count.
  if (truncated) return Format(Str::TooManyFiles, {GroupDigits(kMaxResultRows)});
  return Format(rows == 1 ? Str::FileFound : Str::FilesFound, {GroupDigits(rows)});
}

std::u16string EmptyListText(bool filterActive, bool indexingNotFinished, bool paused) {
  // An active filter explains an empty list before the indexing state does.
  if (filterActive) return Text(Str::NoDocumentsFiltered);
  if (indexingNotFinished) return Text(paused ? Str::IndexingPaused : Str::IndexingNotFinished);
  return Text(Str::NoDocuments);
}

bool IndexingNotFinished(const IndexerStatus& status) {
  return status.state == IndexerStatus::Paused || !status.firstPassDone;
}

std::u16string StatusText(const StatusInput& input) {
  const IndexerStatus& s = input.status;
  // Shows the first two characters of the index folder, such as "D:" from "D:\index", or the whole
  // text when it is shorter.
  if (input.saveFailed) return Format(Str::SaveFailed, {std::u16string_view(input.indexFolder).substr(0, 2)});
  std::u16string documents = GroupDigits(s.documents);
  if (s.state == IndexerStatus::Paused) return Format(Str::StatusPaused, {documents});
  // The first-pass text needs both the indexer and the settings to lack a completed pass;
  // otherwise an unfinished pass falls to the checking text.
  if (!s.firstPassDone && !input.firstPassRecorded) return Format(Str::StatusFirstPass, {documents});
  if (s.firstPassDone && s.state == IndexerStatus::Idle && s.pending == 0) {
    if (s.names > 0) return Format(Str::StatusIndexedWithFiles, {documents, GroupDigits(s.names)});
    return Format(Str::StatusIndexed, {documents});
  }
  return Format(Str::StatusChecking, {documents});
}

}  // namespace Corvan::Search::App
