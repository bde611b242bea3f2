#include "extract/number_format.h"

#include "base/ascii.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace Corvan::Search {
namespace {

bool IsBuiltInDate(uint32_t id) { return (id >= 14 && id <= 17) || (id >= 27 && id <= 36) || (id >= 50 && id <= 58); }

std::u16string_view FirstSection(std::u16string_view code) { return code.substr(0, code.find(u';')); }

// The first section without quoted text, [...] sections, fill/escape/space
// characters with the character they apply to, and with ASCII letters lower-cased.
std::u16string NormalizeFormatCode(std::u16string_view code) {
  std::u16string out;
  std::u16string_view s = FirstSection(code);
  for (size_t i = 0; i < s.size(); ++i) {
    char16_t c = s[i];
    if (c == u'"') {
      size_t close = s.find(u'"', i + 1);
      i = close == s.npos ? s.size() : close;
    } else if (c == u'[') {
      size_t close = s.find(u']', i + 1);
      i = close == s.npos ? s.size() : close;
    } else if (c == u'*' || c == u'\\' || c == u'_') {
      ++i;
    } else {
      out.push_back(AsciiLower(c));
    }
  }
  return out;
}

bool Has(std::u16string_view s, char16_t c) { return s.find(c) != s.npos; }

// The decimal digits of a value that is not negative, zero-padded to `width`.
void AppendPadded(std::u16string& out, long long value, int width) {
  char16_t digits[24];
  int n = 0;
  do {
    digits[n++] = char16_t(u'0' + value % 10);
    value /= 10;
  } while (value > 0);
  while (n < width) digits[n++] = u'0';
  while (n > 0) out.push_back(digits[--n]);
}

std::u16string Ascii(const char* s) { return std::u16string(s, s + std::char_traits<char>::length(s)); }

}  // namespace

CellStyleKind ClassifyNumberFormat(uint32_t formatId, std::u16string_view code) {
  if (IsBuiltInDate(formatId)) return CellStyleKind::Date;
  if (formatId == 22) return CellStyleKind::DateTime;
  if (code.empty()) return CellStyleKind::Plain;
  std::u16string n = NormalizeFormatCode(code);
  if (Has(n, u'y') || Has(n, u'd')) return Has(n, u'h') ? CellStyleKind::DateTime : CellStyleKind::Date;
  if (Has(n, u'm') && !Has(n, u'h')) return CellStyleKind::Date;
  if (n.find_first_not_of(u"0-() ") != n.npos) return CellStyleKind::Plain;
  // Separators count also when quoted or escaped: office programs write 000-0000
  // as 000\-0000, which must stay a digit pattern.
  bool hasSeparator = n.find_first_of(u"-() ") != n.npos;
  bool hasLiteral = Has(code, u'"') || Has(FirstSection(code), u'\\');
  return Has(n, u'0') && (hasSeparator || hasLiteral) ? CellStyleKind::DigitPattern : CellStyleKind::Plain;
}

std::u16string FormatSerialDate(double x, bool withTime) {
  if (!(x >= 1 && x < 2958466)) return {};
  double whole = std::floor(x);
  // Days since 0000-03-01 in the proleptic Gregorian calendar (always positive here),
  // split into 400-year eras.
  long long z = (long long)whole + 693899;
  long long era = z / 146097;
  long long doe = z - era * 146097;
  long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  long long mp = (5 * doy + 2) / 153;
  long long day = doy - (153 * mp + 2) / 5 + 1;
  long long month = mp < 10 ? mp + 3 : mp - 9;
  long long year = yoe + 400 * era + (month <= 2 ? 1 : 0);
  std::u16string out;
  out.reserve(16);
  AppendPadded(out, year, 4);
  out.push_back(u'-');
  AppendPadded(out, month, 2);
  out.push_back(u'-');
  AppendPadded(out, day, 2);
  if (withTime) {
    long long minutes = (long long)((x - whole) * 1440 + 0.5);
    out.push_back(u' ');
    AppendPadded(out, minutes / 60 - (minutes / 1440) * 24, 2);
    out.push_back(u':');
    AppendPadded(out, minutes % 60, 2);
  }
  return out;
}

std::u16string ApplyDigitPattern(std::u16string_view code, std::u16string_view digits) {
  struct Item {
    char16_t c;
    bool placeholder;
  };
  std::vector<Item> items;
  std::u16string_view s = FirstSection(code);
  for (size_t i = 0; i < s.size(); ++i) {
    char16_t c = s[i];
    if (c == u'"') {
      size_t close = s.find(u'"', i + 1);
      size_t end = close == s.npos ? s.size() : close;
      for (size_t j = i + 1; j < end; ++j) items.push_back({s[j], false});
      i = end;
    } else if (c == u'\\') {
      if (i + 1 < s.size()) items.push_back({s[++i], false});
    } else if (c == u'[') {
      size_t close = s.find(u']', i + 1);
      i = close == s.npos ? s.size() : close;
    } else {
      items.push_back({c, c == u'0'});
    }
  }
  std::u16string reversed;
  size_t left = digits.size();
  for (size_t i = items.size(); i-- > 0;) {
    if (!items[i].placeholder) {
      reversed.push_back(items[i].c);
    } else {
      reversed.push_back(left > 0 ? digits[--left] : u'0');
    }
  }
  std::u16string out(digits.substr(0, left));
  out.append(reversed.rbegin(), reversed.rend());
  return out;
}

std::u16string FormatGeneralNumber(double x) {
  if (!std::isfinite(x)) return {};
  char buffer[64];
  // Every whole number up to 2^53 is exactly a double, so all its digits are the
  // value itself: account and registration numbers stay whole.
  if (x == std::floor(x) && std::fabs(x) <= 9007199254740992.0) {
    std::snprintf(buffer, sizeof buffer, "%lld", (long long)x);
    return Ascii(buffer);
  }
  // 15 significant digits, as spreadsheets show values: 0.1 + 0.2 is "0.3", not the
  // 17-digit form that merely reads back as the same double.
  auto r = std::to_chars(buffer, buffer + sizeof buffer - 1, x, std::chars_format::general, 15);
  *r.ptr = 0;
  return Ascii(buffer);
}

void CellFormats::DefineFormat(uint32_t formatId, std::u16string code) {
  codes_.push_back(std::move(code));
  byId_[formatId] = Defined{uint32_t(codes_.size() - 1)};
}

void CellFormats::AddCellFormat(uint32_t formatId) {
  auto it = byId_.find(formatId);
  if (it == byId_.end()) {
    cells_.push_back({ClassifyNumberFormat(formatId, u""), 0});
    return;
  }
  Defined& defined = it->second;
  if (!defined.classified) {
    defined.kind = ClassifyNumberFormat(formatId, codes_[defined.code]);
    defined.classified = true;
  }
  cells_.push_back({defined.kind, defined.code});
}

}  // namespace Corvan::Search
