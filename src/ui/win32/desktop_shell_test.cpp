/*
 * Tests the Windows shell helpers: FileExists against a real file created in a temporary folder,
 * and the known-folder list for drive-letter paths, display names and one shared instance.
 */
#include "ui/win32/desktop_shell.h"

#include <gtest/gtest.h>

#include "testing/temp_folder.h"
#include "ui/result_rows.h"

#include <windows.h>

namespace Corvan::Search::App {
namespace {

TEST(DesktopShellTest, FileExistsAsksTheFileSystem) {
  Corvan::Testing::TempFolder folder;
  // A Korean file name makes the test go through the wide-character path handling.
  std::u16string path = folder.Join(u"문서.txt");
  DesktopShell shell;
  EXPECT_FALSE(shell.FileExists(path));
  // CREATE_NEW fails if the file is already there, so success also confirms the earlier false
  // answer was about a missing file.
  HANDLE file = CreateFileW(reinterpret_cast<const wchar_t*>(path.c_str()), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
  EXPECT_TRUE(shell.FileExists(path));
}

TEST(DesktopShellTest, KnownFoldersHaveAbsolutePathsAndDisplayNames) {
  const std::vector<KnownFolder>& known = SystemKnownFolders();
  ASSERT_FALSE(known.empty());
  for (const KnownFolder& folder : known) {
    EXPECT_GE(folder.path.size(), 3u);
    // A colon at index 1 means a drive-letter path such as "C:\"; that is why at least three
    // characters are required.
    EXPECT_EQ(folder.path[1], u':');
    EXPECT_FALSE(folder.displayName.empty());
  }
  // The same address on a second call shows the list is built once and then shared.
  EXPECT_EQ(&known, &SystemKnownFolders());  // read once
}

}  // namespace
}  // namespace Corvan::Search::App
