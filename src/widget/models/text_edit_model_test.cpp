/*
 * Exercises TextEditModel through its public calls: typing and deleting with timestamps, undo and
 * redo with merging and a limit, the length limit, surrogate pairs and combining marks, read-only
 * mode, word moves, masking, IME composition, and a model built with SimpleTextBoundary. The
 * fixture types one UTF-16 unit per call and advances a local clock after each one. Whether edits
 * fall inside the merge window is therefore set by the gaps each test chooses. Most checks compare
 * the undo stack size with the text and caret after Undo or Redo.
 */
#include "widget/models/text_edit_model.h"

#include <gtest/gtest.h>

#include "widget/models/simple_text_boundary.h"

namespace Corvan::Widget::Models {
namespace {

// One model per test, with a clock value that starts at 5000 and is passed as the timestamp of
// every edit.
struct TextEditModelTest : ::testing::Test {
  // Types each UTF-16 unit at the current time and then advances the clock by step; the default of
  // 100 keeps successive keys inside one merged undo step, as the first test expects.
  void Type(std::u16string_view s, double step = 100) {
    for (char16_t u : s) {
      model.TypeChar(u, now);
      now += step;
    }
  }
  TextEditModel model;
  double now = 5000;
};

// ---- Undo merging ----

TEST_F(TextEditModelTest, QuickTypingIsOneUndoStepAndAPauseStartsAnother) {
  Type(u"abc");
  EXPECT_EQ(model.UndoStack().size(), 1u);
  model.Undo();
  EXPECT_EQ(model.Text(), u"");

  model.SetContent(u"");
  Type(u"ab");
  // The clock already stands 100 past the last key, so the gap before "c" is 1101; the expected
  // two undo steps show that this is outside the merge window.
  now += 1001;
  Type(u"c");
  EXPECT_EQ(model.UndoStack().size(), 2u);
  model.Undo();
  EXPECT_EQ(model.Text(), u"ab");
  EXPECT_EQ(model.Caret(), 2u);
  model.Redo();
  EXPECT_EQ(model.Text(), u"abc");
  EXPECT_EQ(model.Caret(), 3u);
}

TEST_F(TextEditModelTest, ACaretMoveEndsTheMergeEvenWithinTheWindow) {
  Type(u"ab");
  // A one-character move without selecting; the test expects it to end the typing merge even
  // though no time has passed.
  model.MoveLeft(false, false);
  Type(u"c");
  EXPECT_EQ(model.Text(), u"acb");
  EXPECT_EQ(model.UndoStack().size(), 2u);
  model.Undo();
  EXPECT_EQ(model.Text(), u"ab");
  EXPECT_EQ(model.Caret(), 1u);
}

TEST_F(TextEditModelTest, DeletionsMergeByKindAndWordDeletionsNever) {
  model.SetContent(u"hello world");
  // The clock is advanced before each call, so the three backspaces come 100 apart and merge into
  // one step.
  for (int i = 0; i < 3; ++i) model.DeleteBackward(false, now += 100);
  EXPECT_EQ(model.Text(), u"hello wo");
  EXPECT_EQ(model.UndoStack().size(), 1u);
  model.Undo();
  EXPECT_EQ(model.Text(), u"hello world");
  EXPECT_EQ(model.Caret(), 11u);

  // Collapses the caret to the start; the two forward deletions then merge with each other into
  // one step.
  model.SetCaret(0, false);
  model.DeleteForward(false, now += 100);
  model.DeleteForward(false, now += 100);
  EXPECT_EQ(model.Text(), u"llo world");
  EXPECT_EQ(model.UndoStack().size(), 1u);
  model.Undo();
  EXPECT_EQ(model.Text(), u"hello world");

  model.MoveToEnd(false);
  // The first word deletion removes "world" and the second removes "hello ", and each is its own
  // undo step, so one Undo gives back only "hello ".
  model.DeleteBackward(true, now += 100);
  model.DeleteBackward(true, now += 100);
  EXPECT_EQ(model.Text(), u"");
  EXPECT_EQ(model.UndoStack().size(), 2u);
  model.Undo();
  EXPECT_EQ(model.Text(), u"hello ");
}

TEST_F(TextEditModelTest, NewEditsClearRedoAndTheLimitDropsTheOldest) {
  // Each key below comes 2000 after the last and becomes its own step; with a limit of 2 only "c"
  // and "d" stay, so two undos reach "ab" and a third is impossible.
  model.SetUndoLimit(2);
  for (char16_t c : std::u16string(u"abcd")) {
    model.TypeChar(c, now);
    now += 2000;
  }
  EXPECT_EQ(model.UndoStack().size(), 2u);
  model.Undo();
  model.Undo();
  EXPECT_FALSE(model.CanUndo());
  EXPECT_EQ(model.Text(), u"ab");
  EXPECT_TRUE(model.CanRedo());
  // Any new edit empties the redo stack.
  Type(u"x");
  EXPECT_FALSE(model.CanRedo());
}

// ---- Characters and limits ----

TEST_F(TextEditModelTest, ASurrogatePairIsOneCharacterForTypingAndBackspace) {
  Type(u"a");
  model.TypeChar(0xD83D, now);  // held until its low half
  EXPECT_EQ(model.Text(), u"a");
  model.TypeChar(0xDE00, now);
  EXPECT_EQ(model.Text(), u"a\U0001F600");
  model.TypeChar(0xDE00, now);  // a lone low half is dropped
  // Neither 0x7F nor a tab is inserted, as the unchanged text shows.
  model.TypeChar(0x7F, now);
  model.TypeChar(u'\t', now);
  EXPECT_EQ(model.Text(), u"a\U0001F600");
  // From the end (caret 3), one move left skips both halves of the pair and lands at 1.
  model.MoveLeft(false, false);
  EXPECT_EQ(model.Caret(), 1u);
  model.MoveToEnd(false);
  model.DeleteBackward(false, now);
  EXPECT_EQ(model.Text(), u"a");
}

TEST_F(TextEditModelTest, MaxLengthCutsAnInsertionAtACharacterBoundary) {
  // The limit counts UTF-16 units: "abcd" leaves room for one, so only the "x" of "xyz" goes in.
  model.SetMaxLength(5);
  model.SetContent(u"abcd");
  model.InsertText(u"xyz", EditKind::Other, now);
  EXPECT_EQ(model.Text(), u"abcdx");

  model.SetContent(u"abcd");
  model.InsertText(u"\U0001F600", EditKind::Other, now);  // two units, one of room
  EXPECT_EQ(model.Text(), u"abcd");
  model.InsertText(u"e\u0301z", EditKind::Other, now);  // the accent belongs to the e
  EXPECT_EQ(model.Text(), u"abcd");

  // The room counts the selection being replaced.
  model.SetContent(u"abcde");
  model.SetCaret(1, false);
  model.SetCaret(3, true);
  // The selection "bc" frees two units in the five-unit text, so exactly one two-unit emoji fits
  // and the second is cut.
  model.InsertText(u"\U0001F600\U0001F600", EditKind::Other, now);
  EXPECT_EQ(model.Text(), u"a\U0001F600de");
  // Nothing fits, yet the selection is still deleted.
  model.SetCaret(0, false);
  model.SetCaret(1, true);
  // Replacing "a" in the five-unit text leaves room for one unit, less than the emoji's two.
  model.InsertText(u"\U0001F600", EditKind::Other, now);
  EXPECT_EQ(model.Text(), u"\U0001F600de");
}

TEST_F(TextEditModelTest, TheCaretAfterAnInsertionMovesPastAClusterItJoined) {
  model.SetContent(u"\u0301");
  model.SetCaret(0, false);
  // Typing "e" before a lone combining accent makes one cluster; the caret is expected at 2, past
  // the accent, not at 1.
  model.InsertText(u"e", EditKind::Typing, now);
  EXPECT_EQ(model.Text(), u"e\u0301");
  EXPECT_EQ(model.Caret(), 2u);
}

TEST_F(TextEditModelTest, ReadOnlyRefusesEditsButMoves) {
  model.SetContent(u"fixed");
  model.SetReadOnly(true);
  // Typing, deleting and composing all report no change while read-only; only the caret may move.
  EXPECT_FALSE(model.TypeChar(u'x', now).Changed());
  EXPECT_FALSE(model.DeleteBackward(false, now).Changed());
  EXPECT_FALSE(model.SetComposition(u"k", 1, {}).Changed());
  EXPECT_TRUE(model.MoveToStart(false).caretChanged);
  EXPECT_EQ(model.Text(), u"fixed");
}

// ---- Words ----

TEST_F(TextEditModelTest, WordMovesPassAWordAndThePiecesWithoutWordCharacters) {
  model.SetContent(u"hello, world");
  model.MoveToStart(false);
  // With the word flag set and no selection, one move right from 0 passes "hello" and ", " and
  // stops at 7.
  model.MoveRight(true, false);
  EXPECT_EQ(model.Caret(), 7u);  // before "world"
  model.MoveRight(true, true);
  EXPECT_EQ(model.SelectedText(), u"world");
  model.MoveLeft(true, false);  // collapses to the start first
  EXPECT_EQ(model.Caret(), 7u);
  // A second word move left from 7 reaches 0; PreviousWordStart from inside ", " also gives 0.
  model.MoveLeft(true, false);
  EXPECT_EQ(model.Caret(), 0u);
  EXPECT_EQ(model.PreviousWordStart(6), 0u);

  model.SelectWord(9);
  EXPECT_EQ(model.SelectedText(), u"world");
  // An index at the very end of the text still selects the last word.
  model.SelectWord(12);
  EXPECT_EQ(model.SelectedText(), u"world");
}

TEST_F(TextEditModelTest, MaskedTextShowsOneMarkPerCharacterAndMovesWordsToTheEnds) {
  model.SetMasked(true);
  // Five letters and spaces, one surrogate pair and one e with an accent make seven characters in
  // nine units, so seven marks are shown; text index 7 (after the emoji) maps to display 6 and
  // back.
  model.SetContent(u"pa ss\U0001F600e\u0301");
  EXPECT_EQ(model.DisplayText(), std::u16string(7, u'\u25CF'));
  EXPECT_EQ(model.TextToDisplay(7), 6u);
  EXPECT_EQ(model.DisplayToText(6), 7u);
  // When masked, the space does not split words: a word move from the end goes to 0 and SelectWord
  // covers the whole text.
  model.MoveLeft(true, false);
  EXPECT_EQ(model.Caret(), 0u);
  model.SelectWord(1);
  EXPECT_EQ(model.SelectionEnd() - model.SelectionStart(), model.Text().size());
}

// ---- Composition ----

TEST_F(TextEditModelTest, ACompositionReplacesTheSelectionAndCommitsAsOneTypingStep) {
  model.SetContent(u"abXYcd");
  model.SetCaret(2, false);
  model.SetCaret(4, true);
  // The composition replaces the selected "XY" at once.
  EditResult r = model.SetComposition(u"\u3131", 1, {{0, 1, 1}});
  EXPECT_TRUE(r.compositionChanged);
  EXPECT_EQ(model.Text(), u"ab\u3131cd");
  model.SetComposition(u"\uAC00", 1, {{0, 1, 1}});
  EXPECT_EQ(model.Text(), u"ab\uAC00cd");
  EXPECT_EQ(model.composition().start, 2u);
  EXPECT_EQ(model.composition().end, 3u);
  EXPECT_EQ(model.Caret(), 3u);
  EXPECT_TRUE(model.UndoStack().empty());  // updates are not history

  // The commit is one undo step that restores both the replaced "XY" and its selection.
  model.CommitComposition(u"\uAC01", now);
  EXPECT_FALSE(model.composition().active);
  EXPECT_EQ(model.Text(), u"ab\uAC01cd");
  model.Undo();
  EXPECT_EQ(model.Text(), u"abXYcd");
  EXPECT_EQ(model.SelectedText(), u"XY");
}

TEST_F(TextEditModelTest, CancelRestoresAndOtherEditsCommitTheComposition) {
  model.SetContent(u"abc");
  model.SetCaret(1, false);
  model.SetCaret(2, true);
  model.SetComposition(u"\u304B", 1, {});
  // Cancel puts back the "b" the composition had replaced, selected as before.
  model.CancelComposition();
  EXPECT_EQ(model.Text(), u"abc");
  EXPECT_EQ(model.SelectedText(), u"b");

  model.MoveToEnd(false);
  model.SetComposition(u"\u304B", 1, {});
  model.MoveToStart(false);  // a move commits first
  EXPECT_EQ(model.Text(), u"abc\u304B");
  EXPECT_EQ(model.Caret(), 0u);
  model.SetComposition(u"\u3042", 1, {});
  // The insertion first commits the composition at the caret and then inserts "!" after it.
  model.InsertText(u"!", EditKind::Typing, now);
  EXPECT_EQ(model.Text(), u"\u3042!abc\u304B");
}

TEST_F(TextEditModelTest, CommittedSyllablesMergeLikeTyping) {
  // Each syllable is composed and then committed 100 after the last; the two commits merge into
  // one typing step.
  for (char16_t syllable : std::u16string(u"\uD55C\uAE00")) {
    model.SetComposition(std::u16string(1, syllable), 1, {});
    model.CommitComposition(std::u16string(1, syllable), now += 100);
  }
  EXPECT_EQ(model.Text(), u"\uD55C\uAE00");
  EXPECT_EQ(model.UndoStack().size(), 1u);
}

TEST(TextEditModelBoundaryTest, TheSimpleServiceDrivesTheSameEdits) {
  // The model built with SimpleTextBoundary reports that service's name.
  TextEditModel model(std::make_unique<SimpleTextBoundary>());
  EXPECT_EQ(model.boundary().Name(), u"simple");
  // Four regional indicator characters; one backspace is expected to remove the last two of them
  // together.
  model.SetContent(u"\U0001F1F0\U0001F1F7\U0001F1EF\U0001F1F5");
  model.DeleteBackward(false, 0);
  EXPECT_EQ(model.Text(), u"\U0001F1F0\U0001F1F7");
}

}  // namespace
}  // namespace Corvan::Widget::Models
