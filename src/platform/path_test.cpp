/*
 * Table-driven tests of the path rules, each case run in the styles it concerns, so the Windows
 * rules are checked on any host. They cover comparison with and without case, name and parent
 * splitting, joining, the edges of IsBelowFolder, trimming down to a minimum length, the long-path
 * prefix around its 260-unit threshold, text-only normalization, AbsolutePath on the host, and the
 * hash case table.
 */
#include "platform/path.h"

#include <gtest/gtest.h>

namespace Corvan::Platform {
namespace {

TEST(Path, ComparisonFollowsThePathStyle) {
  struct Case {
    std::u16string_view a, b;
    bool windowsEqual, posixEqual;
  } cases[] = {
      {u"C:\\Docs\\Report.HWP", u"c:\\docs\\report.hwp", true, false},
      {u"/home/kim/보고서", u"/home/kim/보고서", true, true},
      {u"/home/kim/Ä", u"/home/kim/ä", true, false},  // Windows upper-cases beyond ASCII too
      {u"abc", u"abcd", false, false},
  };
  // Every case is checked in both styles; the "Ä"/"ä" case shows Windows folding case beyond
  // ASCII, and differing lengths are unequal in both.
  for (const auto& c : cases) {
    EXPECT_EQ(PathsEqual(c.a, c.b, PathStyle::Windows), c.windowsEqual) << testing::PrintToString(c.a);
    EXPECT_EQ(PathsEqual(c.a, c.b, PathStyle::Posix), c.posixEqual) << testing::PrintToString(c.a);
  }
  // Windows compares ignoring case, so "a" sorts before "B"; POSIX compares code units, and 'a'
  // (0x61) is above 'B' (0x42).
  EXPECT_LT(ComparePaths(u"a", u"B", PathStyle::Windows), 0);
  EXPECT_GT(ComparePaths(u"a", u"B", PathStyle::Posix), 0);
}

TEST(Path, NamesParentsAndJoins) {
  EXPECT_EQ(FileNameOf(u"C:\\a\\b.txt", PathStyle::Windows), u"b.txt");
  EXPECT_EQ(FileNameOf(u"C:\\a/b.txt", PathStyle::Windows), u"b.txt");
  EXPECT_EQ(FileNameOf(u"/a/b\\c.txt", PathStyle::Posix), u"b\\c.txt");  // a backslash is part of a POSIX name
  EXPECT_EQ(ParentOf(u"/a/b.txt", PathStyle::Posix), u"/a");
  EXPECT_EQ(ParentOf(u"name", PathStyle::Posix), u"");
  // A folder that already ends in a separator, such as "C:\\" or "/", is not given a second one.
  EXPECT_EQ(JoinPath(u"C:\\", u"x", PathStyle::Windows), u"C:\\x");
  EXPECT_EQ(JoinPath(u"/home", u"x", PathStyle::Posix), u"/home/x");
  EXPECT_EQ(JoinPath(u"/", u"x", PathStyle::Posix), u"/x");
}

TEST(Path, BelowAFolder) {
  struct Case {
    std::u16string_view path, folder;
    PathStyle style;
    bool below;
  } cases[] = {
      {u"C:\\Data\\a.txt", u"C:\\Data", PathStyle::Windows, true},
      {u"c:\\data\\sub\\a.txt", u"C:\\Data", PathStyle::Windows, true},  // ignoring case
      {u"C:\\Data/a.txt", u"C:\\Data", PathStyle::Windows, true},
      {u"C:\\a.txt", u"C:\\", PathStyle::Windows, true},  // a folder ending in a separator
      {u"C:\\Database\\a.txt", u"C:\\Data", PathStyle::Windows, false},
      {u"C:\\Data", u"C:\\Data", PathStyle::Windows, false},  // not below itself
      {u"C:\\Data\\a.txt", u"", PathStyle::Windows, false},
      {u"/home/kim/a", u"/home/kim", PathStyle::Posix, true},
      {u"/a", u"/", PathStyle::Posix, true},
      {u"/Home/kim/a", u"/home/kim", PathStyle::Posix, false},
      {u"/home/kim\\a", u"/home/kim", PathStyle::Posix, false},
  };
  // The false cases cover a prefix that stops inside a name ("Database"), the folder itself, an
  // empty folder, case differences on POSIX, and a POSIX backslash that is not a separator.
  for (const auto& c : cases) {
    EXPECT_EQ(IsBelowFolder(c.path, c.folder, c.style), c.below)
        << testing::PrintToString(c.path) << " " << testing::PrintToString(c.folder);
  }
}

TEST(Path, TrailingSeparatorsTrimmedDownToAMinimum) {
  EXPECT_EQ(TrimTrailingSeparators(u"C:\\Data\\/", PathStyle::Windows, 3), u"C:\\Data");
  // A minimum of 3 keeps the separator of a drive root, while 1 in the next line strips it down to
  // "C:".
  EXPECT_EQ(TrimTrailingSeparators(u"C:\\\\", PathStyle::Windows, 3), u"C:\\");
  EXPECT_EQ(TrimTrailingSeparators(u"C:\\", PathStyle::Windows, 1), u"C:");
  EXPECT_EQ(TrimTrailingSeparators(u"/home/kim//", PathStyle::Posix, 1), u"/home/kim");
  // POSIX "//" keeps one unit, and in the next line a trailing backslash is not a POSIX separator,
  // so nothing is trimmed.
  EXPECT_EQ(TrimTrailingSeparators(u"//", PathStyle::Posix, 1), u"/");
  EXPECT_EQ(TrimTrailingSeparators(u"/a\\", PathStyle::Posix, 1), u"/a\\");
  EXPECT_EQ(TrimTrailingSeparators(u"", PathStyle::Posix, 1), u"");
}

TEST(Path, LongPathForm) {
  // "C:\\" plus 297 units is 300 units long, over the threshold; the 259-unit path below stays one
  // short of it.
  std::u16string drive = u"C:\\" + std::u16string(297, u'a');
  std::u16string unc = u"\\\\server\\share\\" + std::u16string(290, u'b');
  EXPECT_EQ(ToLongPath(drive), u"\\\\?\\" + drive);
  EXPECT_EQ(ToLongPath(unc), u"\\\\?\\UNC\\" + unc.substr(2));
  EXPECT_EQ(ToLongPath(u"C:\\short"), u"C:\\short");
  std::u16string already = u"\\\\?\\" + drive;
  EXPECT_EQ(ToLongPath(already), already);
  EXPECT_EQ(ToLongPath(std::u16string(259, u'x')), std::u16string(259, u'x'));
}

TEST(Path, NormalizeResolvesDotsAndRepeatedSeparators) {
  struct Case {
    std::u16string_view in;
    PathStyle style;
    std::u16string_view out;
  } cases[] = {
      {u"/home/kim/./docs/../notes//a.txt", PathStyle::Posix, u"/home/kim/notes/a.txt"},
      {u"/..", PathStyle::Posix, u"/"},
      {u"/a/b/", PathStyle::Posix, u"/a/b"},
      {u"C:\\Users\\.\\kim\\..\\lee", PathStyle::Windows, u"C:\\Users\\lee"},
      {u"C:\\..", PathStyle::Windows, u"C:\\"},
      {u"\\\\server\\share\\x\\..\\y", PathStyle::Windows, u"\\\\server\\share\\y"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(NormalizePath(c.in, c.style), c.out) << testing::PrintToString(std::u16string(c.in));
  // AbsolutePath on the host keeps the relative name as the last component and leaves an absolute
  // path unchanged.
  std::u16string absolute = AbsolutePath(u"relative-name");
  EXPECT_EQ(FileNameOf(absolute, kHostPathStyle), u"relative-name");
  EXPECT_EQ(AbsolutePath(absolute), absolute);
}

TEST(Path, HashCaseTableOnlyForWindows) {
  EXPECT_EQ(PathHashCaseTable(PathStyle::Posix), nullptr);
  const char16_t* lower = PathHashCaseTable(PathStyle::Windows);
  ASSERT_NE(lower, nullptr);
  // The table maps ASCII capitals to lower case and leaves a Hangul syllable, which has no case,
  // as it is.
  EXPECT_EQ(lower[u'Q'], u'q');
  EXPECT_EQ(lower[u'가'], u'가');
}

}  // namespace
}  // namespace Corvan::Platform
