// The search window's rules that need no widgets: the items of the filter lists,
// the request a search is built from, the recent folders and extension sets, and
// the texts of the count and status lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/settings.h"
#include "indexer/indexer.h"
#include "platform/path.h"
#include "search/search_types.h"
#include "widget/list/column_model.h"

namespace Corvan::Search::App {

constexpr uint64_t kMaxResultRows = 1000;
constexpr size_t kMaxRecent = 5;

// ---- Format list ----
// "All files", "All documents", the document families, "PDF": the fixed items.
constexpr int32_t kFormatAllFiles = 0;
constexpr int32_t kFixedFormatItems = 8;
std::vector<std::u16string> FormatItems(const std::vector<std::u16string>& recentExtensionSets);
// The document kind a fixed format item filters by (None for the two "All" items).
DocKind KindOfFormatItem(int32_t item);
// The saved kind as a fixed item index.
int32_t ClampFormatItem(int32_t kind);

// ---- Period list ----
std::vector<std::u16string> PeriodItems();

// ---- Scope list ----
std::vector<std::u16string> ScopeItems(const std::vector<std::u16string>& recentFolders);
// The scope's item: its place among the recent folders plus one, else 0.
int32_t ScopeItemOf(std::u16string_view scope, const std::vector<std::u16string>& recentFolders);
// Trailing separators removed while the path is longer than a drive root.
std::u16string TrimFolder(std::u16string_view folder);

// Puts `item` first unless the list holds it already (compared by `same`), keeping
// at most kMaxRecent. True when the list changed.
bool AddRecent(std::vector<std::u16string>& list, const std::u16string& item,
               bool (*same)(std::u16string_view, std::u16string_view));
bool SameFolderIgnoringCase(std::u16string_view a, std::u16string_view b);
bool SameText(std::u16string_view a, std::u16string_view b);

// ---- Extensions ----
// "*.Java; .KT,xml  java" -> {"java", "kt", "xml"}: split at commas, semicolons and
// white space, without "*." or ".", lower case, each once.
std::vector<std::u16string> SplitExtensionSet(std::u16string_view text);
std::u16string JoinExtensionSet(const std::vector<std::u16string>& extensions);

// ---- The search ----
// The query of the search box: while an IME composes, the trailing Hangul
// compatibility jamo of a half-typed syllable are left out.
std::u16string QueryOfSearchBox(std::u16string_view text, bool composing);

struct FilterChoice {
  int32_t formatItem = 0;     // a fixed item; ignored while extensions are set
  std::u16string extensions;  // the active set, empty for none
  int32_t periodItem = 0;
  std::u16string folder;  // empty: all folders
};
SearchRequest BuildRequest(const FilterChoice& filters, Widget::List::SortState sort, uint64_t nowFileTime);
// Whether the name search of other files joins the document search.
bool SearchesNames(const FilterChoice& filters, bool allFilesIndexed);
bool AnyFilterActive(const FilterChoice& filters);

// ---- Texts ----
std::u16string CountText(size_t rows, bool truncated);
std::u16string EmptyListText(bool filterActive, bool indexingNotFinished, bool paused);

struct StatusInput {
  IndexerStatus status;
  bool firstPassRecorded = false;  // the settings say a full pass once completed
  bool saveFailed = false;
  std::u16string indexFolder;
};
std::u16string StatusText(const StatusInput& input);
// Paused, or the full pass has not finished.
bool IndexingNotFinished(const IndexerStatus& status);

}  // namespace Corvan::Search::App
