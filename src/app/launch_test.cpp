#include "app/launch.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace Corvan::Search::App {
namespace {

// ParseCommandLine skips the first argument as the program's name, so every case gets one
// prepended here and lists only the options.
CommandLine Parse(std::vector<std::u16string> args) {
  args.insert(args.begin(), u"CorvanSearch.exe");
  return ParseCommandLine(args);
}

// Across the cases the hand-over follows a fixed priority: quit, then the command, then the
// search, else "show". The tray flag never changes it; for example, --tray --search x still hands
// over "search x".
TEST(CommandLineTest, OptionsTheirArgumentsAndTheHandOver) {
  struct Case {
    std::vector<std::u16string> args;
    bool tray, quit;
    std::optional<std::u16string> search, command;
    std::u16string handOver;
  };
  // Each row gives the arguments after the program name, then the expected tray, quit, search and
  // command, then the hand-over text.
  const Case cases[] = {
      {{}, false, false, {}, {}, u"show"},
      {{u"--tray"}, true, false, {}, {}, u"show"},
      {{u"--quit"}, false, true, {}, {}, u"quit"},
      {{u"--search", u"보고서 2024"}, false, false, u"보고서 2024", {}, u"search 보고서 2024"},
      // The option's argument is taken whole, even when it looks like an option.
      {{u"--search", u"--tray"}, false, false, u"--tray", {}, u"search --tray"},
      {{u"--search", u"a", u"--search", u"b"}, false, false, u"b", {}, u"search b"},
      {{u"--command", u"shot C:\\a.png", u"--search", u"x"}, false, false, u"x", u"shot C:\\a.png", u"shot C:\\a.png"},
      {{u"--tray", u"--search", u"x"}, true, false, u"x", {}, u"search x"},
      {{u"--quit", u"--command", u"show"}, false, true, {}, u"show", u"quit"},
      // A trailing option without its argument, other case and unknown words do nothing.
      {{u"--search"}, false, false, {}, {}, u"show"},
      {{u"--TRAY", u"-tray", u"tray", u"--Quit"}, false, false, {}, {}, u"show"},
  };
  for (const Case& c : cases) {
    CommandLine line = Parse(c.args);
    // Labels a failure with the expected hand-over so the failing row can be found.
    SCOPED_TRACE(testing::PrintToString(c.handOver));
    EXPECT_EQ(line.tray, c.tray);
    EXPECT_EQ(line.quit, c.quit);
    EXPECT_EQ(line.search, c.search);
    EXPECT_EQ(line.command, c.command);
    EXPECT_EQ(HandOverCommand(line), c.handOver);
  }
}

// Here "--quit" is the only element, so it is taken as the program's name and the quit flag stays
// false.
TEST(CommandLineTest, TheProgramNameIsNeverAnOption) {
  std::vector<std::u16string> args = {u"--quit"};
  EXPECT_FALSE(ParseCommandLine(args).quit);
}

// A missing map entry answers nullopt, which is how ReadLaunchEnvironment is told that a variable
// is unset.
LaunchEnvironment Read(const std::map<std::u16string, std::u16string>& variables) {
  return ReadLaunchEnvironment([&](std::u16string_view name) -> std::optional<std::u16string> {
    auto it = variables.find(std::u16string(name));
    if (it == variables.end()) return std::nullopt;
    return it->second;
  });
}

TEST(LaunchEnvironmentTest, VariablesAndWhatCountsAsUnset) {
  LaunchEnvironment none = Read({});
  EXPECT_FALSE(none.Automation());
  EXPECT_FALSE(none.park);
  EXPECT_EQ(InstanceId(none), u"CorvanLabs.CorvanSearch");

  // Every variable is set to a non-empty value. The instance name is appended to the base id after
  // a dot, and the index path keeps its trailing backslash.
  LaunchEnvironment all = Read({{u"CORVAN_SEARCH_SETTINGS_KEY", u"Software\\CorvanTest"},
                                {u"CORVAN_SEARCH_PARK", u"1"},
                                {u"CORVAN_SEARCH_INSTANCE", u"e2e"},
                                {u"CORVAN_SEARCH_INDEX", u"D:\\idx\\"},
                                {u"CORVAN_SEARCH_TRACE", u"C:\\t.txt"}});
  EXPECT_TRUE(all.Automation());
  EXPECT_EQ(all.settingsKey, u"Software\\CorvanTest");
  EXPECT_TRUE(all.park);
  EXPECT_EQ(InstanceId(all), u"CorvanLabs.CorvanSearch.e2e");
  EXPECT_EQ(all.indexFolder, u"D:\\idx\\");
  EXPECT_EQ(all.traceFile, u"C:\\t.txt");

  // Park is compared exactly with "1": padding, other truthy words, "11" and empty all leave it
  // off.
  for (std::u16string park : {u"0", u"true", u"1 ", u" 1", u"11", u""}) {
    EXPECT_FALSE(Read({{u"CORVAN_SEARCH_PARK", park}}).park) << testing::PrintToString(park);
  }
  // Empty, or too long for the platform's 1024-character buffer: unset.
  LaunchEnvironment empty = Read({{u"CORVAN_SEARCH_SETTINGS_KEY", u""}, {u"CORVAN_SEARCH_INSTANCE", u""}});
  EXPECT_FALSE(empty.Automation());
  EXPECT_EQ(InstanceId(empty), u"CorvanLabs.CorvanSearch");
  // The limit is on length alone: 1024 characters reads as unset, while 1023 is kept whole.
  EXPECT_FALSE(Read({{u"CORVAN_SEARCH_TRACE", std::u16string(1024, u'a')}}).traceFile);
  EXPECT_EQ(Read({{u"CORVAN_SEARCH_TRACE", std::u16string(1023, u'a')}}).traceFile->size(), 1023u);
}

TEST(IndexFolderTest, GivenFolderIsUsedVerbatimElseTheLocalApplicationData) {
  std::vector<std::u16string> created;
  auto create = [&](const std::u16string& folder) { created.push_back(folder); };

  // A given index folder is returned as written, trailing backslash included, and createFolder is
  // never called for it.
  LaunchEnvironment given = Read({{u"CORVAN_SEARCH_INDEX", u"E:\\My Index\\"}});
  EXPECT_EQ(IndexFolderFor(given, u"C:\\Users\\u\\AppData\\Local", create), u"E:\\My Index\\");
  EXPECT_TRUE(created.empty());

  LaunchEnvironment none = Read({});
  EXPECT_EQ(IndexFolderFor(none, u"C:\\Users\\u\\AppData\\Local", create),
            u"C:\\Users\\u\\AppData\\Local\\CorvanSearch\\Index");
  // Only the CorvanSearch folder under the local application data is handed to createFolder, not
  // its Index child.
  EXPECT_EQ(created, std::vector<std::u16string>{u"C:\\Users\\u\\AppData\\Local\\CorvanSearch"});

  // With no local application data folder and no variable, the result is the empty string.
  EXPECT_EQ(IndexFolderFor(none, std::nullopt, create), u"");
}

TEST(IndexerOptionsTest, BuiltFromTheSettings) {
  Settings settings;
  settings.allDisks = true;
  settings.folders = {u"D:\\Docs"};
  // The duplicate skipped folder is kept as given; the index folder is appended after the skipped
  // folders.
  settings.skipped = {u"C:\\Temp", u"C:\\Temp"};
  settings.allFiles = false;
  IndexerOptions all = IndexerOptionsFrom(settings, u"C:\\Local\\CorvanSearch\\Index");
  // With allDisks set, the chosen folders are ignored and roots stay empty.
  EXPECT_TRUE(all.roots.empty());
  EXPECT_EQ(all.skipped, (std::vector<std::u16string>{u"C:\\Temp", u"C:\\Temp", u"C:\\Local\\CorvanSearch\\Index"}));
  // Zero reader threads is the value expected for automatic threading.
  EXPECT_EQ(all.readerThreads, 0u);
  EXPECT_FALSE(all.allFiles);

  settings.allDisks = false;
  EXPECT_EQ(IndexerOptionsFrom(settings, u"X").roots, std::vector<std::u16string>{u"D:\\Docs"});
  settings.folders.clear();
  // Without allDisks, the chosen folders are copied as roots, so an empty list gives empty roots
  // rather than a fallback.
  EXPECT_TRUE(IndexerOptionsFrom(settings, u"X").roots.empty());
}

}  // namespace
}  // namespace Corvan::Search::App
