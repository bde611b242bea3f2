#include "cli/format.h"

#include <cstdio>
#include <ctime>

#include "base/utf.h"

namespace Corvan::Cli {
namespace {

// This is the file time at the Unix epoch. ToTm subtracts it and divides by 10,000,000 to get
// whole seconds.
constexpr uint64_t kUnixEpochFileTime = 116444736000000000ull;

bool ToTm(uint64_t fileTime, bool local, std::tm& tm) {
  // Times before the epoch fail. FormatDate then shows "-", and FormatIsoDate shows its fixed 1601
  // string.
  if (fileTime < kUnixEpochFileTime) return false;
  std::time_t t = std::time_t((fileTime - kUnixEpochFileTime) / 10000000ull);
#ifdef _WIN32
  return (local ? localtime_s(&tm, &t) : gmtime_s(&tm, &t)) == 0;
#else
  return (local ? localtime_r(&t, &tm) : gmtime_r(&t, &tm)) != nullptr;
#endif
}

}  // namespace

std::string FormatDate(uint64_t fileTime) {
  std::tm tm{};
  if (fileTime == 0 || !ToTm(fileTime, true, tm)) return "-";
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M", &tm);
  return buf;
}

std::string FormatIsoDate(uint64_t fileTime) {
  std::tm tm{};
  // Zero and other failing times fall back to this fixed string. Status avoids it by writing null
  // for a zero time.
  if (!ToTm(fileTime, false, tm)) return "1601-01-01T00:00:00Z";
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buf;
}

std::string FormatSize(uint64_t bytes) {
  static const char* units[] = {"KB", "MB", "GB", "TB"};
  // Worked values: 1536 bytes is 1.5 after one division and prints "1.5 KB". 35,651,584 bytes is
  // 34 after two divisions and prints "34 MB". The loop stops at TB, so 5 × 1024^5 bytes shows
  // "5120 TB".
  if (bytes < 1024) return std::to_string(bytes) + " B";
  double v = double(bytes);
  int unit = -1;
  while (v >= 1024 && unit < 3) {
    v /= 1024;
    ++unit;
  }
  char buf[32];
  std::snprintf(buf, sizeof buf, v < 10 ? "%.1f %s" : "%.0f %s", v, units[unit]);
  return buf;
}

std::string FormatCount(uint64_t n) {
  std::string digits = std::to_string(n), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes before each digit whose remaining count is a multiple of 3. For 1234567 (7
    // digits) that means before i=1 (6 left) and i=4 (3 left), giving "1,234,567".
    if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
    out.push_back(digits[i]);
  }
  return out;
}

std::string_view KindName(Search::DocKind kind) {
  using Search::DocKind;
  switch (kind) {
    case DocKind::Hwp: return "hwp";
    case DocKind::Hwpx: return "hwpx";
    case DocKind::Doc: return "doc";
    case DocKind::Docx: return "docx";
    case DocKind::Xls: return "xls";
    case DocKind::Xlsx: return "xlsx";
    case DocKind::Ppt: return "ppt";
    case DocKind::Pptx: return "pptx";
    case DocKind::Text: return "text";
    case DocKind::Pdf: return "pdf";
    case DocKind::None: return "file";
  }
  // This is reached only for values outside the listed enumerators.
  return "file";
}

std::string_view OutcomeName(Search::ExtractOutcome outcome) {
  using Search::ExtractOutcome;
  switch (outcome) {
    case ExtractOutcome::Read: return "read";
    case ExtractOutcome::NotReadable: return "not readable";
    case ExtractOutcome::Encrypted: return "encrypted";
    case ExtractOutcome::Damaged: return "damaged";
    case ExtractOutcome::TooLarge: return "too large";
    case ExtractOutcome::OpenFailed: return "open failed";
    case ExtractOutcome::CloudOnly: return "cloud only";
  }
  return "unknown";
}

std::string_view OutcomeExplanation(Search::ExtractOutcome outcome) {
  using Search::ExtractOutcome;
  switch (outcome) {
    case ExtractOutcome::Read: return "";
    case ExtractOutcome::NotReadable:
      return "The text of this kind of file cannot be read, so only its name is searched.";
    case ExtractOutcome::Encrypted: return "The document is password-protected, so only its name is searched.";
    case ExtractOutcome::Damaged: return "The file is damaged, so only its name is searched.";
    case ExtractOutcome::TooLarge: return "The file is too large to read, so only its name is searched.";
    case ExtractOutcome::OpenFailed:
      return "The file could not be opened, so its text was not read. Another program may be using it, or you may "
             "not have access. Only its name is searched for now; it is read again later.";
    case ExtractOutcome::CloudOnly: return "This file is only in the cloud, so only its name is searched.";
  }
  return "";
}

namespace {

void AppendJsonEscaped(std::string_view utf8, std::string& out) {
  for (unsigned char c : utf8) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out.push_back(char(c));
        }
    }
  }
}

bool IsByteUnit(std::u16string_view text, size_t i) {
  // Only a unit in DC80-DCFF with no high surrogate just before it counts. A low surrogate that
  // completes a pair is part of a real character.
  return text[i] >= 0xDC80 && text[i] <= 0xDCFF && (i == 0 || !IsHighSurrogate(text[i - 1]));
}

}  // namespace

std::string JsonString(std::string_view utf8) {
  std::string out = "\"";
  AppendJsonEscaped(utf8, out);
  out.push_back('"');
  return out;
}

std::string PathText(std::u16string_view path) { return Utf16ToUtf8KeepingBytes(path); }

std::string JsonPath(std::u16string_view path) {
  std::string out = "\"";
  size_t run = 0;
  // The loop runs to i == size so that the run after the last byte unit is still written.
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size() && !IsByteUnit(path, i)) continue;
    AppendJsonEscaped(Utf16ToUtf8(path.substr(run, i - run)), out);
    if (i < path.size()) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", unsigned(path[i]));
      out += buf;
    }
    run = i + 1;
  }
  out.push_back('"');
  return out;
}

}  // namespace Corvan::Cli
