/*
 * Shows each kind of message dialog through fake window services and, from the onDialog hook,
 * plays a click, a key or a close on it while recording the buttons, the default button and the
 * icon glyph found in its widget tree. Table cases check how ShowMessage maps each button set,
 * default choice and action to a result. Further cases check the glyph for each icon kind and the
 * indexes ShowChoice answers.
 */
#include "kit/message_dialogs.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "widget/button.h"
#include "widget/icon.h"
#include "widget/testing/fake_platform_services.h"
#include "widget/testing/fake_text_engine.h"
#include "widget/testing/fake_window_services.h"
#include "widget/toolkit_text.h"

namespace Corvan::Widget::Kit {
namespace {

using Testing::FakeDialogWindow;

// The dialog's buttons in order, and its icon's glyph (0 without one).
struct Seen {
  std::vector<std::u16string> buttons;
  std::u16string defaultButton;
  // Stays 0 when the tree holds no Icon, which is how MessageIcon::None shows.
  char32_t glyph = 0;
};

// Visits a widget before its children, depth first, so buttons are recorded in the order they
// appear in the tree.
void Walk(Widget* w, const std::function<void(Widget*)>& f) {
  f(w);
  for (Widget* c : w->Children()) Walk(c, f);
}

struct MessageDialogTest : ::testing::Test {
  // Records the dialog, then plays `act` on it: a button text to click, "" to
  // close without a button, "Enter" or "Escape" for those keys.
  void Answer(std::u16string act) {
    // Replaces any earlier hook and stays installed, so later dialogs reuse the same act until
    // Answer is called again.
    windows->onDialog = [this, act](FakeDialogWindow& d) {
      // Reset for each dialog so that nothing from an earlier dialog carries into the next case.
      seen = {};
      Button* toClick = nullptr;
      Walk(d.testHost.root(), [&](Widget* w) {
        if (auto* b = dynamic_cast<Button*>(w)) {
          seen.buttons.push_back(b->displayText());
          // If two buttons shared a text the last one found would be clicked; an act of "" matches
          // no button here.
          if (b->displayText() == act) toClick = b;
        }
        if (auto* icon = dynamic_cast<Icon*>(w)) seen.glyph = icon->glyph();
      });
      if (auto* b = dynamic_cast<Button*>(d.DefaultButton())) seen.defaultButton = b->displayText();
      // The click comes after the walk, so the record is complete before the dialog closes.
      if (toClick) toClick->AccessInvoke();
      if (act == u"Enter") d.testHost.PressKey(Key::Enter);
      if (act == u"Escape") d.testHost.PressKey(Key::Escape);
    };
  }

  // English UI text makes the button labels match the English strings in the cases.
  ScopedUiLanguage english{UiLanguage::English};
  Testing::ScopedFakeTextEngine engine;
  Testing::ScopedFakePlatformServices platform;
  Testing::ScopedFakeWindowServices windows;
  Seen seen;
};

TEST_F(MessageDialogTest, ShowMessageMapsItsButtonsAndClosingToResults) {
  struct Case {
    MessageButtons buttons;
    bool defaultSecond;
    std::u16string act;
    int32_t expected;
    std::vector<std::u16string> shown;
    std::u16string defaultButton;
  };
  using V = std::vector<std::u16string>;
  // Escape on Yes/No answers 7 because No is its cancel button, while a close on Yes/No/Cancel
  // answers 2 and a close on OK alone answers 1.
  const Case cases[] = {
      {MessageButtons::Ok, false, u"OK", 1, V{u"OK"}, u"OK"},
      {MessageButtons::Ok, false, u"", 1, V{u"OK"}, u"OK"},
      {MessageButtons::Ok, true, u"Escape", 1, V{u"OK"}, u"OK"},
      {MessageButtons::OkCancel, false, u"Cancel", 2, V{u"OK", u"Cancel"}, u"OK"},
      {MessageButtons::OkCancel, true, u"Enter", 2, V{u"OK", u"Cancel"}, u"Cancel"},
      {MessageButtons::OkCancel, false, u"", 2, V{u"OK", u"Cancel"}, u"OK"},
      {MessageButtons::YesNo, false, u"Yes", 6, V{u"Yes", u"No"}, u"Yes"},
      {MessageButtons::YesNo, false, u"Escape", 7, V{u"Yes", u"No"}, u"Yes"},
      {MessageButtons::YesNo, false, u"", 7, V{u"Yes", u"No"}, u"Yes"},
      {MessageButtons::YesNoCancel, true, u"Enter", 7, V{u"Yes", u"No", u"Cancel"}, u"No"},
      {MessageButtons::YesNoCancel, false, u"Escape", 2, V{u"Yes", u"No", u"Cancel"}, u"Yes"},
      {MessageButtons::YesNoCancel, false, u"", 2, V{u"Yes", u"No", u"Cancel"}, u"Yes"},
  };
  for (const Case& c : cases) {
    Answer(c.act);
    int32_t result = ShowMessage(nullptr, u"Title", u"Message", c.buttons, MessageIcon::Question, c.defaultSecond);
    // Narrows the act one unit at a time for the failure message; every act here is ASCII.
    std::string what = "buttons " + std::to_string(int(c.buttons)) + " act " + std::string(c.act.begin(), c.act.end());
    EXPECT_EQ(result, c.expected) << what;
    EXPECT_EQ(seen.buttons, c.shown) << what;
    EXPECT_EQ(seen.defaultButton, c.defaultButton) << what;
  }
}

TEST_F(MessageDialogTest, IconsByKindAndNoneWithoutOne) {
  struct Case {
    MessageIcon icon;
    char32_t glyph;
  };
  // None expects glyph 0 because no Icon widget is added.
  for (Case c : {Case{MessageIcon::None, 0},
                 {MessageIcon::Information, 0xE946},
                 {MessageIcon::Warning, 0xE7BA},
                 {MessageIcon::Error, 0xEA39},
                 {MessageIcon::Question, 0xE897}}) {
    Answer(u"OK");
    ShowMessage(nullptr, u"T", u"M", MessageButtons::Ok, c.icon);
    EXPECT_EQ(seen.glyph, c.glyph) << int(c.icon);
  }
  // One Answer covers both calls below because the hook stays installed.
  Answer(u"OK");
  ShowError(nullptr, u"T", u"M");
  EXPECT_EQ(seen.glyph, 0xEA39u);
  ShowInfo(nullptr, u"T", u"M");
  EXPECT_EQ(seen.glyph, 0xE946u);
  // Five dialogs from the loop plus ShowError and ShowInfo.
  EXPECT_EQ(windows->dialogsShown, 7);
}

TEST_F(MessageDialogTest, ShowChoiceAnswersTheChosenIndex) {
  std::vector<std::u16string> labels = {u"Download", u"Later", u"Skip this version"};
  Answer(u"Later");
  EXPECT_EQ(ShowChoice(nullptr, u"T", u"M", labels, 0), 1);
  EXPECT_EQ(seen.buttons, labels);
  EXPECT_EQ(seen.defaultButton, u"Download");
  // Enter chooses the default button, here index 2.
  Answer(u"Enter");
  EXPECT_EQ(ShowChoice(nullptr, u"T", u"M", labels, 2), 2);
  Answer(u"Escape");
  EXPECT_EQ(ShowChoice(nullptr, u"T", u"M", labels, 0), 2) << "the last button answers Escape";
  // A close without a button answers -1, not the index of the last button.
  Answer(u"");
  EXPECT_EQ(ShowChoice(nullptr, u"T", u"M", labels, 0), -1);
}

}  // namespace
}  // namespace Corvan::Widget::Kit
