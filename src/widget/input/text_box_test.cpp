/*
 * Tests TextBox input end to end through a TestHost, with fake text engine, platform and window
 * services installed for each test. The fixture builds a stack with two boxes so focus can move
 * between them. Its helpers type, press keys, compose IME text and read back text, caret, anchor
 * and menu state. The tests check text, caret and anchor, the undo stack, clipboard contents, menu
 * items and popups, and the canvas calls a frame records.
 */
#include "widget/input/text_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "widget/application.h"
#include "widget/input/context_menu.h"
#include "widget/stack.h"
#include "widget/testing/fake_platform_services.h"
#include "widget/testing/fake_text_engine.h"
#include "widget/testing/fake_window_services.h"
#include "widget/testing/test_host.h"
#include "widget/toolkit_text.h"

namespace Corvan::Widget::Input {
namespace {

using Testing::CanvasOp;
using Testing::ScopedFakePlatformServices;
using Testing::ScopedFakeTextEngine;
using Testing::ScopedFakeWindowServices;
using Testing::TestHost;

// The same raw key codes the input code matches.
constexpr uint32_t kBackspace = 8;
constexpr uint32_t kApps = 93;
constexpr uint8_t kShift = Modifier::Shift;
constexpr uint8_t kCtrl = Modifier::Ctrl;

// The fake engine: 7 DIPs per narrow character, 14 per wide one, lines 16.8 high.
constexpr float kNarrow = 7;
constexpr float kWide = 14;
// Multi-line heights in the tests are multiples of this plus the box's padding.
constexpr float kLine = 16.8f;

// The fakes are declared before host, so they are built first and destroyed last. The constructor
// lays out a 400 x 300 client with two boxes stacked in it.
struct TextBoxTest : ::testing::Test {
  TextBoxTest() {
    root = host.SetRoot(std::make_unique<Stack>(true, 0));
    host.SetClientSize({400, 300});
    box = root->AddChild(std::make_unique<TextBox>());
    other = root->AddChild(std::make_unique<TextBox>());
    host.Layout();
  }
  ~TextBoxTest() override {
    // Closing the menu and draining tasks runs or drops queued menu actions while the box and the
    // fakes still exist.
    if (box && box->contextMenu()) box->contextMenu()->Close();
    Application::Instance().DrainTasks();
  }

  void Focus() { box->Focus(FocusReason::Programmatic); }
  void Type(std::u16string_view text) {
    for (char16_t c : text) host.Type(c);
  }
  void Key(uint32_t key, uint8_t modifiers = 0) { host.PressKey(key, modifiers); }
  // A window point at text position `index` of a single-line box's text.
  Point At(float textX) const { return box->LocalToWindow({box->TextArea().x + textX, box->size().height / 2}); }
  // Places the IME caret after the text. With no attributes given, every character gets attribute
  // 0, which forms one run.
  void Compose(std::u16string text, std::vector<uint8_t> attributes = {}) {
    ImeEvent e;
    e.kind = ImeKind::Updated;
    e.text = std::move(text);
    e.caret = int32_t(e.text.size());
    e.attributes = attributes.empty() ? std::vector<uint8_t>(e.text.size(), 0) : std::move(attributes);
    host.Ime(e);
  }
  std::u16string Text() const { return box->Text(); }
  size_t Caret() const { return box->model().Caret(); }
  size_t Anchor() const { return box->model().Anchor(); }
  Testing::FakePopupSurface* MenuPopup() {
    auto open = windows->OpenPopups();
    // The most recently opened popup, or null when none is open.
    return open.empty() ? nullptr : open.back();
  }
  std::vector<bool> MenuEnabledStates() {
    std::vector<bool> states;
    // Separators are skipped, so the six entries are Undo, Cut, Copy, Paste, Delete and Select
    // All.
    for (const MenuItem& item : box->contextMenu()->items) {
      if (item.kind != MenuItemKind::Separator) states.push_back(item.enabled);
    }
    return states;
  }

  ScopedFakeTextEngine engine;
  ScopedFakePlatformServices platform;
  ScopedFakeWindowServices windows;
  TestHost host;
  Stack* root;
  TextBox* box;
  TextBox* other;
};

// ---- Keys ----

TEST_F(TextBoxTest, SingleLineKeyTable) {
  // Each case starts from its text with a given caret and anchor, presses one key and expects
  // text, caret and anchor.
  struct Case {
    const char* what;
    std::u16string text;
    size_t caret, anchor;
    uint32_t key;
    uint8_t modifiers;
    std::u16string expectedText;
    size_t expectedCaret, expectedAnchor;
  };
  const Case cases[] = {
      {"Left", u"abc", 2, 2, Key::Left, 0, u"abc", 1, 1},
      {"Left collapses a selection to its start", u"abc", 3, 1, Key::Left, 0, u"abc", 1, 1},
      {"Right collapses to the end", u"abc", 0, 2, Key::Right, 0, u"abc", 2, 2},
      {"Shift+Right extends", u"abc", 1, 1, Key::Right, kShift, u"abc", 2, 1},
      {"Ctrl+Right passes a word and what follows it", u"hello, world", 0, 0, Key::Right, kCtrl, u"hello, world", 7, 7},
      {"Ctrl+Left", u"hello, world", 12, 12, Key::Left, kCtrl, u"hello, world", 7, 7},
      {"Home", u"abc", 2, 2, Key::Home, 0, u"abc", 0, 0},
      {"Shift+End", u"abc", 1, 1, Key::End, kShift, u"abc", 3, 1},
      {"Backspace", u"abc", 2, 2, kBackspace, 0, u"ac", 1, 1},
      {"Ctrl+Backspace deletes the word", u"one two", 7, 7, kBackspace, kCtrl, u"one ", 4, 4},
      {"Delete", u"abc", 1, 1, Key::Delete, 0, u"ac", 1, 1},
      {"Ctrl+Delete", u"one two", 0, 0, Key::Delete, kCtrl, u"two", 0, 0},
      {"Delete removes the selection", u"abcd", 3, 1, Key::Delete, 0, u"ad", 1, 1},
      {"Ctrl+A", u"abc", 1, 1, 'A', kCtrl, u"abc", 3, 0},
      {"Up does nothing in one line", u"abc", 1, 1, Key::Up, 0, u"abc", 1, 1},
  };
  Focus();
  for (const Case& c : cases) {
    box->SetText(c.text);
    box->Focus(FocusReason::Programmatic);
    Key(Key::Home);
    // Home collapses any selection that SetText or focus left behind.
    Key(Key::Right, 0);  // leave any selection
    // Place caret and anchor.
    Key(Key::Home);
    // Right moves to the anchor, then Shift+Right or Shift+Left extends to the caret. For example,
    // anchor 1 and caret 3 is one Right and then two Shift+Right presses.
    for (size_t i = 0; i < c.anchor; ++i) Key(Key::Right);
    for (size_t i = c.anchor; i < c.caret; ++i) Key(Key::Right, kShift);
    for (size_t i = c.caret; i < c.anchor; ++i) Key(Key::Left, kShift);
    ASSERT_EQ(Caret(), c.caret) << c.what;
    ASSERT_EQ(Anchor(), c.anchor) << c.what;
    Key(c.key, c.modifiers);
    EXPECT_EQ(Text(), c.expectedText) << c.what;
    EXPECT_EQ(Caret(), c.expectedCaret) << c.what;
    EXPECT_EQ(Anchor(), c.expectedAnchor) << c.what;
  }
}

TEST_F(TextBoxTest, UndoRedoAndTheTimeOfTyping) {
  Focus();
  Type(u"ab");
  // Typing inside the merge window joins one undo step, so this gives two steps: "ab" and "c".
  host.now += 2;  // a pause longer than the merge window
  Type(u"c");
  EXPECT_EQ(box->model().UndoStack().size(), 2u);
  Key('Z', kCtrl);
  EXPECT_EQ(Text(), u"ab");
  Key('Z', kCtrl);
  EXPECT_EQ(Text(), u"");
  // Ctrl+Y and Ctrl+Shift+Z both redo, one step at a time.
  Key('Y', kCtrl);
  EXPECT_EQ(Text(), u"ab");
  Key('Z', kCtrl | kShift);
  EXPECT_EQ(Text(), u"abc");
}

TEST_F(TextBoxTest, KeysTheBoxLeavesToOthers) {
  Focus();
  box->SetText(u"abc");
  // PressKey reports whether the box handled the key, and false means it went on.
  EXPECT_FALSE(host.PressKey(Key::Enter)) << "Enter without onEnter";
  EXPECT_FALSE(host.PressKey(Key::Escape)) << "Escape without a composition";
  EXPECT_FALSE(host.PressKey('F', Modifier::Alt)) << "Alt combinations";
  EXPECT_FALSE(host.PressKey(229)) << "the IME's process key";
  EXPECT_FALSE(host.PressKey(45)) << "a plain Insert";
  int enters = 0;
  box->onEnter = [&] { ++enters; };
  EXPECT_TRUE(host.PressKey(Key::Enter));
  EXPECT_EQ(enters, 1);
}

TEST_F(TextBoxTest, CharactersFiltersAndSupplementaryPlanes) {
  Focus();
  // Type reports whether the character was handled. Tab, code 9, is declined like DEL.
  EXPECT_FALSE(host.Type(9)) << "control characters go on";
  EXPECT_FALSE(host.Type(127));
  box->charFilter = [](char16_t c) { return c != u'/'; };
  Type(u"a/b");
  EXPECT_EQ(Text(), u"ab");
  // A supplementary character arrives as one code point and is stored as a surrogate pair.
  host.Type(U'\U0001F600');
  EXPECT_EQ(Text(), u"ab\U0001F600");
  Key(kBackspace);
  EXPECT_EQ(Text(), u"ab") << "one backspace removes the whole pair";
  box->SetReadOnly(true);
  EXPECT_TRUE(host.Type(U'x')) << "a read-only box swallows characters";
  EXPECT_EQ(Text(), u"ab");
}

TEST_F(TextBoxTest, EditsNotifyButSetTextDoesNot) {
  int changes = 0;
  std::vector<std::u16string> messages;
  box->onTextChanged = [&] { ++changes; };
  // validate returns a message, and an empty message means valid.
  box->validate = [](const std::u16string& t) { return t.size() > 3 ? u"Too long" : u""; };
  box->onValidationChanged = [&](const std::u16string& m) { messages.push_back(m); };
  // SetText fires no onTextChanged, but it still validates and sets the help text.
  box->SetText(u"abcd");
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(box->validationMessage(), u"Too long");
  EXPECT_EQ(box->AccessHelpText(), u"Too long");
  Focus();
  Key(kBackspace);
  EXPECT_EQ(changes, 1);
  // The first message comes from SetText and the empty one from the backspace that brought the
  // length to 3.
  EXPECT_EQ(messages, (std::vector<std::u16string>{u"Too long", u""}));
  // An invalid box draws its outline and bar in the critical colour.
  box->SetText(u"abcdef");
  auto canvas = host.Frame();
  bool criticalOutline = false;
  for (const auto& call : canvas.CallsOf(CanvasOp::StrokeRoundedRect)) {
    criticalOutline = criticalOutline || call.color == host.theme().critical;
  }
  EXPECT_TRUE(criticalOutline);
}

TEST_F(TextBoxTest, AHandlerThatDestroysTheBoxStopsItSafely) {
  Focus();
  // The handler removes the box while an edit is being notified. Type must return without touching
  // the box again, and focus is cleared with it.
  box->onTextChanged = [&] {
    root->RemoveChild(box);
    box = nullptr;
  };
  Type(u"a");
  EXPECT_EQ(box, nullptr);
  EXPECT_EQ(host.Focused(), nullptr);
}

// ---- Clipboard ----

TEST_F(TextBoxTest, ClipboardRoundTripsAndItsRules) {
  Focus();
  // "hello" with two Shift+Left selects "lo". Pasting it at the start gives "lohello", and cutting
  // the final "o" leaves "lohell".
  Type(u"hello");
  Key(Key::Left, kShift);
  Key(Key::Left, kShift);
  Key('C', kCtrl);
  EXPECT_EQ(platform->clipboard, u"lo");
  Key(Key::Home);
  Key('V', kCtrl);
  EXPECT_EQ(Text(), u"lohello");
  Key(Key::End);
  Key(Key::Left, kShift);
  Key('X', kCtrl);
  EXPECT_EQ(Text(), u"lohell");
  EXPECT_EQ(platform->clipboard, u"o");

  // Single line: each run of line breaks becomes one space, as one undo step.
  box->SetText(u"");
  platform->clipboard = u"a\r\nb\n\nc";
  Key('V', kCtrl);
  EXPECT_EQ(Text(), u"a b c");
  EXPECT_EQ(box->model().UndoStack().back().kind, Models::EditKind::Other);

  // The maximum length cuts a paste.
  box->SetText(u"abcd");
  // With a maximum of 5, only "x" of "xyz" fits after "abcd".
  box->SetMaxLength(5);
  platform->clipboard = u"xyz";
  Key(Key::End);
  Key(45, kShift);  // Shift+Insert
  EXPECT_EQ(Text(), u"abcdx");

  // A failing clipboard leaves the text as it was.
  box->SetMaxLength(0);
  // Cut must not delete when the clipboard write fails. Paste must not insert when the clipboard
  // read fails.
  platform->clipboardFails = true;
  Key('A', kCtrl);
  Key('X', kCtrl);
  EXPECT_EQ(Text(), u"abcdx");
  Key(Key::End);
  Key('V', kCtrl);
  EXPECT_EQ(Text(), u"abcdx");
}

TEST_F(TextBoxTest, MultiLineClipboardUsesCrLf) {
  box->SetMultiLine(true);
  // The model stores both "\n" and "\r\n" as U+2028, and Text() gives them back as "\n".
  box->SetText(u"one\ntwo\r\nthree");
  EXPECT_EQ(box->model().Text(), u"one\u2028two\u2028three");
  EXPECT_EQ(Text(), u"one\ntwo\nthree");
  Focus();
  Key('A', kCtrl);
  Key('C', kCtrl);
  EXPECT_EQ(platform->clipboard, u"one\r\ntwo\r\nthree");
  // A lone "\r" also becomes a separator when pasted.
  platform->clipboard = u"x\ry\nz";
  Key('V', kCtrl);
  EXPECT_EQ(box->model().Text(), u"x\u2028y\u2028z");
}

TEST_F(TextBoxTest, APasswordBoxCopiesNothingAndItsMenuSaysSo) {
  box->SetPassword(true);
  box->SetText(u"secret");
  Focus();
  Key('A', kCtrl);
  platform->clipboard = u"before";
  Key('C', kCtrl);
  Key('X', kCtrl);
  EXPECT_EQ(platform->clipboard, u"before");
  EXPECT_EQ(Text(), u"secret");
  // A password box exposes no value to accessibility.
  EXPECT_EQ(box->AccessValue(), u"");
  Key(kApps);
  ASSERT_NE(box->contextMenu(), nullptr);
  // Undo, Cut, Copy, Paste, Delete, Select All.
  EXPECT_EQ(MenuEnabledStates(), (std::vector<bool>{false, false, false, true, true, true}));
}

// ---- Context menu ----

TEST_F(TextBoxTest, ContextMenuItemsFollowTheStateAndRunTheirCommands) {
  // The language is fixed so the menu texts can be compared. "&" marks access keys, and separators
  // appear as "|" because their text and shortcut are empty.
  ScopedUiLanguage english(UiLanguage::English);
  Focus();
  Key(kApps);
  ASSERT_NE(box->contextMenu(), nullptr);
  std::vector<std::u16string> texts;
  for (const MenuItem& item : box->contextMenu()->items) texts.push_back(item.text + u"|" + item.shortcut);
  EXPECT_EQ(texts, (std::vector<std::u16string>{u"&Undo|Ctrl+Z", u"|", u"Cu&t|Ctrl+X", u"&Copy|Ctrl+C",
                                                u"&Paste|Ctrl+V", u"&Delete|Del", u"|", u"Select &All|Ctrl+A"}));
  // An empty, unedited box enables only Paste.
  EXPECT_EQ(MenuEnabledStates(), (std::vector<bool>{false, false, false, true, false, false}));
  Key(Key::Escape);

  Type(u"word");
  Key(Key::Left, kShift);
  Key(kApps);
  EXPECT_EQ(MenuEnabledStates(), (std::vector<bool>{true, true, true, true, true, true}));
  // Delete by its access key: the selection goes, after the menu closed.
  Key('D');
  EXPECT_EQ(Text(), u"word");
  Application::Instance().DrainTasks();
  EXPECT_EQ(Text(), u"wor");

  box->SetReadOnly(true);
  Key('A', kCtrl);
  Key(kApps);
  // A read-only box with everything selected enables only Copy and Select All.
  EXPECT_EQ(MenuEnabledStates(), (std::vector<bool>{false, false, true, false, false, true}));
}

TEST_F(TextBoxTest, TheKeyboardMenuOpensAtTheCaretTheMouseMenuAtThePointer) {
  // The host adds this offset when converting window points to screen points.
  host.screenOffset = {100, 200};
  Focus();
  Type(u"abc");
  Key(kApps);
  Rect caret = box->CaretRect();
  // The keyboard menu opens at the bottom-left of the caret.
  Point expected = box->LocalToWindow({caret.x, caret.Bottom()}) + host.screenOffset;
  ASSERT_NE(MenuPopup(), nullptr);
  EXPECT_EQ(MenuPopup()->ScreenRect().x, expected.x);
  EXPECT_EQ(MenuPopup()->ScreenRect().y, expected.y);
  Key(Key::Escape);
  Key(121, kShift);  // Shift+F10
  EXPECT_NE(MenuPopup(), nullptr);
  Key(Key::Escape);

  host.Press(At(10), PointerButton::Right);
  EXPECT_EQ(MenuPopup(), nullptr) << "the menu opens on release";
  host.Release(At(10), PointerButton::Right);
  ASSERT_NE(MenuPopup(), nullptr);
  // The pointer menu opens at the release point, shifted by the 100 DIP screen offset.
  EXPECT_EQ(MenuPopup()->ScreenRect().x, At(10).x + 100);
  box->SetContextMenuEnabled(false);
  Key(Key::Escape);
  // With the menu disabled, the Apps key opens nothing.
  Key(kApps);
  EXPECT_EQ(MenuPopup(), nullptr);
}

// ---- Pointer ----

TEST_F(TextBoxTest, ClicksDoubleClicksAndDrags) {
  box->SetText(u"one two three");
  host.Layout();
  // At takes a DIP offset from the text area's left edge. 15 DIPs falls in the leading half of the
  // third character, so the caret lands at 2. 25 DIPs lies 4 DIPs into the 21 to 28 span of 'e',
  // its trailing half, so the caret lands at 4.
  host.Click(At(2 * kNarrow + 1));
  EXPECT_EQ(Caret(), 2u);
  EXPECT_FALSE(box->model().HasSelection()) << "clicking into a box does not select all";
  host.Click(At(3 * kNarrow + 4));  // the trailing half of 'e'
  EXPECT_EQ(Caret(), 4u);
  // The pointer event fields are position, button, modifiers and click count. Shift+click at 35
  // DIPs extends the selection from the anchor at 4 to 5.
  host.PointerDown({At(5 * kNarrow), PointerButton::Left, kShift, 1});
  host.Release(At(5 * kNarrow));
  EXPECT_EQ(Anchor(), 4u);
  EXPECT_EQ(Caret(), 5u);
  // Double click selects the word.
  host.PointerDown({At(5 * kNarrow + 1), PointerButton::Left, 0, 2});
  host.Release(At(5 * kNarrow + 1));
  EXPECT_EQ(Anchor(), 4u);
  EXPECT_EQ(Caret(), 7u);
  // A right press inside the selection keeps it; outside it moves the caret.
  host.Press(At(5 * kNarrow + 1), PointerButton::Right);
  host.Release(At(5 * kNarrow + 1), PointerButton::Right);
  EXPECT_TRUE(box->model().HasSelection());
  Key(Key::Escape);
  // 71 DIPs lies just past the start of index 10, outside the selection 4 to 7.
  host.Press(At(10 * kNarrow + 1), PointerButton::Right);
  EXPECT_EQ(Caret(), 10u);
  EXPECT_FALSE(box->model().HasSelection());
  host.Release(At(10 * kNarrow + 1), PointerButton::Right);
  Key(Key::Escape);
  // Dragging selects.
  host.Press(At(1));
  host.Move(At(3 * kNarrow + 1));
  host.Release(At(3 * kNarrow + 1));
  EXPECT_EQ(Anchor(), 0u);
  EXPECT_EQ(Caret(), 3u);
}

TEST_F(TextBoxTest, TabFocusSelectsAllAndTheCaretBlinksAtThePlatformRate) {
  box->SetText(u"abc");
  platform->caretBlink = 0.5;
  // Keyboard focus through MoveFocus selects all of "abc".
  host.MoveFocus(true);
  ASSERT_EQ(host.Focused(), box);
  EXPECT_EQ(Anchor(), 0u);
  EXPECT_EQ(Caret(), 3u);
  EXPECT_TRUE(box->caretVisible());
  host.AdvanceTime(0.5);
  EXPECT_FALSE(box->caretVisible());
  host.AdvanceTime(0.5);
  EXPECT_TRUE(box->caretVisible());
  host.AdvanceTime(0.3);
  // Typing at 0.3 s restarts the blink, so the caret is still visible at 0.6 s, although that is
  // past the 0.5 s period.
  Type(u"x");
  EXPECT_TRUE(box->caretVisible());
  host.AdvanceTime(0.3);
  EXPECT_TRUE(box->caretVisible()) << "typing restarts the blink";
  host.MoveFocus(true);
  ASSERT_EQ(host.Focused(), other);
  // Only the timer of the other box, which now has focus, remains.
  EXPECT_EQ(host.TimerCount(), 1u) << "only the focused box blinks";
  platform->caretBlink = 0;
  // A blink rate of 0 creates no timer.
  box->Focus(FocusReason::Pointer);
  EXPECT_EQ(host.TimerCount(), 0u) << "a caret that does not blink";
}

// ---- IME ----

TEST_F(TextBoxTest, AKoreanSyllableIsComposedAndCommittedByAClick) {
  Focus();
  Type(u"a ");
  // The pause keeps "a " and the syllable in separate undo steps.
  host.now += 2;  // the syllable is a step of its own
  Compose(u"\u314E");
  // Each jamo stage replaces the composition in place.
  Compose(u"\uD558");
  Compose(u"\uD55C");
  EXPECT_EQ(Text(), u"a \uD55C");
  EXPECT_TRUE(box->model().composition().active);
  EXPECT_EQ(box->model().UndoStack().size(), 1u) << "jamo never reach the history";
  host.Click(At(0));
  // The click commits the composition by telling the IME to complete, with true. The caret then
  // moves to 0.
  EXPECT_EQ(host.compositionEnds, (std::vector<bool>{true})) << "the IME is told to complete";
  EXPECT_FALSE(box->model().composition().active);
  EXPECT_EQ(Text(), u"a \uD55C");
  EXPECT_EQ(Caret(), 0u);
  ASSERT_EQ(box->model().UndoStack().size(), 2u);
  EXPECT_EQ(box->model().UndoStack().back().inserted, u"\uD55C");
  Key('Z', kCtrl);
  EXPECT_EQ(Text(), u"a ") << "the syllable is undone as one";
}

TEST_F(TextBoxTest, EscapeCancelsACompositionAndArrowsOrFocusLossCommitIt) {
  Focus();
  Type(u"ab");
  Key(Key::Left, kShift);
  Compose(u"\u3131");
  // The composition replaces the selected "b".
  EXPECT_EQ(Text(), u"a\u3131") << "the composition replaces the selection";
  EXPECT_TRUE(host.PressKey(Key::Escape));
  EXPECT_EQ(Text(), u"ab");
  // Escape restores the text and ends the composition with false, a cancel.
  EXPECT_EQ(host.compositionEnds, (std::vector<bool>{false}));
  // The IME's end notice that follows finds nothing to commit.
  host.Ime({ImeKind::Ended});
  EXPECT_EQ(Text(), u"ab");

  Key(Key::End);
  Compose(u"\uAC00");
  // The composition at position 2 is committed, putting the caret at 3, and Left then moves the
  // caret to 2.
  Key(Key::Left);
  EXPECT_EQ(Text(), u"ab\uAC00");
  EXPECT_EQ(Caret(), 2u) << "committed, then moved";

  // Composing at position 2 inserts before U+AC00, and focus moving to the other box commits it.
  Compose(u"\uB098");
  other->Focus(FocusReason::Keyboard);
  EXPECT_EQ(Text(), u"ab\uB098\uAC00");
  EXPECT_FALSE(box->model().composition().active);
}

TEST_F(TextBoxTest, TheImesResultAndEndEventsCommit) {
  Focus();
  Compose(u"\u306B");
  // The Committed event's text replaces the composition text.
  host.Ime({ImeKind::Committed, u"\u4E8C"});
  EXPECT_EQ(Text(), u"\u4E8C");
  Compose(u"\u307B");
  host.Ime({ImeKind::Ended});
  EXPECT_EQ(Text(), u"\u4E8C\u307B");
  Compose(u"x");
  // Composing an empty string empties the composition, so Ended cancels it instead of committing.
  Compose(u"");
  host.Ime({ImeKind::Ended});
  EXPECT_EQ(Text(), u"\u4E8C\u307B") << "an emptied composition ends as nothing";
  ASSERT_EQ(box->model().UndoStack().size(), 1u);
  // Both commits happen inside the merge window, so they form one step.
  EXPECT_EQ(box->model().UndoStack().back().inserted, u"\u4E8C\u307B") << "only results reach the history";
}

TEST_F(TextBoxTest, CompositionRunsArePaintedWithTheirUnderlines) {
  Focus();
  Type(u"a");
  // Japanese conversion: the first clause targeted, the second converted.
  Compose(u"\u65E5\u672C\u8A9E", {1, 2, 2});
  auto canvas = host.Frame();
  Rect area = box->TextArea();
  std::vector<Rect> accentFills;
  std::vector<Rect> underlines;
  for (const auto& call : canvas.CallsOf(CanvasOp::FillRect)) {
    if (call.color == host.theme().accent.WithAlpha(0.4f)) accentFills.push_back(call.rect);
    if (call.color == host.theme().textPrimary && call.rect.height <= 2 && call.rect.width > 1) {
      underlines.push_back(call.rect);
    }
  }
  ASSERT_EQ(accentFills.size(), 1u);
  // The target fill starts after the narrow 'a', at 7 DIPs, and spans one wide character of 14
  // DIPs.
  EXPECT_EQ(accentFills[0].x, area.x + kNarrow);
  EXPECT_EQ(accentFills[0].width, kWide);
  ASSERT_EQ(underlines.size(), 2u);
  EXPECT_EQ(underlines[0].height, 2) << "the target clause is underlined thick";
  EXPECT_EQ(underlines[1].height, 1);
  EXPECT_EQ(underlines[1].width, 2 * kWide);
  // The host learns where the caret is for the candidate window.
  EXPECT_GT(host.textInputUpdates, 0);
  // The caret reported to the host sits at the end of the composition: 7 + 3 × 14 = 49 DIPs into
  // the text area.
  EXPECT_EQ(host.FocusedCaretRect().x, box->LocalToWindow({area.x + kNarrow + 3 * kWide, 0}).x);
}

// ---- Multi-line ----

TEST_F(TextBoxTest, MultiLineEnterVerticalMovesAndTheWheel) {
  box->SetMultiLine(true);
  box->SetVisibleLines(3);
  host.Layout();
  // Three lines of 16.8 DIPs, plus 12 DIPs of padding.
  EXPECT_FLOAT_EQ(box->size().height, 3 * kLine + 12);
  Focus();
  Type(u"abcdef");
  Key(Key::Enter);
  Type(u"ab");
  Key(Key::Enter, kShift);
  Type(u"abcd");
  // In the model, the lines span 0 to 5 and 7 to 8 and 10 to 13, with separators at 6 and 9.
  EXPECT_EQ(Text(), u"abcdef\nab\nabcd");
  Key(Key::Up);
  // Up from the end of "abcd" keeps x = 28 DIPs. That is past the end of "ab", so the caret stops
  // at 9, before the break.
  EXPECT_EQ(Caret(), 9u) << "the short line ends the column";
  Key(Key::Up);
  // The kept 28 DIPs gives position 4 on the first line.
  EXPECT_EQ(Caret(), 4u) << "the column is kept across the short line";
  Key(Key::Home);
  EXPECT_EQ(Caret(), 0u);
  Key(Key::End);
  EXPECT_EQ(Caret(), 6u) << "End stops before the line break";
  Key(Key::Down, kShift);
  EXPECT_EQ(Anchor(), 6u);
  EXPECT_EQ(Caret(), 9u);
  // Ctrl+End ignores lines and goes to the end of the text, at 14.
  Key(Key::End, kCtrl);
  EXPECT_EQ(Caret(), 14u);
  // Ten more lines: the box scrolls to the caret, and the wheel scrolls back.
  for (int i = 0; i < 10; ++i) Key(Key::Enter);
  EXPECT_GT(box->scrollOffset().y, 0);
  host.Layout();
  // A wheel unit of +1 scrolls up three lines.
  EXPECT_TRUE(host.ScrollWheel(box->LocalToWindow({20, 20}), 1));
  EXPECT_LT(box->scrollOffset().y, 10 * kLine);
  // With newline insertion off, a plain Enter in a multi-line box goes to onEnter.
  box->SetEnterInsertsNewline(false);
  int enters = 0;
  box->onEnter = [&] { ++enters; };
  Key(Key::Enter);
  EXPECT_EQ(enters, 1);
}

TEST_F(TextBoxTest, ACaretAfterAFinalBreakSitsOnTheEmptyLastLine) {
  box->SetMultiLine(true);
  host.Layout();
  Focus();
  Type(u"ab");
  Key(Key::Enter);
  Rect caret = box->CaretRect();
  EXPECT_EQ(caret.x, box->TextArea().x);
  // The caret on the empty second line sits one line height below the top of the text area, at its
  // left edge.
  EXPECT_FLOAT_EQ(caret.y, box->TextArea().y + kLine);
}

// ---- Single-line layout, password mode ----

TEST_F(TextBoxTest, ALongLineScrollsToKeepTheCaretInView) {
  Focus();
  Type(std::u16string(100, u'x'));
  float width = box->TextArea().width;
  // The text is 100 × 7 = 700 DIPs wide. The scroll keeps the caret at the right edge with 2 DIPs
  // to spare, and Home returns the scroll to 0.
  EXPECT_FLOAT_EQ(box->scrollOffset().x, 100 * kNarrow - width + 2);
  Key(Key::Home);
  EXPECT_EQ(box->scrollOffset().x, 0);
}

TEST_F(TextBoxTest, PlaceholderShowsOnlyWhenEmpty) {
  box->SetPlaceholder(u"Type here");
  // The placeholder also serves as the accessible name.
  EXPECT_EQ(box->AccessName(), u"Type here");
  auto texts = [&] {
    std::vector<std::u16string> out;
    for (const auto& call : host.Frame().CallsOf(CanvasOp::DrawTextLayout)) {
      if (!call.text.empty()) out.push_back(call.text);
    }
    return out;
  };
  EXPECT_EQ(texts(), (std::vector<std::u16string>{u"Type here"}));
  box->SetText(u"x");
  EXPECT_EQ(texts(), (std::vector<std::u16string>{u"x"}));
}

TEST_F(TextBoxTest, PasswordMaskRevealButtonAndCapsLockHint) {
  box->SetPassword(true);
  box->SetCapsLockHint(true);
  box->SetText(u"pw");
  EXPECT_FALSE(box->RevealButtonShown()) << "hidden until focused";
  Focus();
  host.Layout();
  ASSERT_TRUE(box->RevealButtonShown());
  // The text in clear, or one dot per character.
  auto drawn = [&] {
    auto canvas = host.Frame();
    for (const auto& call : canvas.CallsOf(CanvasOp::DrawTextLayout)) {
      if (!call.text.empty()) return call.text;
    }
    // When no text layout is drawn, the helper returns one '*' for each dot painted as an ellipse.
    return std::u16string(canvas.CallsOf(CanvasOp::FillEllipse).size(), u'*');
  };
  EXPECT_EQ(drawn(), u"**");
  Rect reveal = box->RevealButtonRect();
  // The reveal button is 28 x 24 DIPs, inset 4 DIPs from the top and right of the 400 DIP box.
  EXPECT_EQ(reveal, (Rect{400 - 28 - 4, 4, 28, 24}));
  Point button = box->LocalToWindow({reveal.x + 14, reveal.y + 12});
  host.Move(button);
  host.Press(button);
  EXPECT_EQ(drawn(), u"pw") << "revealed while pressed";
  host.Release(button);
  EXPECT_EQ(drawn(), u"**");

  float withoutHint = box->TextArea().width;
  platform->capsLock = true;
  // The fake reports caps lock on, so the hint appears and narrows the text area.
  Key(20);  // Caps Lock
  EXPECT_TRUE(box->CapsLockHintShown());
  EXPECT_EQ(box->TextArea().width, withoutHint - (9 * 6 + 8)) << "the hint's width at 12 DIPs, plus 8";
  bool hintDrawn = false;
  for (const auto& call : host.Frame().CallsOf(CanvasOp::DrawTextLayout)) {
    hintDrawn = hintDrawn || (call.text == u"Caps Lock" && call.color == host.theme().caution);
  }
  EXPECT_TRUE(hintDrawn);
  box->SetImeOffInPassword(true);
  // With the IME turned off in password mode, the focused box no longer accepts text input from
  // the host.
  EXPECT_FALSE(host.FocusedAcceptsTextInput());
}

TEST_F(TextBoxTest, AccessibilitySetsTheValueUnlessReadOnlyOrPassword) {
  int changes = 0;
  box->onTextChanged = [&] { ++changes; };
  // Setting the value through accessibility counts as an edit and fires onTextChanged.
  EXPECT_TRUE(box->AccessSetValue(u"set"));
  EXPECT_EQ(Text(), u"set");
  EXPECT_EQ(changes, 1);
  box->SetReadOnly(true);
  EXPECT_FALSE(box->AccessSetValue(u"no"));
  box->SetReadOnly(false);
  box->SetPassword(true);
  // A password box refuses the change, just as a read-only box did.
  EXPECT_FALSE(box->AccessSetValue(u"no"));
  EXPECT_EQ(Text(), u"set");
}

}  // namespace
}  // namespace Corvan::Widget::Input
