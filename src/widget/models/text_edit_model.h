// TextEditModel: the editing logic of a text box without any drawing: the text,
// caret and selection, undo and redo with merging of runs of typing, the input
// method's composition, and the limits (maximum length, read-only, masked).
//
// Text is UTF-16 and every position is a code-unit index; character and word
// steps come from the owned ITextBoundary, so no edit or move splits a grapheme
// cluster. Edits take the clock in milliseconds, which decides undo merging.
// Every operation answers what it changed. While a composition is active its
// string sits inside the text at its range; any other edit or move commits it
// first. UI thread only.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "widget/models/text_boundary.h"

namespace Corvan::Widget::Models {

enum class EditKind : int32_t { Other = 0, Typing = 1, Backspace = 2, ForwardDelete = 3 };

struct UndoRecord {
  size_t position = 0;
  std::u16string removed;
  std::u16string inserted;
  size_t caretBefore = 0;
  size_t anchorBefore = 0;
  size_t caretAfter = 0;
  size_t anchorAfter = 0;
  EditKind kind = EditKind::Other;
  double time = 0;  // ms
};

struct EditResult {
  bool textChanged = false;
  bool caretChanged = false;
  bool compositionChanged = false;
  size_t position = 0;
  size_t removedLength = 0;
  size_t insertedLength = 0;
  bool Changed() const { return textChanged || caretChanged || compositionChanged; }
};

// Units [start, end) of the composition string share one input-method attribute.
struct CompositionRun {
  size_t start = 0;
  size_t end = 0;
  uint8_t attribute = 0;
  friend bool operator==(const CompositionRun&, const CompositionRun&) = default;
};

struct Composition {
  bool active = false;
  size_t start = 0;  // the composition's range in the text
  size_t end = 0;
  std::u16string text;
  std::vector<CompositionRun> runs;
  size_t cursor = 0;  // inside the composition string
};

class TextEditModel {
 public:
  // Null uses DefaultTextBoundary.
  explicit TextEditModel(std::unique_ptr<ITextBoundary> boundary = nullptr);

  // ---- State ----
  const std::u16string& Text() const { return text_; }
  size_t Caret() const { return caret_; }
  size_t Anchor() const { return anchor_; }
  size_t SelectionStart() const { return std::min(caret_, anchor_); }
  size_t SelectionEnd() const { return std::max(caret_, anchor_); }
  bool HasSelection() const { return caret_ != anchor_; }
  std::u16string SelectedText() const;
  const Composition& composition() const { return composition_; }
  const std::deque<UndoRecord>& UndoStack() const { return undo_; }
  const std::deque<UndoRecord>& RedoStack() const { return redo_; }
  bool CanUndo() const { return !undo_.empty(); }
  bool CanRedo() const { return !redo_.empty(); }
  ITextBoundary& boundary() { return *boundary_; }

  // What a masked model shows: the mask character once per character.
  std::u16string DisplayText() const;
  // Positions between the text and the display text (identity unless masked).
  size_t TextToDisplay(size_t index) const;
  size_t DisplayToText(size_t index) const;

  // ---- Limits ----
  // 0 is unlimited; longer insertions are cut at a character boundary.
  void SetMaxLength(uint64_t maxLength) { maxLength_ = maxLength; }
  uint64_t maxLength() const { return maxLength_; }
  void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
  bool readOnly() const { return readOnly_; }
  void SetMasked(bool masked) { masked_ = masked; }
  bool masked() const { return masked_; }
  void SetMaskChar(char16_t c) { maskChar_ = c; }
  char16_t maskChar() const { return maskChar_; }
  void SetMergeWindow(double ms) { mergeWindow_ = ms; }
  void SetUndoLimit(uint64_t limit);

  // ---- Edits ----
  // One UTF-16 unit as typed; a high surrogate waits for its low half.
  EditResult TypeChar(char16_t unit, double nowMs);
  EditResult InsertText(std::u16string_view text, EditKind kind, double nowMs);
  EditResult DeleteBackward(bool byWord, double nowMs);
  EditResult DeleteForward(bool byWord, double nowMs);
  EditResult Undo();
  EditResult Redo();
  // Replaces everything, clearing the history and any composition; caret at the end.
  EditResult SetContent(std::u16string_view text);

  // ---- Moves ----
  EditResult MoveLeft(bool byWord, bool extend);
  EditResult MoveRight(bool byWord, bool extend);
  EditResult MoveToStart(bool extend);
  EditResult MoveToEnd(bool extend);
  EditResult SetCaret(size_t index, bool extend);
  EditResult SelectWord(size_t index);
  EditResult SelectAll();
  // Word steps as the caret takes them: past a word and the non-word pieces after
  // it; back to the start of the previous piece holding a word character.
  size_t NextWordEnd(size_t index);
  size_t PreviousWordStart(size_t index);

  // ---- Composition ----
  EditResult SetComposition(std::u16string_view text, size_t cursor, std::vector<CompositionRun> runs);
  EditResult CommitComposition(std::u16string_view text, double nowMs);
  EditResult CancelComposition();

 private:
  struct Saved {
    std::u16string text;  // what the composition replaced
    size_t caret = 0;
    size_t anchor = 0;
  };

  bool IsBoundary(size_t index);
  // The core of every edit: records, replaces, places the caret after the
  // insertion, pushes the record.
  EditResult ReplaceRange(size_t start, size_t length, std::u16string_view inserted, EditKind kind, double nowMs);
  void PushRecord(UndoRecord record);
  EditResult MoveTo(size_t caret, size_t anchor);
  // Commits an active composition with its current string.
  EditResult EndComposition(double nowMs);
  // Takes the composition out of the text and puts back what it replaced.
  void RestoreBeforeComposition();
  static void Merge(EditResult& into, const EditResult& from);

  std::unique_ptr<ITextBoundary> boundary_;
  std::u16string text_;
  size_t caret_ = 0;
  size_t anchor_ = 0;
  uint64_t maxLength_ = 0;
  bool readOnly_ = false;
  bool masked_ = false;
  char16_t maskChar_ = u'\u25CF';
  double mergeWindow_ = 1000;
  uint64_t undoLimit_ = 1000;
  std::deque<UndoRecord> undo_;
  std::deque<UndoRecord> redo_;
  bool mergeable_ = false;
  char16_t pendingHighSurrogate_ = 0;
  double lastEditTime_ = 0;
  Composition composition_;
  Saved beforeComposition_;
};

}  // namespace Corvan::Widget::Models
