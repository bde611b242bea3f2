/*
 * Drives the settings dialog through fake text, platform and window services, backed by an
 * in-memory registry. The fixture wires a SettingsStore to that registry and gives the services a
 * callback that counts usage-statistics stops. A folder picker returns whatever pickerAnswer
 * holds. Run installs a play function on the fake window services, so it acts on the shown dialog,
 * then calls RunSettingsDialog. The tests find widgets by automation id, click them, and check the
 * restart answer, the record and what reached the registry.
 */
#include "ui/settings_dialog.h"

#include <gtest/gtest.h>

#include "app/messages.h"
#include "index/index_store.h"
#include "kit/memory_registry.h"
#include "platform/folder_bytes.h"
#include "testing/temp_folder.h"
#include "ui/views_test_support.h"
#include "widget/testing/fake_platform_services.h"
#include "widget/testing/fake_text_engine.h"
#include "widget/testing/fake_window_services.h"

namespace Corvan::Search::App {
namespace {

namespace W = ::Corvan::Widget;
using Testing::ClickOn;
using Testing::FindById;
using W::Kit::MemoryRegistry;
using W::Kit::RegistryRoot;
using W::Testing::FakeDialogWindow;
using Strings = std::vector<std::u16string>;

// The store's key in the fake registry; Saved checks that it exists.
constexpr std::u16string_view kKey = u"Software\\CorvanSearchTest";
// RunValueExists looks for the start-with-Windows value under this key.
constexpr std::u16string_view kRunKey = u"Software\\CorvanSearchTest\\Run";

struct SettingsDialogTest : ::testing::Test {
  W::Testing::ScopedFakeTextEngine engine;
  W::Testing::ScopedFakePlatformServices platform;
  W::Testing::ScopedFakeWindowServices windows;
  W::Testing::TestHost owner;
  MemoryRegistry registry;
  SettingsStore store{registry, SettingsLocation::For(std::u16string(kKey)), u"C:\\CorvanSearch.exe"};
  int usageStops = 0;
  // With a null env, RunSettingsDialog shows a size of 0 in every test except the index-size test,
  // which sets env itself.
  SettingsDialogServices services{&store, u"", nullptr, [this] { ++usageStops; }};
  std::optional<std::u16string> pickerAnswer;
  // Tests set pickerAnswer before clicking an add button; the picker returns it unchanged for each
  // click.
  ScopedFolderPicker picker{[this](W::Host*, const std::u16string&, const std::u16string&) { return pickerAnswer; }};

  // A fresh MemoryRegistry has no key, so this is true only after the store has saved.
  bool Saved() const { return registry.HasKey(RegistryRoot::CurrentUser, kKey); }
  bool RunValueExists() const { return registry.Get(RegistryRoot::CurrentUser, kRunKey, kRunValueName).has_value(); }

  // Runs the dialog with `play` acting in it.
  bool Run(Settings& settings, std::function<void(FakeDialogWindow&)> play, bool hotkeyConflict = false) {
    // play receives the fake dialog window, whose testHost holds the dialog's widget tree.
    windows->onDialog = std::move(play);
    return RunSettingsDialog(&owner, settings, hotkeyConflict, services);
  }

  template <class T>
  static T* Get(FakeDialogWindow& d, std::u16string_view id) {
    // A missing id is reported as a failure that names the id.
    T* found = FindById<T>(d.testHost, id);
    EXPECT_NE(found, nullptr) << std::string(id.begin(), id.end());
    return found;
  }
  static void Click(FakeDialogWindow& d, std::u16string_view id) { ClickOn(d.testHost, Get<W::Widget>(d, id)); }
};

// allFiles keeps its default, which this test expects the box to show as Set.
TEST_F(SettingsDialogTest, OpensWithTheRecordsChoicesAndTheEnablingRule) {
  Settings settings;
  settings.allDisks = false;
  settings.folders = {u"C:\\Docs"};
  settings.skipped = {u"C:\\Docs\\Old"};
  settings.hotkey = false;
  settings.usageStats = false;
  Run(settings, [&](FakeDialogWindow& d) {
    EXPECT_EQ(d.options.title, Text(Str::SettingsTitle));
    EXPECT_EQ(d.options.clientSize.width, 720);
    EXPECT_FALSE(Get<W::RadioButton>(d, u"settings.allDisks")->checked());
    EXPECT_TRUE(Get<W::RadioButton>(d, u"settings.chosenFolders")->checked());
    EXPECT_EQ(Get<W::CheckBox>(d, u"settings.hotkey")->checkState(), W::CheckState::Clear);
    EXPECT_EQ(Get<W::CheckBox>(d, u"settings.allFiles")->checkState(), W::CheckState::Set);
    EXPECT_EQ(Get<W::CheckBox>(d, u"settings.usageStats")->checkState(), W::CheckState::Clear);
    EXPECT_EQ(Get<W::CheckBox>(d, u"settings.startWithWindows")->checkState(), W::CheckState::Clear);
    EXPECT_EQ(Get<W::Widget>(d, u"settings.folders.list")->AccessRowCount(), 1);
    EXPECT_EQ(Get<W::Widget>(d, u"settings.skipped.list")->AccessRowCount(), 1);

    auto* folders = Get<W::Widget>(d, u"settings.folders.list");
    auto* add = Get<W::Button>(d, u"settings.folders.add");
    auto* remove = Get<W::Button>(d, u"settings.folders.remove");
    EXPECT_TRUE(folders->enabled() && add->enabled());
    // The remove button stays disabled until a row is selected.
    EXPECT_FALSE(remove->enabled()) << "nothing selected";
    static_cast<W::List::ListView*>(folders)->SelectOnly(0);
    EXPECT_TRUE(remove->enabled());

    // Choosing all disks disables the folder list and both of its buttons.
    Click(d, u"settings.allDisks");
    EXPECT_FALSE(folders->enabled() || add->enabled() || remove->enabled());
    EXPECT_TRUE(Get<W::Button>(d, u"settings.skipped.add")->enabled()) << "the skipped list is always on";
    Click(d, u"settings.chosenFolders");
    EXPECT_TRUE(folders->enabled() && add->enabled());
  });
}

TEST_F(SettingsDialogTest, NotesFollowTheRecordAndTheHotkeyConflict) {
  struct Case {
    bool conflict;
    bool hotkey;
    bool noteShown;
  } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
  for (const Case& c : cases) {
    // The note under the skipped folders follows allFiles; the cases vary it with the hotkey.
    SettingsDialog dialog(Settings{.allFiles = c.hotkey, .hotkey = c.hotkey}, c.conflict, false, u"size");
    EXPECT_EQ(dialog.hotkeyNote() != nullptr, c.noteShown) << c.conflict << c.hotkey;
    if (dialog.hotkeyNote()) {
      EXPECT_EQ(dialog.hotkeyNote()->text(), Text(Str::SettingsHotkeyTaken));
    }
    EXPECT_EQ(dialog.skippedNote()->text(), Text(c.hotkey ? Str::SettingsNameOnlyNote : Str::SettingsSkippedNote));
    EXPECT_EQ(dialog.indexSizeNote()->text(), u"size");
  }
}

// From a default record, choosing "only these folders" without adding one still stores allDisks.
// Because allDisks does not change, there is no restart, but the record is saved.
TEST_F(SettingsDialogTest, OnlyTheseFoldersWithAnEmptyListStoresAllDisks) {
  Settings settings;
  bool restart = Run(settings, [&](FakeDialogWindow& d) {
    Click(d, u"settings.chosenFolders");
    Click(d, u"settings.ok");
  });
  EXPECT_FALSE(restart);
  EXPECT_TRUE(settings.allDisks);
  EXPECT_TRUE(Saved());
  EXPECT_TRUE(store.Load().allDisks);
}

TEST_F(SettingsDialogTest, AddingChosenFoldersRestartsTheIndexerAndIgnoresCaseDuplicates) {
  Settings settings;
  settings.folders = {u"C:\\Work"};
  bool restart = Run(settings, [&](FakeDialogWindow& d) {
    Click(d, u"settings.chosenFolders");
    // Differs from C:\Work only in case, so the row count stays 1 and the stored list keeps the
    // original spelling.
    pickerAnswer = u"c:\\WORK";
    Click(d, u"settings.folders.add");
    EXPECT_EQ(Get<W::Widget>(d, u"settings.folders.list")->AccessRowCount(), 1);
    pickerAnswer = u"D:\\Notes";
    Click(d, u"settings.folders.add");
    Click(d, u"settings.ok");
  });
  // The restart comes both from the added folder and from allDisks turning false.
  EXPECT_TRUE(restart);
  EXPECT_FALSE(settings.allDisks);
  EXPECT_EQ(settings.folders, (Strings{u"C:\\Work", u"D:\\Notes"}));
  EXPECT_EQ(store.Load().folders, settings.folders);
}

TEST_F(SettingsDialogTest, CancelAfterEditingBothListsChangesNothing) {
  Settings settings;
  settings.allDisks = false;
  settings.folders = {u"C:\\A"};
  settings.skipped = {u"C:\\A\\tmp"};
  const Settings before = settings;
  bool restart = Run(settings, [&](FakeDialogWindow& d) {
    pickerAnswer = u"E:\\New";
    Click(d, u"settings.folders.add");
    // pickerAnswer is still E:\New, so the skipped list gains a row too.
    Click(d, u"settings.skipped.add");
    Click(d, u"settings.startWithWindows");
    Click(d, u"settings.usageStats");
    Click(d, u"settings.cancel");
  });
  EXPECT_FALSE(restart);
  EXPECT_EQ(settings, before);
  // Nothing was written: no key, no Run value and no stop call.
  EXPECT_FALSE(Saved());
  EXPECT_FALSE(RunValueExists());
  EXPECT_EQ(usageStops, 0);

  // Escape closes the dialog like Cancel.
  EXPECT_FALSE(Run(settings, [&](FakeDialogWindow& d) { d.testHost.PressKey(W::Key::Escape); }));
  EXPECT_FALSE(Saved());
}

TEST_F(SettingsDialogTest, HotkeyOrUsageStatisticsAloneSaveWithoutRestart) {
  struct Case {
    const char16_t* box;
    bool Settings::*field;
    int stops;
  } cases[] = {{u"settings.hotkey", &Settings::hotkey, 0}, {u"settings.usageStats", &Settings::usageStats, 1}};
  for (const Case& c : cases) {
    // Each case gets its own registry, so Load sees only that case's save.
    MemoryRegistry fresh;
    SettingsStore freshStore{fresh, SettingsLocation::For(std::u16string(kKey)), u"C:\\CorvanSearch.exe"};
    services.store = &freshStore;
    usageStops = 0;
    Settings settings;
    bool restart = Run(settings, [&](FakeDialogWindow& d) {
      Click(d, c.box);
      Click(d, u"settings.ok");
    });
    EXPECT_FALSE(restart);
    EXPECT_FALSE(settings.*c.field);
    EXPECT_FALSE(freshStore.Load().*c.field) << "saved";
    EXPECT_EQ(usageStops, c.stops) << "statistics switched off get their last chance to go out";
  }
}

// The three runs share one record, so each starts from the previous run's saved choices.
TEST_F(SettingsDialogTest, SkippedFoldersAndNamesOfOtherFilesRestartTheIndexer) {
  Settings settings;
  pickerAnswer = u"C:\\Temp";
  EXPECT_TRUE(Run(settings, [&](FakeDialogWindow& d) {
    Click(d, u"settings.skipped.add");
    Click(d, u"settings.ok");
  }));
  EXPECT_EQ(settings.skipped, (Strings{u"C:\\Temp"}));
  EXPECT_TRUE(Run(settings, [&](FakeDialogWindow& d) {
    Click(d, u"settings.allFiles");
    Click(d, u"settings.ok");
  }));
  EXPECT_FALSE(settings.allFiles);
  // With no changes, OK still saves but answers false.
  EXPECT_FALSE(Run(settings, [&](FakeDialogWindow& d) { Click(d, u"settings.ok"); })) << "nothing changed";
}

// Checks the registration across three runs: it is written, kept, then removed.
TEST_F(SettingsDialogTest, StartWithWindowsIsWrittenOrRemovedOnlyWhenTheBoxDiffers) {
  Settings settings;
  Run(settings, [&](FakeDialogWindow& d) {
    EXPECT_EQ(Get<W::CheckBox>(d, u"settings.startWithWindows")->checkState(), W::CheckState::Clear);
    Click(d, u"settings.startWithWindows");
    Click(d, u"settings.ok");
  });
  EXPECT_TRUE(store.IsStartWithWindows());
  Run(settings, [&](FakeDialogWindow& d) {
    // The second run opens with the box Set, read from the registration the first run wrote.
    EXPECT_EQ(Get<W::CheckBox>(d, u"settings.startWithWindows")->checkState(), W::CheckState::Set)
        << "the box shows the registration";
    Click(d, u"settings.ok");
  });
  EXPECT_TRUE(store.IsStartWithWindows());
  Run(settings, [&](FakeDialogWindow& d) {
    Click(d, u"settings.startWithWindows");
    Click(d, u"settings.ok");
  });
  EXPECT_FALSE(RunValueExists());
}

// Builds a real index on disk and checks FolderBytes against a manual sum, including a nested
// folder. It then checks the rounding table and, last, the label text the dialog shows.
TEST_F(SettingsDialogTest, IndexSizeIsTheRoundedSizeOfEveryFileBelowTheIndexFolder) {
  Corvan::Testing::TempFolder folder;
  const std::u16string indexFolder = folder.Join(u"index");
  {
    IndexStore index;
    ASSERT_TRUE(index.Open(indexFolder));
    index.AddDocument({folder.Join(u"a.txt"), 10, 0, DocKind::Text}, u"some words to store");
    index.Close();
  }
  Platform::Env& env = *Platform::Env::Default();
  uint64_t listed = 0;
  // Sums the non-folder entries ListFolder reports before sub.new exists, so the 5 bytes below are
  // known to be extra.
  env.ListFolder(indexFolder, [&](const Platform::DirEntry& e) {
    if (!e.info.IsDirectory()) listed += e.info.size;
    return true;
  });
  ASSERT_GT(listed, 0u);
  const std::u16string sub = Platform::JoinPath(indexFolder, u"sub.new", Platform::kHostPathStyle);
  ASSERT_EQ(env.CreateFolder(sub), Platform::IoStatus::Ok);
  ASSERT_EQ(Platform::ReplaceFileContents(env, Platform::JoinPath(sub, u"x", Platform::kHostPathStyle),
                                          AsBytes("12345")),
            Platform::IoStatus::Ok);
  // Passing true makes FolderBytes count the file inside sub.new.
  EXPECT_EQ(Platform::FolderBytes(env, indexFolder, true), listed + 5) << "subfolders count";
  // A folder that does not exist measures 0.
  EXPECT_EQ(Platform::FolderBytes(env, folder.Join(u"missing"), true), 0u);

  struct Case {
    uint64_t bytes;
    std::u16string megabytes;
  } cases[] = {{0, u"0"}, {524287, u"0"}, {524288, u"1"}, {1572864, u"2"}, {2097152000, u"2,000"}};
  for (const Case& c : cases) {
    EXPECT_EQ(IndexSizeText(c.bytes, u"C:\\Index"), Format(Str::SettingsIndexSize, {c.megabytes, u"C:\\Index"}));
  }

  services.indexFolder = indexFolder;
  services.env = &env;
  Settings settings;
  std::u16string shown;
  // The index folder and the real env flow through RunSettingsDialog into the label.
  Run(settings, [&](FakeDialogWindow& d) { shown = Get<W::Label>(d, u"settings.indexSize")->text(); });
  EXPECT_EQ(shown, IndexSizeText(listed + 5, indexFolder));
}

}  // namespace
}  // namespace Corvan::Search::App
