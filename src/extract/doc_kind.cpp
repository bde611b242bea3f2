/*
 * Maps a file path to a DocKind by its extension alone. KindOf takes the part after the last
 * separator, rejects lock files and missing, overlong or non-ASCII extensions, lower-cases the
 * extension into a fixed stack buffer and binary-searches the table SortedExtensions builds from
 * both lists. That table is a function-local static, so the first call builds it and every later
 * call only reads it.
 */
#include "extract/doc_kind.h"

#include "base/ascii.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace Corvan::Search {
namespace {

// The longest extension KindOf will look up; it also sizes the stack buffer for the lower-cased
// copy, so a listed extension longer than this could never be found.
constexpr size_t kMaxExtension = 12;

struct KindByExtension {
  std::string_view extension;
  DocKind kind;
};

// Template and macro-enabled variants share their family's kind, so "dotm" gives Docx just as
// "docx" does. Entries must be lower case because the key is lower-cased before the lookup.
constexpr KindByExtension kOfficeExtensions[] = {
    {"hwp", DocKind::Hwp},   {"hwpx", DocKind::Hwpx}, {"doc", DocKind::Doc},   {"dot", DocKind::Doc},
    {"docx", DocKind::Docx}, {"docm", DocKind::Docx}, {"dotx", DocKind::Docx}, {"dotm", DocKind::Docx},
    {"xls", DocKind::Xls},   {"xlt", DocKind::Xls},   {"xlsx", DocKind::Xlsx}, {"xlsm", DocKind::Xlsx},
    {"xltx", DocKind::Xlsx}, {"xltm", DocKind::Xlsx}, {"ppt", DocKind::Ppt},   {"pps", DocKind::Ppt},
    {"pot", DocKind::Ppt},   {"pptx", DocKind::Pptx}, {"pptm", DocKind::Pptx}, {"ppsx", DocKind::Pptx},
    {"potx", DocKind::Pptx}, {"pdf", DocKind::Pdf},
};

// Each entry becomes DocKind::Text; entries must be lower-case ASCII of at most kMaxExtension
// characters or they can never match.
constexpr std::string_view kTextExtensions[] = {
    "txt",    "text",       "log",       "csv",          "tsv",    "md",         "markdown", "rst",
    "adoc",   "tex",        "bib",       "srt",          "vtt",    "nfo",        "json",     "jsonc",
    "json5",  "xml",        "xaml",      "xsd",          "xsl",    "xslt",       "svg",      "html",
    "htm",    "xhtml",      "css",       "scss",         "sass",   "less",       "yaml",     "yml",
    "toml",   "ini",        "cfg",       "conf",         "config", "properties", "sql",      "c",
    "h",      "cc",         "cpp",       "cxx",          "c++",    "hpp",        "hh",       "hxx",
    "inl",    "ipp",        "cs",        "java",         "kt",     "kts",        "scala",    "groovy",
    "gradle", "go",         "rs",        "swift",        "m",      "mm",         "py",       "pyw",
    "pyi",    "rb",         "php",       "pl",           "pm",     "lua",        "r",        "dart",
    "js",     "mjs",        "cjs",       "jsx",          "ts",     "tsx",        "vue",      "svelte",
    "sh",     "bash",       "zsh",       "fish",         "ps1",    "psm1",       "psd1",     "bat",
    "cmd",    "vb",         "vbs",       "bas",          "fs",     "fsx",        "asm",      "s",
    "cmake",  "mk",         "mak",       "rc",           "def",    "idl",        "proto",    "graphql",
    "gql",    "nsi",        "nsh",       "iss",          "sln",    "slnx",       "csproj",   "vcxproj",
    "vbproj", "props",      "targets",   "manifest",     "inf",    "reg",        "ipynb",    "tf",
    "hcl",    "dockerfile", "gitignore", "editorconfig",
};

// Every extension with its kind, sorted for binary search. KindOf runs once per
// file of a full pass, so it must not walk 145 names each time.
const std::vector<KindByExtension>& SortedExtensions() {
  // Built once under the language's thread-safe initialisation of function statics.
  static const std::vector<KindByExtension> table = [] {
    std::vector<KindByExtension> t(std::begin(kOfficeExtensions), std::end(kOfficeExtensions));
    for (std::string_view e : kTextExtensions) t.push_back({e, DocKind::Text});
    // The comparator must order exactly as the one in KindOf's lower_bound does, or lookups miss.
    // If an extension appeared in both lists, the stable sort keeps the office entry first and
    // lower_bound returns it.
    std::stable_sort(t.begin(), t.end(), [](const auto& a, const auto& b) { return a.extension < b.extension; });
    return t;
  }();
  return table;
}

}  // namespace

DocKind KindOf(std::u16string_view path) {
  // Both separators count: for "C:\a/b\sheet.XlSm" the last '\' wins and name is "sheet.XlSm".
  size_t slash = path.find_last_of(u"\\/");
  std::u16string_view name = slash == path.npos ? path : path.substr(slash + 1);
  size_t dot = name.rfind(u'.');
  // Rejects an empty name (a path ending in a separator), a name with no dot and one ending in a
  // dot; ".gitignore" has its dot at 0, so all of "gitignore" is the extension.
  if (name.empty() || dot == name.npos || dot + 1 == name.size()) return DocKind::None;
  if (name.starts_with(u"~$")) return DocKind::None;
  std::u16string_view ext = name.substr(dot + 1);
  // Keeps the copy below inside the 12-byte buffer.
  if (ext.size() > kMaxExtension) return DocKind::None;
  std::array<char, kMaxExtension> lower;
  for (size_t i = 0; i < ext.size(); ++i) {
    char16_t c = ext[i];
    if (c >= 0x80) return DocKind::None;  // every known extension is ASCII
    lower[i] = char(AsciiLower(c));
  }
  // Only the first ext.size() bytes of the buffer are filled, so the view covers just those.
  std::string_view key(lower.data(), ext.size());
  const auto& table = SortedExtensions();
  auto it = std::lower_bound(table.begin(), table.end(), key,
                             [](const KindByExtension& e, std::string_view k) { return e.extension < k; });
  // lower_bound only finds the first entry not below the key, so equality is checked: "do" would
  // land on "doc" and must give None.
  return it != table.end() && it->extension == key ? it->kind : DocKind::None;
}

}  // namespace Corvan::Search
