#include "platform/path.h"

#include "platform/text.h"

namespace Corvan::Platform {

char16_t PathSeparator(PathStyle style) { return style == PathStyle::Windows ? u'\\' : u'/'; }

bool IsPathSeparator(char16_t unit, PathStyle style) {
  return unit == u'/' || (style == PathStyle::Windows && unit == u'\\');
}

int ComparePaths(std::u16string_view a, std::u16string_view b, PathStyle style) {
  if (style == PathStyle::Windows) return CompareOrdinalIgnoreCase(a, b);
  return a.compare(b) < 0 ? -1 : a == b ? 0 : 1;
}

bool PathsEqual(std::u16string_view a, std::u16string_view b, PathStyle style) {
  return a.size() == b.size() && ComparePaths(a, b, style) == 0;
}

const char16_t* PathHashCaseTable(PathStyle style) {
  return style == PathStyle::Windows ? LowerCaseTable() : nullptr;
}

std::u16string JoinPath(std::u16string_view folder, std::u16string_view name, PathStyle style) {
  std::u16string out(folder);
  if (!out.empty() && !IsPathSeparator(out.back(), style)) out.push_back(PathSeparator(style));
  out.append(name);
  return out;
}

namespace {
size_t LastSeparator(std::u16string_view path, PathStyle style) {
  for (size_t i = path.size(); i > 0; --i) {
    if (IsPathSeparator(path[i - 1], style)) return i - 1;
  }
  return std::u16string_view::npos;
}
}  // namespace

std::u16string_view FileNameOf(std::u16string_view path, PathStyle style) {
  size_t i = LastSeparator(path, style);
  return i == std::u16string_view::npos ? path : path.substr(i + 1);
}

std::u16string_view ParentOf(std::u16string_view path, PathStyle style) {
  size_t i = LastSeparator(path, style);
  return i == std::u16string_view::npos ? std::u16string_view() : path.substr(0, i);
}

std::u16string ToLongPath(std::u16string_view path) {
  if (path.size() < 260 || path.starts_with(u"\\\\?\\")) return std::u16string(path);
  if (path.starts_with(u"\\\\")) return u"\\\\?\\UNC\\" + std::u16string(path.substr(2));
  return u"\\\\?\\" + std::u16string(path);
}

}  // namespace Corvan::Platform
