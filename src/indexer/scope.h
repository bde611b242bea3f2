// Scope: which paths the indexer looks at and what it does with each file it meets.
//
// Built once per indexer start from IndexerOptions (roots normalized and de-nested,
// skipped folders, the name-only system folders from the environment) and read-only
// afterwards, so every indexer thread may use it without a lock. Path rules follow
// the path style: "\" and case-insensitive comparison on Windows, "/" and byte-exact
// comparison on POSIX.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "indexer/indexer.h"
#include "platform/env.h"
#include "platform/path.h"

namespace Corvan::Search {

// Trailing separators dropped (a drive or file-system root keeps its own); a bare
// drive "C:" becomes "C:\"; on Windows "/" becomes "\".
std::u16string NormalizeFolder(std::u16string_view path, Platform::PathStyle style);
// Whether `path` is `folder` or lies below it; "C:\Database" is not under "C:\Data".
bool IsUnder(std::u16string_view path, std::u16string_view folder, Platform::PathStyle style);
// Whether a folder of this name is never entered, wherever it is.
bool IsSkippedName(std::u16string_view name, Platform::PathStyle style);

class Scope {
 public:
  explicit Scope(Platform::PathStyle style = Platform::kHostPathStyle) : style_(style) {}

  // Roots from the options, or every fixed drive of `env` when they give none;
  // system folders from the environment of `env`. `hasNames`: a name index exists.
  void Build(const IndexerOptions& options, Platform::Env& env, bool hasNames);

  const std::vector<std::u16string>& Roots() const { return roots_; }
  const std::vector<std::u16string>& Skipped() const { return skipped_; }
  const std::vector<std::u16string>& SystemFolders() const { return systemFolders_; }
  bool AllFiles() const { return allFiles_; }
  bool KeepsNames() const { return hasNames_ && allFiles_; }
  Platform::PathStyle Style() const { return style_; }

  // Outside the scope: below a skipped folder, below a system folder (unless
  // `forNames`), below no root, or with a never-entered name below its root.
  bool IsExcluded(std::u16string_view path, bool forNames) const;
  // Inside a system folder whose files are recorded by name only.
  bool IsNameOnly(std::u16string_view path) const;
  // The descent rule: whether the walk enters the subfolder `path` (named `name`).
  // Links, hidden system folders and never-entered names are not entered.
  bool MayEnter(std::u16string_view path, std::u16string_view name, const Platform::FileInfo& info) const;
  // Whether a walk may start at `folder` (a root, or a folder that appeared).
  bool MayWalk(std::u16string_view folder) const;
  // The first root `path` is under, or null.
  const std::u16string* RootOf(std::u16string_view path) const;

 private:
  void AddRoot(std::u16string root);
  bool UnderAny(std::u16string_view path, const std::vector<std::u16string>& folders) const;

  Platform::PathStyle style_;
  std::vector<std::u16string> roots_;
  std::vector<std::u16string> skipped_;
  std::vector<std::u16string> systemFolders_;
  bool allFiles_ = true;
  bool hasNames_ = false;
};

}  // namespace Corvan::Search
