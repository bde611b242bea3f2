/*
 * Decides which paths the indexer visits. Build fills the root, skipped and system folder lists,
 * and IsExcluded, IsNameOnly, MayEnter and MayWalk then only read them. Folders are compared with
 * the platform's path equality for the scope's style, which the tests show ignores case on Windows
 * and compares bytes on POSIX.
 */
#include "indexer/scope.h"

namespace Corvan::Search {

using Platform::PathStyle;

namespace {

// Folder names never entered below a root, matched component by component in IsExcluded and by the
// subfolder's own name in MayEnter.
constexpr std::u16string_view kSkippedNames[] = {
    u"AppData",      u"$Recycle.Bin", u"System Volume Information",
    u"Config.Msi",   u"$WinREAgent",  u"$SysReset",
    u"$Windows.~BT", u"$Windows.~WS", u"Windows.old",
    u"node_modules", u".git",         u".svn",
    u".hg",          u".vs",          u".idea",
    u"__pycache__",
};

// Environment variables naming folders whose files are kept by name only.
constexpr std::u16string_view kSystemFolderVariables[] = {
    u"SystemRoot", u"ProgramFiles", u"ProgramFiles(x86)", u"ProgramW6432", u"ProgramData",
};
// Environment values of this many UTF-16 units or more are ignored, e.g. "C:\" plus 257 units.
constexpr size_t kMaxVariableUnits = 260;

bool IsSeparator(char16_t unit, PathStyle style) { return Platform::IsPathSeparator(unit, style); }

}  // namespace

std::u16string NormalizeFolder(std::u16string_view path, PathStyle style) {
  std::u16string out(path);
  // Slashes become backslashes before trimming, so "C:/Data//" loses both trailing separators and
  // becomes "C:\Data"; a drive root such as "C:\" keeps its separator.
  if (style == PathStyle::Windows) {
    for (char16_t& unit : out) {
      if (unit == u'/') unit = u'\\';
    }
    out.resize(Platform::TrimTrailingSeparators(out, style, 3).size());
    // A bare drive "C:" has nothing to trim and gets its backslash here.
    if (out.size() == 2 && out[1] == u':') out.push_back(u'\\');
    return out;
  }
  // On POSIX the root itself survives: "//" becomes "/".
  return std::u16string(Platform::TrimTrailingSeparators(out, style, 1));
}

bool IsUnder(std::u16string_view path, std::u16string_view folder, PathStyle style) {
  // An empty folder contains nothing, so an empty entry never matches every path. IsBelowFolder
  // respects component boundaries: "C:\Data2\x.txt" is not under "C:\Data".
  return !folder.empty() && (Platform::PathsEqual(path, folder, style) || Platform::IsBelowFolder(path, folder, style));
}

bool IsSkippedName(std::u16string_view name, PathStyle style) {
  for (std::u16string_view skipped : kSkippedNames) {
    if (Platform::PathsEqual(name, skipped, style)) return true;
  }
  return false;
}

void Scope::Build(const IndexerOptions& options, Platform::Env& env, bool hasNames) {
  // All lists are cleared first, so calling Build again replaces the earlier scope.
  roots_.clear();
  skipped_.clear();
  systemFolders_.clear();
  for (const auto& root : options.roots.empty() ? env.FixedDrives() : options.roots) {
    if (!root.empty()) AddRoot(NormalizeFolder(root, style_));
  }
  for (const auto& folder : options.skipped) skipped_.push_back(NormalizeFolder(folder, style_));
  for (std::u16string_view name : kSystemFolderVariables) {
    std::optional<std::u16string> value = env.GetEnv(name);
    // Missing, empty and overlong values are skipped.
    if (!value || value->empty() || value->size() >= kMaxVariableUnits) continue;
    std::u16string folder = NormalizeFolder(*value, style_);
    bool known = false;
    // A value equal to one already kept is dropped, e.g. "c:\program files" after "C:\Program
    // Files" on Windows.
    for (const auto& existing : systemFolders_) known = known || Platform::PathsEqual(existing, folder, style_);
    if (!known) systemFolders_.push_back(std::move(folder));
  }
  allFiles_ = options.allFiles;
  hasNames_ = hasNames;
}

// Keeps roots de-nested: a root under a kept one is dropped, and kept roots under the new one are
// removed first. Given "C:\Users\a\Docs" then "C:\Users", only "C:\Users" remains.
void Scope::AddRoot(std::u16string root) {
  for (const auto& kept : roots_) {
    if (IsUnder(root, kept, style_)) return;
  }
  std::erase_if(roots_, [&](const std::u16string& kept) { return IsUnder(kept, root, style_); });
  roots_.push_back(std::move(root));
}

bool Scope::UnderAny(std::u16string_view path, const std::vector<std::u16string>& folders) const {
  for (const auto& folder : folders) {
    if (IsUnder(path, folder, style_)) return true;
  }
  return false;
}

// Because roots are de-nested, at most one root can contain a path, so the first match is the only
// one.
const std::u16string* Scope::RootOf(std::u16string_view path) const {
  for (const auto& root : roots_) {
    if (IsUnder(path, root, style_)) return &root;
  }
  return nullptr;
}

bool Scope::IsExcluded(std::u16string_view path, bool forNames) const {
  if (UnderAny(path, skipped_)) return true;
  if (!forNames && UnderAny(path, systemFolders_)) return true;
  const std::u16string* root = RootOf(path);
  // With no roots everything is excluded.
  if (!root) return true;
  // Only the components below the root are compared with the never-entered names.
  std::u16string_view rest = path.substr(root->size());
  while (!rest.empty()) {
    while (!rest.empty() && IsSeparator(rest.front(), style_)) rest.remove_prefix(1);
    size_t end = 0;
    while (end < rest.size() && !IsSeparator(rest[end], style_)) ++end;
    // A trailing separator gives an empty component, which end > 0 skips.
    if (end > 0 && IsSkippedName(rest.substr(0, end), style_)) return true;
    rest.remove_prefix(end);
  }
  return false;
}

bool Scope::IsNameOnly(std::u16string_view path) const {
  // Inside a system folder, but otherwise in scope when system folders are ignored, so
  // "C:\Windows\System32\.git" is still not name-only.
  return KeepsNames() && UnderAny(path, systemFolders_) && !IsExcluded(path, true);
}

bool Scope::MayEnter(std::u16string_view path, std::u16string_view name, const Platform::FileInfo& info) const {
  using namespace Platform::Attr;
  if (info.attributes & ReparsePoint) return false;
  // Hidden alone or system alone is entered; only both together are refused.
  if ((info.attributes & Hidden) && (info.attributes & System)) return false;
  if (IsSkippedName(name, style_)) return false;
  // In scope, or in scope for names, such as "C:\Windows\System32".
  return !IsExcluded(path, false) || IsNameOnly(path);
}

// The same scope test as MayEnter, without the attribute and name checks.
bool Scope::MayWalk(std::u16string_view folder) const { return !IsExcluded(folder, false) || IsNameOnly(folder); }

}  // namespace Corvan::Search
