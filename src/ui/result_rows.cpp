/*
 * Turns search hits into display rows whose five cell texts are computed once, in Assign, and
 * redone for folders only when the folder limit changes. The path, size, date and type formatters,
 * folder shortening and natural comparison are free functions used both here and by ResultList.
 * Sort reorders the rows in place. KeyOf and RowOfKey map rows to hex keys that do not depend on
 * row position; the lookup index is built lazily and dropped by Assign, Clear, Truncate and Sort.
 * ColumnWidthsFor gives the Name and Folder widths and the folder limit fed back through
 * SetFolderLimit.
 */
#include "ui/result_rows.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "app/messages.h"
#include "platform/text.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace Corvan::Search::App {
namespace {

constexpr char16_t kEllipsis = 0x2026;
constexpr uint64_t kUnixEpochFileTime = 116444736000000000ull;
// FILETIME counts 100-nanosecond ticks, ten million per second.
constexpr int64_t kTicksPerSecond = 10000000;

bool IsSeparator(char16_t c, Platform::PathStyle style) { return Platform::IsPathSeparator(c, style); }

size_t LastSeparator(std::u16string_view path, Platform::PathStyle style) {
  for (size_t i = path.size(); i-- > 0;) {
    if (IsSeparator(path[i], style)) return i;
  }
  return std::u16string_view::npos;
}

// Characters in these ranges count as two display columns in DisplayWidth.
bool IsWide(char16_t c) {
  return (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F) ||
         (c >= 0x3040 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
         (c >= 0xF900 && c <= 0xFAFF);
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Digit runs compare by value; letters by their lower case.
int CompareNaturalPortable(std::u16string_view a, std::u16string_view b) {
  size_t i = 0;
  size_t j = 0;
  while (i < a.size() && j < b.size()) {
    if (IsDigit(a[i]) && IsDigit(b[j])) {
      size_t ia = i;
      size_t jb = j;
      while (ia < a.size() && a[ia] == u'0') ++ia;
      while (jb < b.size() && b[jb] == u'0') ++jb;
      size_t ea = ia;
      size_t eb = jb;
      while (ea < a.size() && IsDigit(a[ea])) ++ea;
      while (eb < b.size() && IsDigit(b[eb])) ++eb;
      // A longer significant digit run is the larger number: "file2" < "file10" because the runs
      // are 1 and 2 digits long. Runs of equal length compare digit by digit.
      if (ea - ia != eb - jb) return ea - ia < eb - jb ? -1 : 1;
      int c = a.substr(ia, ea - ia).compare(b.substr(jb, eb - jb));
      if (c != 0) return c < 0 ? -1 : 1;
      i = ea;
      j = eb;
      continue;
    }
    char16_t x = Platform::SimpleLowerCase(a[i]);
    char16_t y = Platform::SimpleLowerCase(b[j]);
    if (x != y) return x < y ? -1 : 1;
    ++i;
    ++j;
  }
  // When one string is a prefix of the other, the shorter one sorts first.
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

#ifdef _WIN32
int CompareWithLocale(std::u16string_view a, std::u16string_view b) {
  int r = CompareStringEx(LOCALE_NAME_USER_DEFAULT, LINGUISTIC_IGNORECASE | SORT_DIGITSASNUMBERS,
                          reinterpret_cast<const wchar_t*>(a.data()), int(a.size()),
                          reinterpret_cast<const wchar_t*>(b.data()), int(b.size()), nullptr, nullptr, 0);
  // The call returns 1, 2 or 3 for less, equal or greater, and 0 on failure. Subtracting 2 gives
  // -1, 0 or 1, and 2 marks failure for CompareNatural.
  return r == 0 ? 2 : r - 2;  // 2: the call failed
}

// Systems (and emulators) whose locale comparison ignores the digits flag would
// order "10" before "2"; they get the portable comparison.
bool LocaleComparesDigitsAsNumbers() {
  // Checked once per process: digit runs must compare as numbers ("a2" before "A10") and case must
  // be ignored ("b" after "A").
  static const bool ok = CompareWithLocale(u"a2", u"A10") == -1 && CompareWithLocale(u"b", u"A") == 1;
  return ok;
}
#endif

}  // namespace

std::u16string FileNameOfPath(std::u16string_view path, Platform::PathStyle style) {
  size_t i = LastSeparator(path, style);
  // With no separator, the whole path is the name.
  return std::u16string(i == std::u16string_view::npos ? path : path.substr(i + 1));
}

std::u16string FolderOfPath(std::u16string_view path, Platform::PathStyle style) {
  size_t i = LastSeparator(path, style);
  // With no separator there is no folder, and the result is empty.
  if (i == std::u16string_view::npos) return {};
  std::u16string folder(path.substr(0, i));
  // u"C:\\plan.docx" would give u"C:", a drive-relative path, so the root separator is added back:
  // u"C:\\".
  if (style == Platform::PathStyle::Windows && folder.size() == 2 && folder[1] == u':') folder.push_back(u'\\');
  if (folder.empty()) folder.push_back(path[i]);  // the root of a POSIX path
  return folder;
}

std::u16string SizeCell(uint64_t size) {
  // Rounds up to whole kilobytes: 0 gives 0, 1 and 1024 give 1, and 1025 gives 2.
  uint64_t kb = size / 1024 + (size % 1024 != 0 ? 1 : 0);
  return GroupDigits(kb) + u" KB";
}

#ifdef _WIN32
// The zone is read at most every 10 s: reading it for every row of a result costs
// more than the rest of the row (under Wine, a registry read each time).
std::u16string DateCell(uint64_t fileTime) {
  static TIME_ZONE_INFORMATION zone;
  static ULONGLONG zoneReadAt = 0;
  static bool zoneRead = false;
  // GetTickCount64 counts milliseconds, so 10000 is the 10 s interval.
  ULONGLONG now = GetTickCount64();
  if (!zoneRead || now - zoneReadAt > 10000) {
    zoneRead = GetTimeZoneInformation(&zone) != TIME_ZONE_ID_INVALID;
    zoneReadAt = now;
  }
  // Larger values cannot be a valid FILETIME for the conversion below, so they show as an empty
  // cell.
  if (fileTime > uint64_t(INT64_MAX)) return {};
  FILETIME utcTime{DWORD(fileTime & 0xFFFFFFFF), DWORD(fileTime >> 32)};
  SYSTEMTIME utc;
  SYSTEMTIME local;
  if (!FileTimeToSystemTime(&utcTime, &utc) ||
      !SystemTimeToTzSpecificLocalTime(zoneRead ? &zone : nullptr, &utc, &local)) {
    return {};
  }
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04u-%02u-%02u %02u:%02u", local.wYear, local.wMonth, local.wDay, local.wHour,
                local.wMinute);
  return std::u16string(buffer, buffer + std::char_traits<char>::length(buffer));
}
#else
std::u16string DateCell(uint64_t fileTime) {
  if (fileTime > uint64_t(INT64_MAX)) return {};
  int64_t ticks = int64_t(fileTime) - int64_t(kUnixEpochFileTime);
  // Rounds toward negative infinity, so times before 1970 land in the right second: -1 tick gives
  // -1 s, not 0.
  int64_t seconds = ticks >= 0 ? ticks / kTicksPerSecond : -((-ticks + kTicksPerSecond - 1) / kTicksPerSecond);
  std::time_t t = std::time_t(seconds);
  std::tm tm{};
  if (!localtime_r(&t, &tm)) return {};
  int year = tm.tm_year + 1900;
  // Keeps the year to 1601..9999, so it always prints as four digits.
  if (year < 1601 || year > 9999) return {};
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d", year, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                tm.tm_min);
  return std::u16string(buffer, buffer + std::char_traits<char>::length(buffer));
}
#endif

std::u16string TypeCell(std::u16string_view path, Platform::PathStyle style) {
  std::u16string name = FileNameOfPath(path, style);
  size_t dot = name.rfind(u'.');
  // No dot, or a trailing dot, gives an empty type. "a.tar.gz" gives "GZ", and ".bashrc" gives
  // "BASHRC".
  if (dot == std::u16string::npos || dot + 1 == name.size()) return {};
  std::u16string type = name.substr(dot + 1);
  const char16_t* upper = Platform::UpperCaseTable();
  for (char16_t& c : type) c = upper[c];
  return type;
}

size_t DisplayWidth(std::u16string_view text) {
  size_t width = 0;
  for (char16_t c : text) width += IsWide(c) ? 2 : 1;
  return width;
}

std::u16string WithKnownFolderName(std::u16string_view folder, const std::vector<KnownFolder>& known,
                                   Platform::PathStyle style) {
  for (const KnownFolder& k : known) {
    // An empty known path would match every folder, so it is skipped.
    if (k.path.empty() || folder.size() < k.path.size()) continue;
    if (!Platform::PathsEqual(folder.substr(0, k.path.size()), k.path, style)) continue;
    // The match must end at a separator or at the folder's end, so "C:\\Data" does not claim
    // "C:\\Database".
    if (folder.size() > k.path.size() && !IsSeparator(folder[k.path.size()], style)) continue;
    // The first matching entry in list order wins, and its display name replaces the matched
    // prefix.
    return k.displayName + std::u16string(folder.substr(k.path.size()));
  }
  return std::u16string(folder);
}

std::u16string ShortenFolder(std::u16string_view folder, int32_t limit, Platform::PathStyle style) {
  // Limits below 8 are raised to 8.
  size_t w = size_t(std::max(limit, 8));
  if (DisplayWidth(folder) <= w) return std::u16string(folder);
  size_t first = std::u16string_view::npos;
  for (size_t i = 0; i < folder.size(); ++i) {
    if (IsSeparator(folder[i], style)) {
      first = i;
      break;
    }
  }
  size_t last = LastSeparator(folder, style);
  // With one separator at most there is nothing between head and tail to leave out.
  if (first == std::u16string_view::npos || last == first || last + 1 == folder.size()) {
    return std::u16string(folder);
  }
  std::u16string_view head = folder.substr(0, first + 1);
  size_t headWidth = DisplayWidth(head);
  std::u16string_view tail = folder.substr(last + 1);
  // Tries inner separators from the left, so the first tail that fits is the longest. The extra 2
  // covers the ellipsis and separator. If none fits, the last component stays alone, even over the
  // limit.
  for (size_t i = first + 1; i < last; ++i) {
    if (!IsSeparator(folder[i], style)) continue;
    std::u16string_view candidate = folder.substr(i + 1);
    // With "C:\\a\\bb\\ccc\\dddd" (width 16) and limit 13: head "C:\\" is 3 wide, "bb\\ccc\\dddd"
    // needs 3+11+2 = 16 > 13, and "ccc\\dddd" needs 13. The result is "C:\\…\\ccc\\dddd".
    if (headWidth + DisplayWidth(candidate) + 2 <= w) {
      tail = candidate;
      break;
    }
  }
  std::u16string out(head);
  out.push_back(kEllipsis);
  out.push_back(Platform::PathSeparator(style));
  out.append(tail);
  return out;
}

int CompareNatural(std::u16string_view a, std::u16string_view b) {
#ifdef _WIN32
  if (LocaleComparesDigitsAsNumbers()) {
    int r = CompareWithLocale(a, b);
    // A failed locale comparison falls through to the portable comparison.
    if (r != 2) return r;
  }
#endif
  return CompareNaturalPortable(a, b);
}

uint64_t RowKey(int32_t id, std::u16string_view path) {
  // Rows with a document id use the id, zero-extended from 32 bits, so the top bit is clear.
  if (id != -1) return uint64_t(uint32_t(id));
  uint64_t hash = 0xCBF29CE484222325ull;
  for (char16_t unit : path) {
    // Hashes each UTF-16 unit low byte first: XOR the byte in, then multiply.
    for (uint8_t byte : {uint8_t(unit & 0xFF), uint8_t(unit >> 8)}) {
      hash ^= byte;
      hash *= 0x100000001B3ull;
    }
  }
  // Setting the top bit keeps path-hash keys apart from every id key.
  return hash | (uint64_t(1) << 63);
}

ResultColumnWidths ColumnWidthsFor(float listWidth) {
  // 284 is the fixed width of Modified, Size and Type (136 + 80 + 68). Name gets 52% of the rest
  // and Folder the remainder, with floors of 200 and 120.
  float x = listWidth - 284 - 24;
  ResultColumnWidths widths;
  widths.name = std::max(200.0f, std::round(0.52f * x));
  widths.folder = std::max(120.0f, x - widths.name);
  // The limit is the folder width, less 28, divided by 7.5 and floored, and never below 12
  // characters.
  widths.folderLimit = std::max(12, int32_t((widths.folder - 28) / 7.5f));
  return widths;
}

// ---- ResultRows ----

ResultRows::ResultRows(Platform::PathStyle style, const std::vector<KnownFolder>& known)
    : style_(style), known_(known) {}

std::u16string ResultRows::FolderCell(std::u16string_view path) const {
  return ShortenFolder(WithKnownFolderName(FolderOfPath(path, style_), known_, style_), folderLimit_, style_);
}

void ResultRows::Assign(const std::vector<Hit>& hits) {
  rows_.clear();
  DropKeyIndex();
  rows_.reserve(hits.size());
  for (const Hit& hit : hits) {
    ResultRow row;
    // kNoDocument becomes -1, which RowKey treats as "hash the path".
    row.id = hit.id == kNoDocument ? -1 : int32_t(hit.id);
    row.path = hit.path;
    row.size = hit.size;
    row.lastWrite = hit.lastWrite;
    row.kind = hit.kind;
    row.outcome = hit.outcome;
    // order keeps each row's original position in the hit list.
    row.order = uint32_t(rows_.size());
    row.textLength = hit.textLength;
    row.cells[kNameColumn] = FileNameOfPath(hit.path, style_);
    row.cells[kFolderColumn] = FolderCell(hit.path);
    row.cells[kModifiedColumn] = DateCell(hit.lastWrite);
    row.cells[kSizeColumn] = SizeCell(hit.size);
    row.cells[kTypeColumn] = TypeCell(hit.path, style_);
    rows_.push_back(std::move(row));
  }
}

void ResultRows::Clear() {
  rows_.clear();
  DropKeyIndex();
}

void ResultRows::Truncate(size_t count) {
  if (count >= rows_.size()) return;
  rows_.resize(count);
  DropKeyIndex();
}

bool ResultRows::SetFolderLimit(int32_t limit) {
  // Returns false when the limit is unchanged, so callers can skip a repaint.
  if (limit == folderLimit_) return false;
  folderLimit_ = limit;
  for (ResultRow& row : rows_) row.cells[kFolderColumn] = FolderCell(row.path);
  return true;
}

void ResultRows::Sort(Widget::List::SortState state) {
  // Negative ids, such as best match, and unknown ids leave the order as it is.
  if (state.columnId < 0 || state.columnId >= kResultColumnCount) return;
  auto compare = [&](const ResultRow& a, const ResultRow& b) -> int {
    switch (state.columnId) {
      // Date and size compare the raw values, not the formatted cells.
      case kModifiedColumn: return a.lastWrite < b.lastWrite ? -1 : a.lastWrite > b.lastWrite ? 1 : 0;
      case kSizeColumn: return a.size < b.size ? -1 : a.size > b.size ? 1 : 0;
      // Folder compares the full folder, not the displayed cell, which may be renamed or
      // shortened.
      case kFolderColumn: return CompareNatural(FolderOfPath(a.path, style_), FolderOfPath(b.path, style_));
      default: return CompareNatural(a.cells[size_t(state.columnId)], b.cells[size_t(state.columnId)]);
    }
  };
  bool descending = state.descending != 0;
  // Descending negates the comparison, but because the sort is stable, tied rows keep their
  // previous relative order in both directions.
  std::stable_sort(rows_.begin(), rows_.end(), [&](const ResultRow& a, const ResultRow& b) {
    int c = compare(a, b);
    return descending ? c > 0 : c < 0;
  });
  DropKeyIndex();
}

std::u16string ResultRows::KeyOf(int64_t row) const {
  if (row < 0 || size_t(row) >= rows_.size()) return {};
  const ResultRow& r = rows_[size_t(row)];
  uint64_t key = RowKey(r.id, r.path);
  std::u16string text;
  do {
    // Lowercase hex with no leading zeros: id 4 gives "4".
    text.insert(text.begin(), u"0123456789abcdef"[key & 15]);
    key >>= 4;
  } while (key);
  return text;
}

int64_t ResultRows::RowOfKey(const std::u16string& key) const {
  // Builds the index on the first lookup after the rows change. An empty row set never builds one
  // and returns -1.
  if (keyIndex_.empty() && !rows_.empty()) {
    for (size_t i = 0; i < rows_.size(); ++i) keyIndex_.emplace(KeyOf(int64_t(i)), int64_t(i));
  }
  auto it = keyIndex_.find(key);
  return it == keyIndex_.end() ? -1 : it->second;
}

std::u16string_view ResultRows::CellText(int64_t row, int32_t columnId) {
  if (row < 0 || size_t(row) >= rows_.size() || columnId < 0 || columnId >= kResultColumnCount) return {};
  // The view points into the stored cell and stays valid only until the rows are reassigned,
  // truncated, sorted or refoldered.
  return rows_[size_t(row)].cells[size_t(columnId)];
}

#ifndef _WIN32
const std::vector<KnownFolder>& SystemKnownFolders() {
  // This build has no known folders, so folder cells show the raw path.
  static const std::vector<KnownFolder> none;
  return none;
}
#endif

}  // namespace Corvan::Search::App
