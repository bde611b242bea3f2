/*
 * Tests the preview pane, its key-driven scroller and the functions that fill the pane. The
 * fixture hosts a PreviewView as the root of a 400 by 600 test host over a fake text engine, so
 * every position and size expected below follows from the fake metrics. The view tests trace block
 * placement, paint calls, compact-mode layout realization and key scrolling. The later tests check
 * BuildPreviewContent, TrimLeadingSpaces, FindHighlights and NoSelectionMessage case by case, with
 * expected texts taken from the language tables through T and Format so they hold in any language.
 */
#include "ui/preview_view.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "app/messages.h"
#include "index/index_store.h"
#include "testing/temp_folder.h"
#include "widget/testing/fake_text_engine.h"
#include "widget/testing/test_host.h"

namespace Corvan::Search::App {
namespace {

namespace W = ::Corvan::Widget;
using W::Testing::CanvasOp;

// The texts in the process's language, whichever it is.
std::u16string T(Str id) { return Text(id); }

// Fake heights are font sizes times 1.2, such as 19.2 and 16.8, which floats do not hold exactly,
// so positions are compared within this tolerance.
constexpr float kTol = 1e-3f;

// Widens each char of the decimal form to one UTF-16 unit, which keeps the value because the
// digits and sign are ASCII.
std::u16string Num(int i) {
  std::string s = std::to_string(i);
  return std::u16string(s.begin(), s.end());
}

void ExpectRect(const W::Rect& actual, const W::Rect& expected) {
  EXPECT_NEAR(actual.x, expected.x, kTol);
  EXPECT_NEAR(actual.y, expected.y, kTol);
  EXPECT_NEAR(actual.width, expected.width, kTol);
  EXPECT_NEAR(actual.height, expected.height, kTol);
}

// Builds a MatchLine from its snippet and highlight ranges in that member order.
MatchLine Line(std::u16string text, HighlightRanges ranges = {}) { return {std::move(text), std::move(ranges)}; }

// The fake engine: narrow characters advance half the font size, lines are 1.2
// font sizes high. Name 16, lines 14, folder and message 13.
struct PreviewViewTest : ::testing::Test {
  // Declared before host so that the fake engine exists before the host and view make any layout,
  // and is destroyed only after them.
  W::Testing::ScopedFakeTextEngine engine;
  W::Testing::TestHost host;
  PreviewView* view;

  PreviewViewTest() {
    view = host.SetRoot(std::make_unique<PreviewView>());
    host.SetClientSize({400, 600});
  }

  void ShowSample() {
    view->Show(u"plan.docx", u"C:\\Work", {Line(u"first line", {{0, 5}}), Line(u"second")}, u"note", {{0, 4}}, {});
  }

  // Non-line blocks carry line -1, so the default finds the name, folder and message blocks. On a
  // miss it records a failure and returns the first block so that the test can go on.
  const PreviewView::Block& BlockOf(PreviewView::BlockKind kind, int32_t line = -1) {
    for (const auto& b : view->blocks()) {
      if (b.kind == kind && b.line == line) return b;
    }
    ADD_FAILURE() << "no such block";
    return view->blocks().front();
  }
};

TEST_F(PreviewViewTest, StacksNameFolderLinesAndMessageWithTheirGaps) {
  ShowSample();
  host.Layout();
  using K = PreviewView::BlockKind;
  // name 19.2 high + 2; folder 15.6 + 14; lines 16.8 + 10 each, 4 more after them.
  EXPECT_NEAR(BlockOf(K::Name).y, 14, kTol);
  EXPECT_NEAR(BlockOf(K::Folder).y, 35.2f, kTol);
  EXPECT_NEAR(BlockOf(K::Line, 0).y, 64.8f, kTol);
  EXPECT_NEAR(BlockOf(K::Line, 1).y, 91.6f, kTol);
  EXPECT_NEAR(BlockOf(K::Message).y, 122.4f, kTol);
  EXPECT_NEAR(view->contentHeight(), 122.4f + 15.6f + 14, kTol);
  EXPECT_NEAR(view->desiredSize().height, view->contentHeight(), kTol);
  EXPECT_NEAR(view->LineTop(1), 91.6f, kTol);
  EXPECT_EQ(view->LineTop(2), -1);

  // Compact mode cuts the gap after a line from 10 to 3.
  view->SetCompact(true);
  host.Layout();
  EXPECT_NEAR(BlockOf(K::Line, 1).y, 64.8f + 16.8f + 3, kTol) << "compact lines are 3 apart";
}

// Forty copies of "word " make 200 narrow characters of 7 DIPs, about 1400 DIPs, so the line must
// wrap within 400 less 14 on each side.
TEST_F(PreviewViewTest, WrapsWithinTheWidthLessItsInsetsAndLaysOutAgainOnlyForANewWidth) {
  std::u16string longLine;
  for (int i = 0; i < 40; ++i) longLine += u"word ";
  view->Show(u"a.txt", u"", {Line(longLine)}, u"", {}, {});
  view->Measure({400, INFINITY});
  const auto& line = BlockOf(PreviewView::BlockKind::Line, 0);
  EXPECT_GT(line.layout.LineCount(), 1);
  EXPECT_LE(line.layout.Size().width, 400 - 28);

  // layoutsMade counts the layouts the fake engine has built, which shows whether a second measure
  // reused the blocks.
  int made = engine->layoutsMade;
  view->InvalidateMeasure();
  view->Measure({400, INFINITY});
  EXPECT_EQ(engine->layoutsMade, made) << "the same width keeps the blocks";
  view->InvalidateMeasure();
  view->Measure({300, INFINITY});
  EXPECT_GT(engine->layoutsMade, made);

  view->InvalidateMeasure();
  EXPECT_NEAR(view->Measure({INFINITY, INFINITY}).width, 360, kTol) << "an unbounded width counts as 360";
}

// Bars sit at x 6, inset 2 DIPs above and below their line: 2 wide in the divider colour, 3 wide
// in the accent colour for the current line.
TEST_F(PreviewViewTest, PaintsBarsHighlightsAndTextsInTheirColours) {
  ShowSample();
  view->SetCurrentLine(1);
  W::Theme theme = host.theme();
  auto canvas = host.Frame();

  auto fills = canvas.CallsOf(CanvasOp::FillRect);
  ASSERT_EQ(fills.size(), 2u) << "one bar per line";
  ExpectRect(fills[0].rect, {6, 64.8f + 2, 2, 16.8f - 4});
  EXPECT_EQ(fills[0].color, theme.dividerStroke);
  ExpectRect(fills[1].rect, {6, 91.6f + 2, 3, 16.8f - 4});
  EXPECT_EQ(fills[1].color, theme.accent) << "the current line's bar";

  // A highlight reaches 1 DIP past its text on each side: "plan" is 4 times 8 = 32 wide, drawn
  // from 13 with width 34; "first" is 5 times 7 = 35, drawn 37 wide.
  auto highlights = canvas.CallsOf(CanvasOp::FillRoundedRect);
  ASSERT_EQ(highlights.size(), 2u);
  // "plan" in the 16 DIP name: 4 narrow characters of 8.
  ExpectRect(highlights[0].rect, {13, 14, 34, 19.2f});
  EXPECT_EQ(highlights[0].radius, 3);
  EXPECT_EQ(highlights[0].color, theme.accent.WithAlpha(0.4f));
  ExpectRect(highlights[1].rect, {13, 64.8f, 37, 16.8f});

  // Five texts are drawn in block order: name, folder, both lines, then the message.
  auto texts = canvas.CallsOf(CanvasOp::DrawTextLayout);
  ASSERT_EQ(texts.size(), 5u);
  EXPECT_EQ(texts[0].text, u"plan.docx");
  EXPECT_EQ(texts[0].from, (W::Point{14, 14}));
  EXPECT_EQ(texts[0].color, theme.textPrimary);
  EXPECT_EQ(texts[1].color, theme.textSecondary) << "folder";
  EXPECT_EQ(texts[2].color, theme.textPrimary) << "line";
  EXPECT_EQ(texts[4].text, u"note");
  EXPECT_EQ(texts[4].color, theme.textSecondary);
}

// Light themes use 0.4 and 0.7, dark themes 0.55 and 0.85, the larger value on the current line.
TEST_F(PreviewViewTest, HighlightStrengthFollowsThemeAndCurrentLine) {
  struct Case {
    bool dark;
    bool current;
    float alpha;
  } cases[] = {{false, false, 0.4f}, {false, true, 0.7f}, {true, false, 0.55f}, {true, true, 0.85f}};
  for (const Case& c : cases) {
    host.SetTheme(c.dark ? W::DarkTheme(W::Color{0, 0.47f, 0.83f, 1}) : W::LightTheme(W::Color{0, 0.47f, 0.83f, 1}));
    view->Show(u"", u"", {Line(u"find me", {{0, 4}})}, u"", {}, {});
    // Set after Show because Show leaves no line current.
    view->SetCurrentLine(c.current ? 0 : -1);
    auto highlights = host.Frame().CallsOf(CanvasOp::FillRoundedRect);
    ASSERT_EQ(highlights.size(), 1u);
    EXPECT_NEAR(highlights[0].color.a, c.alpha, kTol) << "dark " << c.dark << " current " << c.current;
  }
}

TEST_F(PreviewViewTest, CompactModeBarsOnlyTheCurrentLineAndLinesWithHighlights) {
  view->SetCompact(true);
  view->Show(u"", u"", {Line(u"plain"), Line(u"hit", {{0, 3}}), Line(u"plain too")}, u"", {}, {});
  view->SetCurrentLine(2);
  auto bars = host.Frame().CallsOf(CanvasOp::FillRect);
  ASSERT_EQ(bars.size(), 2u);
  EXPECT_EQ(bars[0].rect.width, 2);
  EXPECT_EQ(bars[1].rect.width, 3);
}

// Each line takes 16.8 plus a 10 DIP gap, 26.8 in all, so a 600 DIP viewport shows about 22 of the
// 500; the bounds leave room for partly shown lines.
TEST_F(PreviewViewTest, InsideAScrollerOnlyTheVisibleBlocksArePainted) {
  auto scroller = std::make_unique<PreviewScroller>();
  auto* inner = scroller->SetContent(std::make_unique<PreviewView>());
  auto* viewer = host.SetRoot(std::move(scroller));
  std::vector<MatchLine> lines;
  for (int i = 0; i < 500; ++i) lines.push_back(Line(u"line " + std::u16string(1, char16_t(u'a' + i % 26))));
  inner->Show(u"", u"", std::move(lines), u"", {}, {});
  host.Layout();
  viewer->ScrollTo(0, 5000);
  auto texts = host.Frame().CallsOf(CanvasOp::DrawTextLayout);
  EXPECT_GT(texts.size(), 10u);
  EXPECT_LT(texts.size(), 30u) << "600 DIPs of 26.8 DIP lines";
}

// 3000 compact lines get estimated heights on measure and layouts only through Realize.
TEST_F(PreviewViewTest, ACompactViewKeepsOnlyTheLayoutsNearWhatIsShown) {
  view->SetCompact(true);
  view->Show(u"", u"", std::vector<MatchLine>(3000, Line(u"a line")), u"", {}, {});
  view->Measure({400, INFINITY});
  auto live = [&] {
    return std::count_if(view->blocks().begin(), view->blocks().end(), [](const auto& b) { return !b.layout.Empty(); });
  };
  EXPECT_EQ(live(), 0) << "nothing laid out before it is shown";
  // The condition reads contentHeight each time, because exact heights replacing estimates can
  // change the extent during the sweep.
  for (float top = 0; top < view->contentHeight(); top += 400) view->Realize(top, top + 400);
  // The extra 200 over the limit is slack for the layouts of the window being realized.
  EXPECT_LE(size_t(live()), PreviewView::kLayoutLimit + 200);
  EXPECT_TRUE(std::all_of(view->blocks().begin(), view->blocks().end(), [](const auto& b) { return b.exact; }))
      << "heights once known are kept";
  const auto& last = view->blocks().back();
  EXPECT_FALSE(last.layout.Empty()) << "what is shown keeps its layout";
  // The first block lies far above the last window realized, so its layout has been dropped.
  EXPECT_TRUE(view->blocks().front().layout.Empty());
}

// The accessible name joins the name, the lines and the message with newlines; the folder is not
// part of it.
TEST_F(PreviewViewTest, AccessibleNameCarriesNameLinesAndMessage) {
  ShowSample();
  EXPECT_EQ(view->name(), u"plan.docx\nfirst line\nsecond\nnote");
  EXPECT_EQ(view->ClassName(), u"CorvanSearch.PreviewView");
  view->SetCurrentLine(1);
  // ShowMessage clears the name, the lines and the current line, leaving one block at the top
  // inset.
  view->ShowMessage(u"Only this");
  EXPECT_EQ(view->name(), u"Only this");
  EXPECT_TRUE(view->lines().empty());
  EXPECT_TRUE(view->nameText().empty());
  EXPECT_EQ(view->currentLine(), -1);
  host.Layout();
  ASSERT_EQ(view->blocks().size(), 1u);
  EXPECT_NEAR(view->blocks()[0].y, 14, kTol);
}

// With a 300 DIP viewport a page is 300 - 40 = 260: PageDown reaches 260, Down adds 40 to 300, Up
// returns to 260, PageUp stops at 0 and End reaches the extent less the viewport.
TEST_F(PreviewViewTest, ScrollerKeysMoveByPageStepAndToTheEnds) {
  auto scroller = std::make_unique<PreviewScroller>();
  auto* inner = scroller->SetContent(std::make_unique<PreviewView>());
  auto* viewer = host.SetRoot(std::move(scroller));
  std::vector<MatchLine> lines(100, Line(u"x"));
  inner->Show(u"", u"", std::move(lines), u"", {}, {});
  host.SetClientSize({400, 300});
  host.Layout();
  ASSERT_TRUE(viewer->Focus(W::FocusReason::Keyboard));
  const float bottom = viewer->extent().height - 300;
  struct Step {
    uint32_t key;
    float expected;
  } steps[] = {{W::Key::PageDown, 260}, {W::Key::Down, 300},   {W::Key::Up, 260},
               {W::Key::PageUp, 0},     {W::Key::End, bottom}, {W::Key::Home, 0}};
  for (const Step& s : steps) {
    EXPECT_TRUE(host.PressKey(s.key));
    EXPECT_NEAR(viewer->offset().y, s.expected, kTol) << "key " << s.key;
  }
  // A 60 DIP viewport gives 60 - 40 = 20, which is raised to the 40 minimum.
  host.SetClientSize({400, 60});
  host.Layout();
  host.PressKey(W::Key::PageDown);
  EXPECT_NEAR(viewer->offset().y, 40, kTol) << "a page is at least 40";
}

// ---- Filling the pane ----

TEST(TrimLeadingSpacesTest, DropsSpacesAfterAnEllipsisAndMovesRanges) {
  // Cases cover a leading ellipsis that stays, ideographic spaces trimmed like plain ones, ranges
  // clamped to the first kept unit and ranges dropped when wholly cut.
  struct Case {
    std::u16string in;
    HighlightRanges ranges;
    std::u16string out;
    HighlightRanges moved;
  } cases[] = {
      {u"   abc", {{3, 6}}, u"abc", {{0, 3}}},
      {u"\u2026  abc", {{3, 6}}, u"\u2026abc", {{1, 4}}},
      {u"\u3000 \u3000word", {{1, 7}}, u"word", {{0, 4}}},  // a range starting in the cut starts at the first kept unit
      {u"  x", {{0, 2}}, u"x", {}},                         // a range wholly in the cut goes
      {u"no spaces", {{0, 2}}, u"no spaces", {{0, 2}}},
      {u"\u2026tail", {{1, 3}}, u"\u2026tail", {{1, 3}}},
  };
  for (const Case& c : cases) {
    MatchLine line{c.in, c.ranges};
    TrimLeadingSpaces(line);
    EXPECT_EQ(line.snippet, c.out);
    EXPECT_EQ(line.ranges, c.moved) << std::string(c.out.begin(), c.out.end());
  }
}

// Case folding matches "REPORTS" at 11 to 17; the Korean word matches across the space in its
// text, spanning all 5 units; overlapping ranges 0 to 4 and 2 to 6 merge into 0 to 6.
TEST(FindHighlightsTest, FindsFoldedLooseOccurrencesAndMergesOverlaps) {
  EXPECT_EQ(FindHighlights(u"Report and REPORTS", {u"report"}), (HighlightRanges{{0, 6}, {11, 17}}));
  EXPECT_EQ(FindHighlights(u"대한 민국", {u"대한민국"}), (HighlightRanges{{0, 5}}));
  EXPECT_EQ(FindHighlights(u"abcdef", {u"abcd", u"cdef"}), (HighlightRanges{{0, 6}}));
  EXPECT_TRUE(FindHighlights(u"", {u"a"}).empty());
}

struct BuildPreviewTest : ::testing::Test {};

// "report" lies at 5 to 11 in the name and at 8 to 14 in the folder, the folder's last component.
TEST_F(BuildPreviewTest, NameAndFolderWithTheirOwnHighlights) {
  PreviewRow row{7, u"C:\\Work\\report\\plan report.docx", DocKind::Docx, ExtractOutcome::Read};
  PreviewContent c = BuildPreviewContent(row, u"nothing here", u"report", Platform::PathStyle::Windows);
  EXPECT_EQ(c.name, u"plan report.docx");
  EXPECT_EQ(c.nameRanges, (HighlightRanges{{5, 11}}));
  EXPECT_EQ(c.folder, u"C:\\Work\\report") << "the full folder, not shortened";
  EXPECT_EQ(c.folderRanges, (HighlightRanges{{8, 14}})) << "only the folder's own name";

  c = BuildPreviewContent({7, u"C:\\Work\\a.docx", DocKind::Docx}, u"", u"work", Platform::PathStyle::Windows);
  EXPECT_EQ(c.folderRanges, (HighlightRanges{{3, 7}}));
  // The query word "c" finds nothing in "C:\", because a drive root has no name of its own to
  // highlight.
  c = BuildPreviewContent({7, u"C:\\report.docx", DocKind::Docx}, u"", u"c report", Platform::PathStyle::Windows);
  EXPECT_EQ(c.folder, u"C:\\");
  EXPECT_TRUE(c.folderRanges.empty()) << "a drive root has no name of its own";
  c = BuildPreviewContent({7, u"/home/docs/a.txt", DocKind::Text}, u"", u"docs", Platform::PathStyle::Posix);
  EXPECT_EQ(c.folder, u"/home/docs");
  EXPECT_EQ(c.folderRanges, (HighlightRanges{{6, 10}}));
}

// One indented line and 65 numbered lines all match, 66 in all; 60 are kept and the note counts
// the other 6. Trimming 3 spaces moves "budget" from 12 to 18 to 9 to 15.
TEST_F(BuildPreviewTest, MatchingLinesLoseLeadingSpacesAndCountTheRest) {
  std::u16string text = u"   indented budget line\n";
  for (int i = 0; i < 65; ++i) text += u"budget " + Num(i) + u"\n";
  PreviewContent c =
      BuildPreviewContent({1, u"C:\\b.txt", DocKind::Text}, text, u"budget", Platform::PathStyle::Windows);
  ASSERT_EQ(c.lines.size(), 60u);
  EXPECT_EQ(c.lines[0].snippet, u"indented budget line");
  EXPECT_EQ(c.lines[0].ranges, (HighlightRanges{{9, 15}}));
  EXPECT_EQ(c.message, Format(Str::PreviewMoreLines, {u"6"}));
  for (const MatchLine& l : c.lines) EXPECT_FALSE(l.snippet.empty());
}

// Seventy matching lines leave 10 beyond the 60 kept. Id -1 means name only; each extract outcome
// has its own note; stored text that is empty gives a no-text note, worded apart for PDFs; text
// without the query word reports a match in the name; a match in the text needs no note.
TEST_F(BuildPreviewTest, TheNoteNamesWhatIsLeftOrWhyNoTextIsShown) {
  std::u16string many;
  for (int i = 0; i < 70; ++i) many += u"word " + Num(i) + u"\n";
  struct Case {
    PreviewRow row;
    std::u16string text;
    std::u16string note;
  } cases[] = {
      {{3, u"C:\\m.txt", DocKind::Text}, many, Format(Str::PreviewMoreLines, {u"10"})},
      {{-1, u"C:\\word.zip", DocKind::None}, u"", T(Str::PreviewNameOnly)},
      {{3, u"C:\\word.doc", DocKind::Doc, ExtractOutcome::NotReadable}, u"", T(Str::PreviewNotReadable)},
      {{3, u"C:\\word.doc", DocKind::Doc, ExtractOutcome::Encrypted}, u"", T(Str::PreviewEncrypted)},
      {{3, u"C:\\word.doc", DocKind::Doc, ExtractOutcome::Damaged}, u"", T(Str::PreviewDamaged)},
      {{3, u"C:\\word.doc", DocKind::Doc, ExtractOutcome::TooLarge}, u"", T(Str::PreviewTooLarge)},
      {{3, u"C:\\word.doc", DocKind::Doc, ExtractOutcome::OpenFailed}, u"", T(Str::PreviewOpenFailed)},
      {{3, u"C:\\word.doc", DocKind::Doc, ExtractOutcome::CloudOnly}, u"", T(Str::PreviewCloudOnly)},
      {{3, u"C:\\word.doc", DocKind::Doc}, u"", T(Str::PreviewNoText)},
      {{3, u"C:\\word.pdf", DocKind::Pdf}, u"", T(Str::PreviewPdfNoText)},
      {{3, u"C:\\word.doc", DocKind::Doc}, u"other text", T(Str::PreviewFoundInName)},
      {{3, u"C:\\w.doc", DocKind::Doc}, u"a word here", u""},
  };
  for (const Case& c : cases) {
    PreviewContent content = BuildPreviewContent(c.row, c.text, u"word", Platform::PathStyle::Windows);
    EXPECT_EQ(content.message, c.note) << std::string(c.row.path.begin(), c.row.path.end());
  }
}

// An id of -1 ignores the stored text even when it contains the query word.
TEST_F(BuildPreviewTest, AFileFoundByNameShowsNoLinesEvenWithText) {
  PreviewContent c =
      BuildPreviewContent({-1, u"C:\\x\\word.bin", DocKind::None}, u"word word", u"word", Platform::PathStyle::Windows);
  EXPECT_TRUE(c.lines.empty());
  EXPECT_EQ(c.name, u"word.bin");
  EXPECT_EQ(c.nameRanges, (HighlightRanges{{0, 4}}));
  EXPECT_EQ(c.message, T(Str::PreviewNameOnly));
}

// Stores a document in a real index in a temporary folder and previews what GetText returns, with
// the host path style.
TEST_F(BuildPreviewTest, ReadsTheStoredTextOfARealIndex) {
  Corvan::Testing::TempFolder folder;
  IndexStore store;
  ASSERT_TRUE(store.Open(folder.Join(u"index")));
  std::u16string path = folder.Join(u"minutes.txt");
  uint32_t id = store.AddDocument({path, 40, 0, DocKind::Text, ExtractOutcome::Read},
                                  u"Agenda\n    The 예산 was approved\nNothing else\n");
  ASSERT_NE(id, kNoDocument);
  PreviewContent c = BuildPreviewContent({int32_t(id), path, DocKind::Text}, store.GetText(id), u"예산 approved");
  ASSERT_EQ(c.lines.size(), 1u);
  EXPECT_EQ(c.lines[0].snippet, u"The 예산 was approved");
  // The 4 leading spaces are trimmed; "예산" then lies at 4 to 6 and "approved" at 11 to 19. The
  // other lines have no query word and are left out.
  EXPECT_EQ(c.lines[0].ranges, (HighlightRanges{{4, 6}, {11, 19}}));
  EXPECT_EQ(c.name, u"minutes.txt");
  EXPECT_EQ(c.message, u"");
}

// Cases fill PreviewSituation in field order: hasQuery, hasResults, filterActive, paused,
// indexingNotFinished. Without a query the help and the PDF note show; results ask for a
// selection; otherwise an active filter comes before a pause and a pause before ongoing indexing.
TEST_F(BuildPreviewTest, WithoutSelectionThePaneExplainsTheSituation) {
  struct Case {
    PreviewSituation situation;
    std::u16string text;
  } cases[] = {
      {{false}, T(Str::SearchHelp) + u"\n\n" + T(Str::PdfSearched)},
      {{true, true}, T(Str::PreviewSelect)},
      {{true, false, true, true, true}, T(Str::FiltersHint)},
      {{true, false, false, true, true}, T(Str::ResumeHint)},
      {{true, false, false, false, true}, T(Str::IndexingGoesOn)},
      {{true, false}, T(Str::PdfSearched)},
  };
  for (const Case& c : cases) EXPECT_EQ(NoSelectionMessage(c.situation), c.text);
}

}  // namespace
}  // namespace Corvan::Search::App
