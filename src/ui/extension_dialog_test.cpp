/*
 * Checks the extension helpers against a table of inputs, then drives the dialog and the folder
 * list through fake text, platform and window services. For dialogs, onDialog runs while the modal
 * is up: it types into or clicks on the fake host, reads modalResults to see whether the dialog
 * closed, and the value of ShowModal or AskExtensions is checked once it returns. The folder list
 * tests install a ScopedFolderPicker that answers from a queue and records each title and owner it
 * is given.
 */
#include "ui/extension_dialog.h"

#include <gtest/gtest.h>

#include "app/messages.h"
#include "ui/folder_list.h"
#include "ui/views_test_support.h"
#include "widget/testing/fake_platform_services.h"
#include "widget/testing/fake_text_engine.h"
#include "widget/testing/fake_window_services.h"

namespace Corvan::Search::App {
namespace {

namespace W = ::Corvan::Widget;
using Testing::ClickOn;
using Testing::FindById;
using W::Testing::FakeDialogWindow;
using Strings = std::vector<std::u16string>;

// The cases cover empty and separator-only text, a lone "*", stacked leading dots, repeats in
// mixed case, an inner dot that must survive, and a non-ASCII capital that must be lowered.
TEST(ParseExtensionsTest, SplitsTrimsLowerCasesAndDropsRepeats) {
  struct Case {
    std::u16string text;
    Strings extensions;
  } cases[] = {
      {u"*.Java; .KT,xml  java", {u"java", u"kt", u"xml"}},
      {u"", {}},
      {u" ,;\t ", {}},
      {u"*", {}},
      {u"..*.TXT", {u"txt"}},
      {u"\tHWP,,hwpx;HwP", {u"hwp", u"hwpx"}},
      {u"tar.gz", {u"tar.gz"}},
      {u"ÄRZTE", {u"ärzte"}},
  };
  for (const Case& c : cases) {
    // Each case's text, narrowed code unit by code unit, labels a failing comparison.
    EXPECT_EQ(ParseExtensions(c.text), c.extensions) << std::string(c.text.begin(), c.text.end());
  }
  EXPECT_EQ(JoinExtensions({u"java", u"kt", u"xml"}), u"java, kt, xml");
  EXPECT_EQ(JoinExtensions({}), u"");
  // Only exe and zip are expected to map to DocKind::None; their order follows the input.
  EXPECT_EQ(NotIndexedExtensions({u"exe", u"docx", u"zip", u"pdf", u"hwp", u"java"}), (Strings{u"exe", u"zip"}));
}

// The scoped fakes replace the text engine, platform and window services for each test's lifetime;
// owner is the window that owns the dialogs.
struct ExtensionDialogTest : ::testing::Test {
  W::Testing::ScopedFakeTextEngine engine;
  W::Testing::ScopedFakePlatformServices platform;
  W::Testing::ScopedFakeWindowServices windows;
  W::Testing::TestHost owner;

  static void Type(W::Testing::TestHost& host, std::u16string_view text) {
    // Sends one code unit at a time, as keystrokes to the focused widget.
    for (char16_t u : text) host.Type(u);
  }
};

TEST_F(ExtensionDialogTest, TypedExtensionsComeBackNormalised) {
  std::u16string title;
  windows->onDialog = [&](FakeDialogWindow& d) {
    title = d.options.title;
    // 440 is ExtensionDialog::kWidth.
    EXPECT_EQ(d.options.clientSize.width, 440);
    auto* box = FindById<W::Input::TextBox>(d.testHost, u"extensions.text");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(d.testHost.Focused(), box);
    EXPECT_EQ(box->placeholder(), Text(Str::ExtensionsExample));
    EXPECT_EQ(box->AccessName(), Text(Str::ExtensionsTitle));
    Type(d.testHost, u"*.Java; .KT,xml  java");  // replaces the selected old text
    // Enter activates the default button, which is OK.
    d.testHost.PressKey(W::Key::Enter);
  };
  // The initial "txt, md" was selected, so the typed text replaced it before normalisation.
  EXPECT_EQ(AskExtensions(&owner, u"txt, md"), u"java, kt, xml");
  EXPECT_EQ(title, Text(Str::ExtensionsTitle));
}

TEST_F(ExtensionDialogTest, ANotIndexedExtensionKeepsTheDialogOpenUntilCorrected) {
  // Built directly, not through AskExtensions, so the callback can reach its text box, note and
  // buttons.
  ExtensionDialog dialog(u"");
  windows->onDialog = [&](FakeDialogWindow& d) {
    auto* box = dialog.textBox();
    W::Label* error = dialog.errorNote();
    EXPECT_FALSE(error->visible());
    Type(d.testHost, u"docx exe, ZIP");
    ClickOn(d.testHost, dialog.okButton());
    // No modal result means EndModal was not called after the failed Accept.
    EXPECT_TRUE(d.testHost.modalResults.empty()) << "the dialog stays open";
    EXPECT_TRUE(error->visible());
    EXPECT_EQ(error->text(), Format(Str::ExtensionsNotIndexed, {u"exe, zip"}));

    // SetText replaces the whole value without going through keystrokes.
    box->SetText(u"docx, hwp");
    ClickOn(d.testHost, dialog.okButton());
    // 1 is the dialog's kOk.
    EXPECT_EQ(d.testHost.modalResults, (std::vector<int32_t>{1}));
    EXPECT_FALSE(error->visible());
  };
  EXPECT_EQ(dialog.ShowModal(&owner), u"docx, hwp");
}

TEST_F(ExtensionDialogTest, CancelAnswersNothingEvenAfterAnError) {
  // "exe" is not indexed, so the first OK fails and shows the note before Cancel is clicked.
  ExtensionDialog dialog(u"exe");
  windows->onDialog = [&](FakeDialogWindow& d) {
    ClickOn(d.testHost, dialog.okButton());
    EXPECT_TRUE(dialog.errorNote()->visible());
    ClickOn(d.testHost, dialog.cancelButton());
  };
  EXPECT_EQ(dialog.ShowModal(&owner), std::nullopt);
}

// ---- Folder list ----

struct FolderListTest : ::testing::Test {
  W::Testing::ScopedFakeTextEngine engine;
  W::Testing::TestHost host;
  FolderList list;
  // Each picker call takes the front answer; an empty queue answers nothing.
  std::vector<std::optional<std::u16string>> answers;  // the picker's answers, in order
  std::vector<std::u16string> titles;
  std::vector<W::Host*> owners;
  ScopedFolderPicker picker{[this](W::Host* owner, const std::u16string& title, const std::u16string&) {
    titles.push_back(title);
    owners.push_back(owner);
    auto answer = answers.empty() ? std::nullopt : answers.front();
    if (!answers.empty()) answers.erase(answers.begin());
    return answer;
  }};

  // Entries are set before Build because the rows read entries by reference and Build reloads the
  // view.
  void Mount(Strings entries) {
    list.entries = std::move(entries);
    host.SetRoot(list.Build(u"Folders to skip", u"settings.skipped"));
    host.Layout();
  }
};

TEST_F(FolderListTest, BuildsAListWithButtonsAndIds) {
  Mount({u"C:\\A", u"D:\\B"});
  auto* view = FindById<W::List::ListView>(host, u"settings.skipped.list");
  ASSERT_EQ(view, list.list());
  EXPECT_EQ(FindById(host.root(), u"settings.skipped.add"), list.addButton());
  EXPECT_EQ(FindById(host.root(), u"settings.skipped.remove"), list.removeButton());
  EXPECT_EQ(view->name(), u"Folders to skip");
  // 84 is FolderList::kListHeight.
  EXPECT_EQ(view->size().height, 84);
  EXPECT_EQ(view->AccessRowCount(), 2);
  EXPECT_EQ(view->dataSource()->CellText(1, 0), u"D:\\B");
  // Row 2 lies past the two entries, so it reads as empty.
  EXPECT_EQ(view->dataSource()->CellText(2, 0), u"");
  EXPECT_EQ(list.addButton()->text(), Text(Str::SettingsAddFolder));
}

TEST_F(FolderListTest, AddingAFolderTwiceInAnyLetterCaseKeepsOne) {
  Mount({});
  // Three spellings of one folder, a cancelled pick, an empty answer and a new folder: only the
  // first spelling and the new folder are kept, yet all six clicks reach the picker.
  answers = {u"C:\\Work", u"c:\\work", u"C:\\WORK", std::nullopt, u"", u"D:\\Other"};
  for (int i = 0; i < 6; ++i) ClickOn(host, list.addButton());
  EXPECT_EQ(list.entries, (Strings{u"C:\\Work", u"D:\\Other"}));
  EXPECT_EQ(list.list()->AccessRowCount(), 2);
  ASSERT_EQ(titles.size(), 6u);
  EXPECT_EQ(titles[0], Text(Str::SettingsAddFolder));
  EXPECT_EQ(owners[0], &host) << "the picker belongs to the list's window";
}

TEST_F(FolderListTest, RemoveFollowsTheSelectionAndIsOffAfterTheLastEntry) {
  Mount({u"C:\\A", u"C:\\B"});
  EXPECT_FALSE(list.removeButton()->enabled()) << "nothing selected";
  list.list()->SelectOnly(1);
  EXPECT_TRUE(list.removeButton()->enabled());
  ClickOn(host, list.removeButton());
  EXPECT_EQ(list.entries, (Strings{u"C:\\A"}));
  EXPECT_FALSE(list.removeButton()->enabled()) << "the reload clears the selection";
  list.list()->SelectOnly(0);
  ClickOn(host, list.removeButton());
  EXPECT_TRUE(list.entries.empty());
  EXPECT_FALSE(list.removeButton()->enabled());
  // With no entries and no focus row, RemoveFocused changes nothing.
  list.RemoveFocused();
  EXPECT_TRUE(list.entries.empty());
}

TEST_F(FolderListTest, DisablingTurnsOffTheListAndBothButtons) {
  Mount({u"C:\\A"});
  list.list()->SelectOnly(0);
  list.SetEnabled(false);
  EXPECT_FALSE(list.list()->enabled());
  EXPECT_FALSE(list.addButton()->enabled());
  EXPECT_FALSE(list.removeButton()->enabled());
  list.SetEnabled(true);
  EXPECT_TRUE(list.addButton()->enabled());
  // The selection survives disabling, so Remove comes back on with the list.
  EXPECT_TRUE(list.removeButton()->enabled()) << "the selection was kept";
}

}  // namespace
}  // namespace Corvan::Search::App
