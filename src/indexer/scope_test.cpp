/*
 * Checks the scope rules against an in-memory environment, choosing the path style per test so
 * Windows and POSIX rules run on any host. Table tests call NormalizeFolder and IsUnder directly.
 * RootsOf and the WindowsScope fixture go through Scope::Build, so their expectations also cover
 * normalization, de-nesting and the lookup of system folders.
 */
#include "indexer/scope.h"

#include <gtest/gtest.h>

#include "platform/mem_env.h"

namespace Corvan::Search {
namespace {

using Platform::FileInfo;
using Platform::MemEnv;
using Platform::PathStyle;
namespace Attr = Platform::Attr;

constexpr PathStyle kWin = PathStyle::Windows;
constexpr PathStyle kPosix = PathStyle::Posix;

// "C:/Data//" shows slashes converted before trimming, and "//" shows that a POSIX root keeps its
// separator.
TEST(ScopePaths, NormalizeFolder) {
  struct Case {
    PathStyle style;
    std::u16string_view in, out;
  } cases[] = {
      {kWin, u"C:", u"C:\\"},
      {kWin, u"C:\\", u"C:\\"},
      {kWin, u"D:\\Work\\", u"D:\\Work"},
      {kWin, u"C:/Data//", u"C:\\Data"},
      {kWin, u"\\\\server\\share\\", u"\\\\server\\share"},
      {kPosix, u"/", u"/"},
      {kPosix, u"//", u"/"},
      {kPosix, u"/home/a/", u"/home/a"},
      {kPosix, u"/home/a", u"/home/a"},
  };
  for (const auto& c : cases) {
    // The failure message narrows each UTF-16 unit to char, which reads correctly for these ASCII
    // paths.
    EXPECT_EQ(NormalizeFolder(c.in, c.style), c.out) << std::string(c.in.begin(), c.in.end());
  }
}

// The "C:\Database" and "C:\Data2" rows show that a plain prefix match does not count. The
// empty-folder row shows that nothing lies under "".
TEST(ScopePaths, IsUnderRespectsBoundariesAndCase) {
  struct Case {
    PathStyle style;
    std::u16string_view path, folder;
    bool under;
  } cases[] = {
      {kWin, u"C:\\Data", u"C:\\Data", true},
      {kWin, u"C:\\Data\\x.txt", u"C:\\Data", true},
      {kWin, u"c:\\data\\X.txt", u"C:\\Data", true},
      {kWin, u"C:\\Database", u"C:\\Data", false},
      {kWin, u"C:\\Data2\\x.txt", u"C:\\Data", false},
      {kWin, u"C:\\Data", u"C:\\", true},
      {kWin, u"C:\\Data", u"", false},
      {kWin, u"C:\\", u"C:\\Data", false},
      {kPosix, u"/home/a/x", u"/home/a", true},
      {kPosix, u"/home/ab", u"/home/a", false},
      {kPosix, u"/Home/a/x", u"/home/a", false},
      {kPosix, u"/x", u"/", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsUnder(c.path, c.folder, c.style), c.under)
        << std::string(c.path.begin(), c.path.end()) << " under " << std::string(c.folder.begin(), c.folder.end());
  }
}

// Returns the roots in kept order after Build; because roots are given, the environment's drives
// are never asked for.
std::vector<std::u16string> RootsOf(std::vector<std::u16string> given, PathStyle style = kWin) {
  MemEnv env(style);
  Scope scope(style);
  IndexerOptions options;
  options.roots = std::move(given);
  scope.Build(options, env, true);
  return scope.Roots();
}

TEST(ScopeBuild, RootsAreNormalizedAndDenested) {
  using Roots = std::vector<std::u16string>;
  // A nested root given first is removed when its parent arrives.
  EXPECT_EQ(RootsOf({u"C:\\Users\\a\\Docs", u"C:\\Users"}), Roots{u"C:\\Users"});
  // A nested root given second is dropped on arrival.
  EXPECT_EQ(RootsOf({u"C:\\Users", u"C:\\Users\\a\\Docs"}), Roots{u"C:\\Users"});
  // "C:" becomes "C:\", and "c:\" equals it ignoring case, so the first spelling stays.
  EXPECT_EQ(RootsOf({u"C:", u"c:\\"}), Roots{u"C:\\"});
  // "d:\work\sub" is under "D:\Work" and goes. "C:\Data2" stays beside "C:\Data" because a
  // component boundary separates them.
  EXPECT_EQ(RootsOf({u"D:\\Work\\", u"C:\\Data", u"d:\\work\\sub", u"C:\\Data2"}),
            (Roots{u"D:\\Work", u"C:\\Data", u"C:\\Data2"}));
  // POSIX compares bytes: different case is a different folder.
  EXPECT_EQ(RootsOf({u"/home/a/", u"/home/A/x", u"/home/a/docs"}, kPosix), (Roots{u"/home/a", u"/home/A/x"}));
}

// A fresh MemEnv reports no drives, so there are no roots. After SetFixedDrives, a second Build on
// the same scope picks up both drives, which also shows Build replacing earlier state.
TEST(ScopeBuild, NoRootsMeansEveryFixedDrive) {
  MemEnv env(kWin);
  Scope scope(kWin);
  scope.Build({}, env, true);
  EXPECT_TRUE(scope.Roots().empty());
  EXPECT_TRUE(scope.IsExcluded(u"C:\\x.txt", true));  // nothing is in scope then

  env.SetFixedDrives({u"C:\\", u"D:\\"});
  scope.Build({}, env, true);
  EXPECT_EQ(scope.Roots(), (std::vector<std::u16string>{u"C:\\", u"D:\\"}));
  EXPECT_FALSE(scope.IsExcluded(u"D:\\x.txt", false));
}

// Expected: "C:\Windows\" trimmed, the second spelling of Program Files dropped as a duplicate,
// and the empty ProgramFiles(x86) skipped.
TEST(ScopeBuild, SystemFoldersComeFromTheEnvironment) {
  MemEnv env(kWin);
  env.SetEnv(u"SystemRoot", u"C:\\Windows\\");
  env.SetEnv(u"ProgramFiles", u"C:\\Program Files");
  env.SetEnv(u"ProgramW6432", u"c:\\program files");  // the same folder again
  env.SetEnv(u"ProgramFiles(x86)", u"");
  env.SetEnv(u"ProgramData", u"C:\\" + std::u16string(257, u'x'));  // 260 units: ignored
  Scope scope(kWin);
  scope.Build({}, env, true);
  EXPECT_EQ(scope.SystemFolders(), (std::vector<std::u16string>{u"C:\\Windows", u"C:\\Program Files"}));
}

// The Windows rules with root C:\, skipped folders and the system folders.
class WindowsScope : public ::testing::Test {
 protected:
  // Sets two system folders and skips the index folder, given with a trailing separator that
  // normalization removes, together with "C:\Temp". A test may call Build again with other
  // arguments.
  void Build(bool allFiles, std::vector<std::u16string> roots = {u"C:\\"}, bool hasNames = true) {
    env_.SetEnv(u"SystemRoot", u"C:\\Windows");
    env_.SetEnv(u"ProgramFiles", u"C:\\Program Files");
    IndexerOptions options;
    options.roots = std::move(roots);
    options.skipped = {u"C:\\Users\\a\\Index\\", u"C:\\Temp"};
    options.allFiles = allFiles;
    scope_.Build(options, env_, hasNames);
  }

  MemEnv env_{kWin};
  Scope scope_{kWin};
};

// Each path is checked for content, for names and for name-only. The node_modules row under
// Program Files stays excluded even for names, because the component rule still applies once
// system folders are ignored.
TEST_F(WindowsScope, ExclusionAndNameOnly) {
  Build(true);
  struct Case {
    std::u16string_view path;
    bool excluded, excludedForNames, nameOnly;
  } cases[] = {
      {u"C:\\Users\\a\\notes.txt", false, false, false},
      {u"C:\\Users\\a\\AppData\\Local\\notes.txt", true, true, false},  // a never-entered name below the root
      {u"c:\\users\\a\\appdata\\x.txt", true, true, false},             // compared ignoring case
      {u"C:\\Users\\a\\Index\\seg-1.dat", true, true, false},           // the index folder is skipped
      {u"C:\\Temp", true, true, false},
      {u"C:\\Windows\\System32\\kernel32.dll", true, false, true},  // names only
      {u"C:\\Program Files\\App\\node_modules\\x.js", true, true, false},
      {u"C:\\", false, false, false},
      {u"E:\\x.txt", true, true, false},  // under no root
  };
  for (const auto& c : cases) {
    std::string name(c.path.begin(), c.path.end());
    EXPECT_EQ(scope_.IsExcluded(c.path, false), c.excluded) << name;
    EXPECT_EQ(scope_.IsExcluded(c.path, true), c.excludedForNames) << name;
    EXPECT_EQ(scope_.IsNameOnly(c.path), c.nameOnly) << name;
  }
}

// A never-entered name above or at the root is not compared; ".git" below it is.
TEST_F(WindowsScope, OnlyComponentsBelowTheRootAreCompared) {
  Build(true, {u"C:\\Users\\a\\AppData"});
  EXPECT_FALSE(scope_.IsExcluded(u"C:\\Users\\a\\AppData\\Local\\notes.txt", false));
  EXPECT_TRUE(scope_.IsExcluded(u"C:\\Users\\a\\AppData\\Local\\.git\\x", false));
}

// Without allFiles, KeepsNames is false, so Windows files are neither name-only nor entered.
// Without a name index, the same holds with allFiles on.
TEST_F(WindowsScope, WithoutAllFilesOrNameIndexSystemFoldersAreOutOfScope) {
  Build(false);
  EXPECT_TRUE(scope_.IsExcluded(u"C:\\Windows\\x.txt", false));
  EXPECT_FALSE(scope_.IsNameOnly(u"C:\\Windows\\x.txt"));
  EXPECT_FALSE(scope_.MayEnter(u"C:\\Windows", u"Windows", {0, 0, Attr::Directory}));
  Build(true, {u"C:\\"}, /*hasNames=*/false);
  EXPECT_FALSE(scope_.IsNameOnly(u"C:\\Windows\\x.txt"));
}

// NODE_MODULES is refused because Windows comparison ignores case. Index is refused as a skipped
// folder. System32 is entered in name-only mode, while ".git" below it is refused by its name
// before any scope check.
TEST_F(WindowsScope, DescentRule) {
  Build(true);
  const FileInfo folder{0, 0, Attr::Directory};
  struct Case {
    std::u16string_view path;
    uint32_t attributes;
    bool enter;
  } cases[] = {
      {u"C:\\Users\\a\\Docs", Attr::Directory, true},
      {u"C:\\Users\\a\\Hidden", Attr::Directory | Attr::Hidden, true},
      {u"C:\\Users\\a\\Odd", Attr::Directory | Attr::System, true},
      {u"C:\\Users\\a\\Both", Attr::Directory | Attr::Hidden | Attr::System, false},
      {u"C:\\Users\\a\\Link", Attr::Directory | Attr::ReparsePoint, false},
      {u"C:\\Users\\a\\NODE_MODULES", Attr::Directory, false},
      {u"C:\\Users\\a\\Index", Attr::Directory, false},
      {u"C:\\Windows\\System32", Attr::Directory, true},         // name-only mode
      {u"C:\\Windows\\System32\\.git", Attr::Directory, false},  // never, not even for names
  };
  for (const auto& c : cases) {
    FileInfo info = folder;
    info.attributes = c.attributes;
    // The name passed is the path's last component.
    EXPECT_EQ(scope_.MayEnter(c.path, Platform::FileNameOf(c.path, kWin), info), c.enter)
        << std::string(c.path.begin(), c.path.end());
  }
}

// On POSIX, case differences create distinct names, skipped folders and roots, so "/home/A/x.txt"
// lies under no root. The environment sets none of the variables, so there are no system folders.
TEST(PosixScope, NamesCompareByteForByte) {
  MemEnv env(kPosix);
  Scope scope(kPosix);
  IndexerOptions options;
  options.roots = {u"/home/a"};
  options.skipped = {u"/home/a/index/"};
  scope.Build(options, env, true);
  EXPECT_TRUE(scope.IsExcluded(u"/home/a/node_modules/x.js", false));
  EXPECT_FALSE(scope.IsExcluded(u"/home/a/Node_Modules/x.js", false));
  EXPECT_TRUE(scope.IsExcluded(u"/home/a/index/seg-1.dat", false));
  EXPECT_FALSE(scope.IsExcluded(u"/home/a/Index/x.txt", false));
  EXPECT_TRUE(scope.IsExcluded(u"/home/A/x.txt", false));
  EXPECT_TRUE(scope.SystemFolders().empty());
}

}  // namespace
}  // namespace Corvan::Search
