/*
 * Implements the style-dependent path rules by text manipulation on UTF-16 strings; none of the
 * functions here touch the file system. IsPathSeparator alone decides what separates, and
 * LastSeparator, JoinPath, IsBelowFolder, TrimTrailingSeparators and NormalizePath all build on
 * it, while equality and ordering go through ComparePaths, which hands Windows paths to the
 * case-ignoring comparison from text.h.
 */
#include "platform/path.h"

#include <vector>

#include "platform/text.h"

namespace Corvan::Platform {

char16_t PathSeparator(PathStyle style) { return style == PathStyle::Windows ? u'\\' : u'/'; }

bool IsPathSeparator(char16_t unit, PathStyle style) {
  // '/' separates in both styles but '\\' only for Windows, so a POSIX name may contain a
  // backslash.
  return unit == u'/' || (style == PathStyle::Windows && unit == u'\\');
}

int ComparePaths(std::u16string_view a, std::u16string_view b, PathStyle style) {
  if (style == PathStyle::Windows) return CompareOrdinalIgnoreCase(a, b);
  // Compares UTF-16 code units and folds the result to -1, 0 or 1; "a" sorts after "B" here
  // because 'a' has the larger code.
  return a.compare(b) < 0 ? -1 : a == b ? 0 : 1;
}

bool PathsEqual(std::u16string_view a, std::u16string_view b, PathStyle style) {
  // Paths of different length are rejected before the full comparison runs.
  return a.size() == b.size() && ComparePaths(a, b, style) == 0;
}

const char16_t* PathHashCaseTable(PathStyle style) { return style == PathStyle::Windows ? LowerCaseTable() : nullptr; }

std::u16string JoinPath(std::u16string_view folder, std::u16string_view name, PathStyle style) {
  std::u16string out(folder);
  // An empty folder gets no separator, so joining onto it yields just the name; a folder already
  // ending in either separator is not given a second one.
  if (!out.empty() && !IsPathSeparator(out.back(), style)) out.push_back(PathSeparator(style));
  out.append(name);
  return out;
}

namespace {
size_t LastSeparator(std::u16string_view path, PathStyle style) {
  // Scans from the end, so the result is the last separator; npos when there is none.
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

bool IsBelowFolder(std::u16string_view path, std::u16string_view folder, PathStyle style) {
  // The path must be strictly longer than the folder, which is what keeps a folder from being
  // below itself.
  if (folder.empty() || path.size() <= folder.size()) return false;
  if (!PathsEqual(path.substr(0, folder.size()), folder, style)) return false;
  // After the matching prefix there must be a separator unless the folder already ends in one:
  // "C:\\Database" fails against "C:\\Data" because 'b' follows, while "C:\\a.txt" passes against
  // "C:\\".
  return IsPathSeparator(folder.back(), style) || IsPathSeparator(path[folder.size()], style);
}

std::u16string_view TrimTrailingSeparators(std::u16string_view path, PathStyle style, size_t minUnits) {
  while (path.size() > minUnits && IsPathSeparator(path.back(), style)) path.remove_suffix(1);
  return path;
}

std::u16string ToLongPath(std::u16string_view path) {
  // Lengths count UTF-16 units: 259 stays unchanged, 260 or more gets the prefix, and an existing
  // "\\\\?\\" prefix is never doubled.
  if (path.size() < 260 || path.starts_with(u"\\\\?\\")) return std::u16string(path);
  // For a server share the two leading backslashes are dropped and "\\\\?\\UNC\\" put in their
  // place.
  if (path.starts_with(u"\\\\")) return u"\\\\?\\UNC\\" + std::u16string(path.substr(2));
  return u"\\\\?\\" + std::u16string(path);
}

std::u16string NormalizePath(std::u16string_view path, PathStyle style) {
  // The root stays as it is: "/", "C:\\" or "\\\\server\\share\\".
  size_t rootEnd = 0;
  if (style == PathStyle::Posix) {
    // Roots: "/" for POSIX, "C:" or "C:\\" for a drive, and for UNC everything through the
    // separator after the share name.
    rootEnd = path.starts_with(u"/") ? 1 : 0;
  } else if (path.size() >= 2 && path[1] == u':') {
    rootEnd = path.size() >= 3 && IsPathSeparator(path[2], style) ? 3 : 2;
  } else if (path.starts_with(u"\\\\")) {
    size_t server = path.find(u'\\', 2);
    size_t share = server == std::u16string_view::npos ? server : path.find(u'\\', server + 1);
    // A UNC path with no separator after the share name is entirely root, so nothing follows to
    // normalize.
    rootEnd = share == std::u16string_view::npos ? path.size() : share + 1;
  }
  std::u16string root(path.substr(0, rootEnd));
  std::vector<std::u16string_view> parts;
  for (size_t p = rootEnd; p < path.size();) {
    size_t next = p;
    while (next < path.size() && !IsPathSeparator(path[next], style)) ++next;
    std::u16string_view part = path.substr(p, next - p);
    // ".." removes the previous component but never climbs above the root, so "/.." and "C:\\.."
    // keep only their roots.
    if (part == u"..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != u".") {
      parts.push_back(part);
    }
    // Stepping past the separator means repeated separators produce empty parts, which are dropped
    // along with ".".
    p = next + 1;
  }
  std::u16string out = root;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out.push_back(PathSeparator(style));
    out.append(parts[i]);
  }
  // An empty result (no root and no parts left) becomes "." for POSIX and stays empty for Windows.
  if (out.empty()) out = style == PathStyle::Posix ? u"." : u"";
  return out;
}

}  // namespace Corvan::Platform
