/*
 * Tests the whole-document dialog: how text is split and capped, the viewer height rule, and the
 * dialog itself, which runs against fake text engine, platform and window services. The fake
 * dialog window calls onDialog from within ShowModal, so each dialog test makes its checks inside
 * that callback and checks what is left after ShowModal returns. Document builds numbered lines
 * with the word target on chosen lines, and Position formats the expected position label.
 */
#include "ui/document_dialog.h"

#include <gtest/gtest.h>

#include "app/messages.h"
#include "widget/application.h"
#include "widget/testing/fake_platform_services.h"
#include "widget/testing/fake_text_engine.h"
#include "widget/testing/fake_window_services.h"
#include "widget/testing/test_host.h"

namespace Corvan::Search::App {
namespace {

namespace W = ::Corvan::Widget;
using W::Testing::FakeDialogWindow;

// The digits are ASCII, so each byte widens to one unit.
std::u16string Num(size_t i) {
  std::string s = std::to_string(i);
  return std::u16string(s.begin(), s.end());
}

// `count` lines "line N", with the word "target" on the lines in `targets`.
std::u16string Document(size_t count, std::initializer_list<size_t> targets) {
  std::u16string text;
  for (size_t i = 0; i < count; ++i) {
    text += u"line " + Num(i);
    if (std::find(targets.begin(), targets.end(), i) != targets.end()) text += u" target";
    // Every line ends with a feed, the last one included.
    text += u'\n';
  }
  return text;
}

// No digit grouping here, so this matches GoTo's label only for counts below 1000.
std::u16string Position(int k, int count) { return Format(Str::MatchingLineOf, {Num(size_t(k)), Num(size_t(count))}); }

TEST(SplitWholeDocumentTest, KeepsAtMost3000LinesOf4000Units) {
  WholeDocumentText text = SplitWholeDocument(Document(3001, {2, 2999, 3000}), u"target");
  EXPECT_EQ(text.lines.size(), 3000u);
  EXPECT_TRUE(text.truncated);
  EXPECT_EQ(text.matching, (std::vector<int32_t>{2, 2999})) << "line 3000 is not kept";
  EXPECT_EQ(text.lines[2].snippet, u"line 2 target");
  EXPECT_EQ(text.lines[2].ranges, (HighlightRanges{{7, 13}}));

  EXPECT_FALSE(SplitWholeDocument(Document(3000, {}), u"x").truncated) << "a last line feed starts no line";

  // 3999 units followed by a surrogate pair put the pair across the 4000 cut, so the line ends at
  // 3999; the CRLF ends are then dropped.
  std::u16string longLine(3999, u'a');
  longLine += u"\U0001F600 tail\r\nshort\r\n";
  text = SplitWholeDocument(longLine, u"short");
  ASSERT_EQ(text.lines.size(), 2u);
  EXPECT_EQ(text.lines[0].snippet, std::u16string(3999, u'a')) << "never half a surrogate pair";
  EXPECT_EQ(text.lines[1].snippet, u"short") << "a carriage return before the line feed goes";
  EXPECT_EQ(text.matching, (std::vector<int32_t>{1}));

  // The match is case-insensitive, so ONE on the third line counts.
  text = SplitWholeDocument(u"one\n\nthree ONE", u"one");
  EXPECT_EQ(text.lines.size(), 3u) << "empty lines count";
  EXPECT_EQ(text.matching, (std::vector<int32_t>{0, 2}));
}

TEST(WholeDocumentViewerHeightTest, FollowsTheWorkAreaOfTheOwnersMonitor) {
  W::Testing::ScopedFakePlatformServices platform;
  W::Testing::TestHost owner;
  EXPECT_EQ(WholeDocumentViewerHeight(nullptr, true), 520);
  EXPECT_EQ(WholeDocumentViewerHeight(&owner, true), 520) << "no monitor information";
  struct Case {
    float workHeight;
    float dpi;
    float viewer;
  } cases[] = {{1040, 96, 760}, {900, 144, 340}, {500, 96, 320}, {1000, 96, 740}};
  // 1040 at 96 gives 780, clamped to 760; 900 at 144 gives 340; 500 at 96 gives 240, raised to
  // 320; 1000 at 96 gives 740.
  for (const Case& c : cases) {
    platform->monitors = {{{0, 0, 2000, 2000}, {0, 0, 2000, c.workHeight}, c.dpi}};
    EXPECT_FLOAT_EQ(WholeDocumentViewerHeight(&owner, true), c.viewer) << c.workHeight << " at " << c.dpi;
  }
  // A hidden owner gets the default even with a monitor present.
  EXPECT_EQ(WholeDocumentViewerHeight(&owner, false), 520) << "the search window is hidden";
}

struct WholeDocumentDialogTest : ::testing::Test {
  W::Testing::ScopedFakeTextEngine engine;
  W::Testing::ScopedFakePlatformServices platform;
  W::Testing::ScopedFakeWindowServices windows;
  W::Testing::TestHost owner;
};

TEST_F(WholeDocumentDialogTest, F3AndTheButtonsStepThroughMatchingLinesAndWrap) {
  // Three matching lines, so both buttons start enabled.
  WholeDocumentDialog dialog(SplitWholeDocument(Document(200, {10, 100, 150}), u"target"), 400);
  EXPECT_TRUE(dialog.previousButton()->enabled());
  EXPECT_TRUE(dialog.nextButton()->enabled());
  std::u16string title;
  windows->onDialog = [&](FakeDialogWindow& d) {
    title = d.options.title;
    EXPECT_EQ(d.options.clientSize.width, WholeDocumentDialog::kWidth);
    EXPECT_EQ(d.testHost.Focused(), dialog.viewer()) << "keys scroll the viewer from the start";
    PreviewView* view = dialog.view();
    EXPECT_TRUE(view->compact());
    EXPECT_EQ(dialog.current(), 0) << "the first matching line is shown once laid out";
    EXPECT_EQ(view->currentLine(), 10);
    EXPECT_EQ(dialog.positionLabel()->text(), Position(1, 3));
    EXPECT_FLOAT_EQ(dialog.viewer()->offset().y, view->LineTop(10) - 60);

    struct Step {
      uint8_t modifiers;
      int32_t line;
      int32_t k;
    } steps[] = {{0, 100, 1}, {0, 150, 2}, {0, 10, 0}, {W::Modifier::Shift, 150, 2}, {W::Modifier::Shift, 100, 1}};
    for (const Step& s : steps) {
      EXPECT_TRUE(d.testHost.PressKey(WholeDocumentDialog::kKeyF3, s.modifiers));
      d.testHost.Layout();
      EXPECT_EQ(view->currentLine(), s.line);
      EXPECT_EQ(dialog.positionLabel()->text(), Position(s.k + 1, 3));
      EXPECT_FLOAT_EQ(dialog.viewer()->offset().y, view->LineTop(s.line) - 60);
    }
    EXPECT_FALSE(d.testHost.PressKey(WholeDocumentDialog::kKeyF3, W::Modifier::Ctrl)) << "Ctrl+F3 is not ours";

    d.testHost.Click(dialog.nextButton()->LocalToWindow({5, 5}));
    EXPECT_EQ(view->currentLine(), 150);
    d.testHost.Click(dialog.nextButton()->LocalToWindow({5, 5}));
    EXPECT_EQ(view->currentLine(), 10) << "Next on the last wraps to the first";
    d.testHost.Click(dialog.previousButton()->LocalToWindow({5, 5}));
    EXPECT_EQ(view->currentLine(), 150) << "Previous on the first wraps to the last";
  };
  // The fake window returns 2, as on close.
  EXPECT_EQ(dialog.ShowModal(&owner, u"plan.txt"), 2);
  EXPECT_EQ(title, u"plan.txt");
}

TEST_F(WholeDocumentDialogTest, LongDocumentsLayOutOnlyWhatIsShownAndStillLandOnTheLine) {
  std::u16string text;
  for (int i = 0; i < 3000; ++i) {
    std::u16string line = u"row " + Num(size_t(i));
    if (i % 3 == 0) {
      for (int w = 0; w < 40; ++w) line += u" wrapping words";  // several visual lines, not what is estimated
    }
    if (i == 2500 || i == 20) line += u" target";
    text += line + u"\n";
  }
  engine->metrics.narrowAdvance = 0.3f;  // narrower than the estimate assumes: real heights differ from it
  WholeDocumentDialog dialog(SplitWholeDocument(text, u"target"), 400);
  windows->onDialog = [&](FakeDialogWindow& d) {
    PreviewView* view = dialog.view();
    // Besides the line and its 60-unit margin, every block meeting the 400-high viewport must be
    // measured exactly and start right after the one before, plus its gap.
    auto expectLanded = [&](int32_t line) {
      EXPECT_EQ(view->currentLine(), line);
      EXPECT_FLOAT_EQ(dialog.viewer()->offset().y, view->LineTop(line) - 60);
      // Everything in sight has its real height: the blocks are packed by them.
      const float top = dialog.viewer()->offset().y;
      // Starts at 1 because each block is compared with the one before it.
      for (size_t i = 1; i < view->blocks().size(); ++i) {
        const auto& b = view->blocks()[i];
        if (b.y + b.height < top || b.y > top + 400) continue;
        EXPECT_TRUE(b.exact) << "block " << i;
        const auto& before = view->blocks()[i - 1];
        EXPECT_FLOAT_EQ(b.y, before.y + before.height + before.gapAfter);
      }
    };
    expectLanded(20);
    d.testHost.PressKey(WholeDocumentDialog::kKeyF3);
    d.testHost.Layout();
    expectLanded(2500);
    // Fewer than 400 layouts for 3000 lines means only the lines near the viewport were laid out.
    EXPECT_LT(engine->layoutsMade, 400) << "3000 lines, only those near the viewport laid out";
    // After End and two layouts, the offset must reach the end of the extent, the last block must
    // be exact, and the content height must be its bottom plus 14.
    d.testHost.PressKey(W::Key::End);
    d.testHost.Layout();
    d.testHost.Layout();
    EXPECT_FLOAT_EQ(dialog.viewer()->offset().y + 400, dialog.viewer()->extent().height);
    const auto& last = view->blocks().back();
    EXPECT_TRUE(last.exact);
    EXPECT_FLOAT_EQ(view->contentHeight(), last.y + last.height + 14);
  };
  dialog.ShowModal(&owner, u"long.txt");
}

TEST_F(WholeDocumentDialogTest, ALineNearTheTopIsNotScrolledAboveZero) {
  WholeDocumentDialog dialog(SplitWholeDocument(Document(50, {1, 40}), u"target"), 300);
  windows->onDialog = [&](FakeDialogWindow&) {
    EXPECT_EQ(dialog.view()->currentLine(), 1);
    EXPECT_EQ(dialog.viewer()->offset().y, 0);
  };
  dialog.ShowModal(&owner, u"a");
}

// One match leaves both buttons disabled, yet it is still made current, and F3 keeps it there.
TEST_F(WholeDocumentDialogTest, OneMatchingLineIsCurrentWithTheButtonsDisabled) {
  WholeDocumentDialog dialog(SplitWholeDocument(u"intro\nthe target\nend", u"target"), 300);
  EXPECT_FALSE(dialog.previousButton()->enabled());
  EXPECT_FALSE(dialog.nextButton()->enabled());
  windows->onDialog = [&](FakeDialogWindow& d) {
    EXPECT_EQ(dialog.view()->currentLine(), 1);
    EXPECT_EQ(dialog.positionLabel()->text(), Position(1, 1));
    d.testHost.PressKey(WholeDocumentDialog::kKeyF3);
    EXPECT_EQ(dialog.view()->currentLine(), 1);
  };
  dialog.ShowModal(&owner, u"a");
  // Nothing was cut, so there is no note.
  EXPECT_EQ(dialog.note(), nullptr);
}

// With no matches F3 is unhandled, and current stays -1 even after the window closes.
TEST_F(WholeDocumentDialogTest, WithoutMatchesTheLabelSaysSoAndNothingIsCurrent) {
  WholeDocumentDialog dialog(SplitWholeDocument(u"nothing\nhere", u"target"), 300);
  windows->onDialog = [&](FakeDialogWindow& d) {
    EXPECT_EQ(dialog.positionLabel()->text(), Text(Str::NoMatchesShown));
    EXPECT_EQ(dialog.view()->currentLine(), -1);
    EXPECT_FALSE(d.testHost.PressKey(WholeDocumentDialog::kKeyF3));
  };
  dialog.ShowModal(&owner, u"a");
  EXPECT_EQ(dialog.current(), -1);
  EXPECT_FALSE(dialog.nextButton()->enabled());
}

TEST_F(WholeDocumentDialogTest, ALongerTextIsCutWithANote) {
  WholeDocumentDialog dialog(SplitWholeDocument(Document(3500, {3200}), u"target"), 300);
  ASSERT_NE(dialog.note(), nullptr);
  EXPECT_EQ(dialog.note()->text(), Format(Str::OnlyFirstLines, {u"3,000"}));
  EXPECT_EQ(dialog.view()->lines().size(), 3000u);
  EXPECT_EQ(dialog.positionLabel()->text(), Text(Str::NoMatchesShown)) << "the only match was cut off";
}

TEST_F(WholeDocumentDialogTest, OpenWholeDocumentTitlesTheDialogWithTheFileName) {
  std::u16string title;
  float viewerHeight = 0;
  windows->onDialog = [&](FakeDialogWindow& d) {
    title = d.options.title;
    // A layout first, so the focused viewer has its size.
    d.testHost.Layout();
    auto* viewer = dynamic_cast<W::ScrollViewer*>(d.testHost.Focused());
    ASSERT_NE(viewer, nullptr);
    viewerHeight = viewer->size().height;
  };
  // The owner is not on screen, so the viewer takes the 520 default.
  OpenWholeDocument(&owner, false,
                    Platform::kHostPathStyle == Platform::PathStyle::Windows ? u"C:\\a\\notes.txt" : u"/a/notes.txt",
                    u"some text", u"text");
  EXPECT_EQ(title, u"notes.txt");
  EXPECT_FLOAT_EQ(viewerHeight, 520);
  EXPECT_EQ(windows->dialogsShown, 1);
  // Empty stored text must not open a second dialog.
  OpenWholeDocument(&owner, false, u"empty.txt", u"", u"text");
  EXPECT_EQ(windows->dialogsShown, 1) << "no stored text, no dialog";
}

}  // namespace
}  // namespace Corvan::Search::App
