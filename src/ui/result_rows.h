// ResultRows: the rows of the result list, one formatted row per search hit, and
// the cell rules they are built by (file name, shortened folder, local date, size
// in KB, type).
//
// The rows are plain data owned by the search window; the list reads them through
// IListDataSource. Row keys (the document id, or a hash of the path for files
// found by name) let the list keep its selection across re-searches and re-sorts.
// UI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "index/document.h"
#include "platform/path.h"
#include "widget/list/column_model.h"
#include "widget/list/list_data_source.h"

namespace Corvan::Search::App {

// The toolkit, by a name that widget subclasses can use (inside them "Widget" is the class).
namespace Toolkit = ::Corvan::Widget;

// Column ids, which are also the columns' positions.
enum ResultColumn : int32_t {
  kNameColumn = 0,
  kFolderColumn = 1,
  kModifiedColumn = 2,
  kSizeColumn = 3,
  kTypeColumn = 4
};
constexpr int32_t kResultColumnCount = 5;

struct ResultRow {
  int32_t id = -1;  // -1 for a file found only by its name
  std::u16string path;
  uint64_t size = 0;
  uint64_t lastWrite = 0;  // FILETIME, UTC
  DocKind kind = DocKind::None;
  ExtractOutcome outcome = ExtractOutcome::Read;
  uint32_t order = 0;       // position in the search result
  uint32_t textLength = 0;  // stored text in UTF-16 units; 0 when none is stored
  std::array<std::u16string, kResultColumnCount> cells;

  bool HasStoredText() const { return id >= 0 && textLength > 0; }
};

// A user folder shown by its display name ("Documents" for C:\Users\me\Documents).
struct KnownFolder {
  std::u16string path;
  std::u16string displayName;
};

// ---- Cell rules ----
std::u16string FileNameOfPath(std::u16string_view path, Platform::PathStyle style);
// The path up to its last separator; "C:" becomes "C:\"; empty without a separator.
std::u16string FolderOfPath(std::u16string_view path, Platform::PathStyle style);
// ceil(size / 1024) with grouped digits and " KB".
std::u16string SizeCell(uint64_t size);
// The local time as "YYYY-MM-DD hh:mm"; empty when it cannot be converted.
std::u16string DateCell(uint64_t fileTime);
// The upper-cased extension of the file name; empty without one.
std::u16string TypeCell(std::u16string_view path, Platform::PathStyle style);
// Columns of the screen the text takes: 2 for Hangul, kana and CJK ideographs.
size_t DisplayWidth(std::u16string_view text);
// The first known folder that is `folder` or contains it, replaced by its display name.
std::u16string WithKnownFolderName(std::u16string_view folder, const std::vector<KnownFolder>& known,
                                   Platform::PathStyle style);
// The folder cut to `limit` display columns: its head, an ellipsis and the last
// components that fit.
std::u16string ShortenFolder(std::u16string_view folder, int32_t limit, Platform::PathStyle style);

// The user's known folders, read once per process (none outside Windows).
const std::vector<KnownFolder>& SystemKnownFolders();

// Texts compared the way the user's locale orders them, ignoring case, with runs
// of digits compared as numbers: <0, 0 or >0.
int CompareNatural(std::u16string_view a, std::u16string_view b);

// The list's key of a row: the id, or the FNV-1a hash of the path with the top
// bit set.
uint64_t RowKey(int32_t id, std::u16string_view path);

// Column widths for a list width, and the folder cell's display limit.
struct ResultColumnWidths {
  float name = 200;
  float folder = 150;
  int32_t folderLimit = 16;
};
ResultColumnWidths ColumnWidthsFor(float listWidth);

class ResultRows : public Widget::List::IListDataSource {
 public:
  explicit ResultRows(Platform::PathStyle style = Platform::kHostPathStyle,
                      const std::vector<KnownFolder>& known = SystemKnownFolders());

  // Replaces the rows with one per hit, in the hits' order.
  void Assign(const std::vector<Hit>& hits);
  void Clear();
  // Keeps the first `count` rows.
  void Truncate(size_t count);
  // Rebuilds every folder cell when the limit changes; true when it did.
  bool SetFolderLimit(int32_t limit);
  int32_t folderLimit() const { return folderLimit_; }
  // Stable sort by the column (unsorted: the search's order), as the list shows it.
  void Sort(Widget::List::SortState state);

  size_t size() const { return rows_.size(); }
  bool empty() const { return rows_.empty(); }
  const ResultRow& Row(size_t index) const { return rows_[index]; }
  const std::vector<ResultRow>& rows() const { return rows_; }
  Platform::PathStyle style() const { return style_; }

  // The list's keys as text; -1 for a key no row has.
  std::u16string KeyOf(int64_t row) const;
  int64_t RowOfKey(const std::u16string& key) const;

  int64_t RowCount() override { return int64_t(rows_.size()); }
  std::u16string_view CellText(int64_t row, int32_t columnId) override;

 private:
  std::u16string FolderCell(std::u16string_view path) const;
  void DropKeyIndex() { keyIndex_.clear(); }

  Platform::PathStyle style_;
  std::vector<KnownFolder> known_;
  std::vector<ResultRow> rows_;
  int32_t folderLimit_ = 16;
  mutable std::unordered_map<std::u16string, int64_t> keyIndex_;
};

}  // namespace Corvan::Search::App
