/*
 * Implements the edit model: every text change goes through ReplaceRange, which copies the removed
 * and inserted text into an UndoRecord, places the caret on a character boundary and hands the
 * record to PushRecord, where runs of typing, backspace or forward delete inside the merge window
 * fold into the top record. Undo and Redo move records between the two deques and reapply them
 * without merging, and moves go through MoveTo, which also ends merging. Most public edits and
 * moves first call EndComposition, so an active composition is committed as typing before anything
 * else happens, and Merge combines the results of such steps into one answer.
 */
#include "widget/models/text_edit_model.h"

namespace Corvan::Widget::Models {

namespace {

bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// ASCII counts only letters, digits and underscore; above ASCII only the listed code points and
// ranges are excluded, so every other code point counts as a word character.
bool IsWordCharacter(char32_t c) {
  if (c < 0x80) return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
  if (c == 0x85 || c == 0xA0 || c == 0x1680 || c == 0xA1 || c == 0xBF) return false;
  if ((c >= 0x2000 && c <= 0x206F) || (c >= 0x3000 && c <= 0x303F) || (c >= 0xFF00 && c <= 0xFF0F)) return false;
  return true;
}

// Empty pieces answer false; a surrogate without a partner is tested as its own unit value.
bool HasWordCharacter(std::u16string_view piece) {
  for (size_t i = 0; i < piece.size(); ++i) {
    char32_t c = piece[i];
    if (IsHighSurrogate(piece[i]) && i + 1 < piece.size() && IsLowSurrogate(piece[i + 1])) {
      // For the pair D840 DC00: 0x10000 + (0x40 << 10) + 0 = 0x20000.
      c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(piece[i + 1]) - 0xDC00);
      ++i;
    }
    if (IsWordCharacter(c)) return true;
  }
  return false;
}

}  // namespace

// A null argument falls back to DefaultTextBoundary.
TextEditModel::TextEditModel(std::unique_ptr<ITextBoundary> boundary)
    : boundary_(boundary ? std::move(boundary) : DefaultTextBoundary()) {}

std::u16string TextEditModel::SelectedText() const {
  // Start and end order caret and anchor, so the length is never negative.
  return text_.substr(SelectionStart(), SelectionEnd() - SelectionStart());
}

void TextEditModel::SetUndoLimit(uint64_t limit) {
  // Lowering the limit drops the oldest records from the front; the redo stack is left as it is.
  undoLimit_ = limit;
  while (undo_.size() > undoLimit_) undo_.pop_front();
}

// ---- Display ----

std::u16string TextEditModel::DisplayText() const {
  if (!masked_) return text_;
  return std::u16string(TextToDisplay(text_.size()), maskChar_);
}

size_t TextEditModel::TextToDisplay(size_t index) const {
  if (!masked_) return index;
  size_t count = 0;
  for (size_t i = 0; i < index && i < text_.size(); i = boundary_->NextCharacter(text_, i)) ++count;
  return count;
}

size_t TextEditModel::DisplayToText(size_t index) const {
  if (!masked_) return std::min(index, text_.size());
  size_t i = 0;
  // Steps index clusters from the start; an index above the cluster count answers the text length.
  for (size_t n = 0; n < index && i < text_.size(); ++n) i = boundary_->NextCharacter(text_, i);
  return i;
}

// ---- Edits ----

bool TextEditModel::IsBoundary(size_t index) {
  if (index == 0 || index >= text_.size()) return true;
  return boundary_->NextCharacter(text_, boundary_->PreviousCharacter(text_, index)) == index;
}

EditResult TextEditModel::ReplaceRange(size_t start, size_t length, std::u16string_view inserted, EditKind kind,
                                       double nowMs) {
  UndoRecord record;
  record.position = start;
  record.removed = text_.substr(start, length);
  record.inserted = std::u16string(inserted);  // a copy: `inserted` may point into the text
  record.caretBefore = caret_;
  record.anchorBefore = anchor_;
  record.kind = kind;
  record.time = nowMs;
  text_.replace(start, length, record.inserted);
  size_t caret = std::min(start + record.inserted.size(), text_.size());
  if (!IsBoundary(caret)) caret = boundary_->NextCharacter(text_, caret);
  EditResult result;
  result.textChanged = true;
  // A selection that collapses counts as a caret change even if the caret itself stays.
  result.caretChanged = caret != caret_ || caret != anchor_;
  result.position = start;
  result.removedLength = length;
  result.insertedLength = record.inserted.size();
  caret_ = anchor_ = caret;
  // The after-state is the snapped caret, so Redo puts the caret back where this edit left it.
  record.caretAfter = record.anchorAfter = caret;
  // Undo, Redo and the moves pass this clock to EndComposition.
  lastEditTime_ = nowMs;
  PushRecord(std::move(record));
  return result;
}

void TextEditModel::PushRecord(UndoRecord record) {
  // Any new record, merged or not, clears the redo stack.
  redo_.clear();
  // mergeable_ is false after Undo, Redo, any move, SetContent and any record of kind Other, so
  // the next edit then always starts a fresh record.
  if (mergeable_ && !undo_.empty()) {
    UndoRecord& top = undo_.back();
    // The clock must not run backwards, the gap must be at most mergeWindow_ and the kinds must
    // match; with the default 1000 ms, typing at 0 and 900 can merge, at 0 and 1100 cannot.
    bool inWindow = record.time >= top.time && record.time - top.time <= mergeWindow_ && record.kind == top.kind;
    bool absorbed = false;
    // Typing joins only when nothing was removed and it lands where the top's insertion ended: a
    // top at 3 inserting "ab" ends at 5, so typing at 5 joins it.
    if (inWindow && record.kind == EditKind::Typing && record.removed.empty() &&
        top.position + top.inserted.size() == record.position) {
      top.inserted += record.inserted;
      absorbed = true;
    } else if (inWindow && record.kind == EditKind::Backspace && record.inserted.empty() &&
               record.position + record.removed.size() == top.position) {
      top.removed.insert(0, record.removed);
      top.position = record.position;
      absorbed = true;
    } else if (inWindow && record.kind == EditKind::ForwardDelete && record.inserted.empty() &&
               record.position == top.position) {
      top.removed += record.removed;
      absorbed = true;
    }
    if (absorbed) {
      top.caretAfter = record.caretAfter;
      top.anchorAfter = record.anchorAfter;
      // The merged record takes the newest time, so the window runs from the last keystroke and a
      // steady run of keys keeps merging.
      top.time = record.time;
      return;
    }
  }
  // A record of kind Other can be undone but never absorbs a later one.
  mergeable_ = record.kind != EditKind::Other;
  undo_.push_back(std::move(record));
  while (undo_.size() > undoLimit_) undo_.pop_front();
}

void TextEditModel::Merge(EditResult& into, const EditResult& from) {
  // The range fields come from `from` when it changed the text, or when nothing so far changed the
  // text but `from` moved the caret; the flags are ORed. So a commit followed by an insertion
  // reports the insertion's range.
  if (from.textChanged || (!into.textChanged && from.caretChanged)) {
    into.position = from.position;
    into.removedLength = from.removedLength;
    into.insertedLength = from.insertedLength;
  }
  into.textChanged = into.textChanged || from.textChanged;
  into.caretChanged = into.caretChanged || from.caretChanged;
  into.compositionChanged = into.compositionChanged || from.compositionChanged;
}

EditResult TextEditModel::TypeChar(char16_t unit, double nowMs) {
  if (IsHighSurrogate(unit)) {
    // Nothing is inserted yet; a second high surrogate replaces the first.
    pendingHighSurrogate_ = unit;
    return {};
  }
  char16_t high = pendingHighSurrogate_;
  // Any following unit clears the pending half, so a high surrogate not followed by a low one is
  // dropped.
  pendingHighSurrogate_ = 0;
  if (IsLowSurrogate(unit)) {
    // A low half without its high half is a broken input and is dropped.
    if (!high) return {};
    char16_t pair[2] = {high, unit};
    return InsertText(std::u16string_view(pair, 2), EditKind::Typing, nowMs);
  }
  // Units below 32 and from 127 to 159 are dropped without an edit.
  if (unit < 32 || (unit >= 127 && unit <= 159)) return {};
  return InsertText(std::u16string_view(&unit, 1), EditKind::Typing, nowMs);
}

EditResult TextEditModel::InsertText(std::u16string_view text, EditKind kind, double nowMs) {
  // The commit's result is returned even when read-only refuses the insertion.
  EditResult result = EndComposition(nowMs);
  if (readOnly_) return result;
  size_t start = SelectionStart();
  size_t selected = SelectionEnd() - start;
  std::u16string_view insertion = text;
  // The limit counts code units after the selection is removed: limit 5, text "abcd" with "bc"
  // selected leaves 2 kept and room 3, so "xyz12" is cut to "xyz".
  if (maxLength_ > 0) {
    uint64_t kept = text_.size() - selected;
    uint64_t room = maxLength_ > kept ? maxLength_ - kept : 0;
    if (insertion.size() > room) {
      size_t cut = size_t(room);
      // If room falls inside a cluster of the insertion the cut moves back to that cluster's
      // start; room 1 for a surrogate pair gives cut 0.
      if (cut > 0 && boundary_->NextCharacter(insertion, boundary_->PreviousCharacter(insertion, cut)) != cut) {
        cut = boundary_->PreviousCharacter(insertion, cut);
      }
      insertion = insertion.substr(0, cut);
    }
  }
  // When nothing fits, a selection is still deleted, as kind Other; with no selection the text is
  // left alone.
  if (insertion.empty()) {
    if (selected > 0) Merge(result, ReplaceRange(start, selected, {}, EditKind::Other, nowMs));
    return result;
  }
  Merge(result, ReplaceRange(start, selected, insertion, kind, nowMs));
  return result;
}

EditResult TextEditModel::DeleteBackward(bool byWord, double nowMs) {
  EditResult result = EndComposition(nowMs);
  if (readOnly_) return result;
  // A selection is deleted whole, as kind Other, whether or not byWord is set.
  if (HasSelection()) {
    Merge(result, ReplaceRange(SelectionStart(), SelectionEnd() - SelectionStart(), {}, EditKind::Other, nowMs));
  } else if (caret_ > 0) {
    size_t start = byWord ? PreviousWordStart(caret_) : boundary_->PreviousCharacter(text_, caret_);
    // Word deletes are kind Other, so each stands alone in the undo history.
    Merge(result, ReplaceRange(start, caret_ - start, {}, byWord ? EditKind::Other : EditKind::Backspace, nowMs));
  }
  return result;
}

EditResult TextEditModel::DeleteForward(bool byWord, double nowMs) {
  EditResult result = EndComposition(nowMs);
  if (readOnly_) return result;
  if (HasSelection()) {
    Merge(result, ReplaceRange(SelectionStart(), SelectionEnd() - SelectionStart(), {}, EditKind::Other, nowMs));
  } else if (caret_ < text_.size()) {
    // NextWordEnd also takes the non-word pieces after the word, so the spaces after it go with
    // it.
    size_t end = byWord ? NextWordEnd(caret_) : boundary_->NextCharacter(text_, caret_);
    Merge(result, ReplaceRange(caret_, end - caret_, {}, byWord ? EditKind::Other : EditKind::ForwardDelete, nowMs));
  }
  return result;
}

EditResult TextEditModel::Undo() {
  // A composition committed here becomes the top record, so this call undoes that commit.
  EditResult result = EndComposition(lastEditTime_);
  if (readOnly_ || undo_.empty()) return result;
  UndoRecord record = std::move(undo_.back());
  undo_.pop_back();
  // The inserted span is put back to the removed text; the caret and anchor return to their
  // before-state, clamped to the text.
  text_.replace(record.position, record.inserted.size(), record.removed);
  EditResult undone;
  undone.textChanged = true;
  undone.position = record.position;
  undone.removedLength = record.inserted.size();
  undone.insertedLength = record.removed.size();
  undone.caretChanged = caret_ != record.caretBefore || anchor_ != record.anchorBefore;
  caret_ = std::min(record.caretBefore, text_.size());
  anchor_ = std::min(record.anchorBefore, text_.size());
  // Without this, the next typing could extend the record now on top.
  mergeable_ = false;
  redo_.push_back(std::move(record));
  Merge(result, undone);
  return result;
}

EditResult TextEditModel::Redo() {
  EditResult result = EndComposition(lastEditTime_);
  if (readOnly_ || redo_.empty()) return result;
  UndoRecord record = std::move(redo_.back());
  redo_.pop_back();
  // Mirrors Undo: the removed span is replaced by the inserted text and the after-state is
  // restored.
  text_.replace(record.position, record.removed.size(), record.inserted);
  EditResult redone;
  redone.textChanged = true;
  redone.position = record.position;
  redone.removedLength = record.removed.size();
  redone.insertedLength = record.inserted.size();
  redone.caretChanged = caret_ != record.caretAfter || anchor_ != record.anchorAfter;
  caret_ = std::min(record.caretAfter, text_.size());
  anchor_ = std::min(record.anchorAfter, text_.size());
  mergeable_ = false;
  undo_.push_back(std::move(record));
  Merge(result, redone);
  return result;
}

EditResult TextEditModel::SetContent(std::u16string_view text) {
  // Ignores read-only and drops any composition without committing or restoring it; the range
  // always reports a full replacement, even when textChanged is false because the text is equal.
  EditResult result;
  result.compositionChanged = composition_.active;
  result.textChanged = text != text_;
  result.position = 0;
  result.removedLength = text_.size();
  result.insertedLength = text.size();
  text_ = std::u16string(text);
  result.caretChanged = caret_ != text_.size() || anchor_ != text_.size();
  caret_ = anchor_ = text_.size();
  undo_.clear();
  redo_.clear();
  mergeable_ = false;
  pendingHighSurrogate_ = 0;
  composition_ = {};
  beforeComposition_ = {};
  return result;
}

// ---- Moves ----

EditResult TextEditModel::MoveTo(size_t caret, size_t anchor) {
  EditResult result;
  // No change when both ends already match; MoveTo neither clamps nor snaps, so callers pass valid
  // boundaries.
  if (caret == caret_ && anchor == anchor_) return result;
  result.caretChanged = true;
  result.position = caret;
  caret_ = caret;
  anchor_ = anchor;
  // Any move ends merging, so typing after a move starts a new undo record.
  mergeable_ = false;
  return result;
}

EditResult TextEditModel::MoveLeft(bool byWord, bool extend) {
  EditResult result = EndComposition(lastEditTime_);
  // Without extend a selection collapses to its start instead of moving one character further
  // left.
  if (HasSelection() && !extend) {
    Merge(result, MoveTo(SelectionStart(), SelectionStart()));
    return result;
  }
  // At 0, PreviousCharacter answers 0, so MoveTo reports no change.
  size_t target = byWord ? PreviousWordStart(caret_) : boundary_->PreviousCharacter(text_, caret_);
  Merge(result, MoveTo(target, extend ? anchor_ : target));
  return result;
}

EditResult TextEditModel::MoveRight(bool byWord, bool extend) {
  EditResult result = EndComposition(lastEditTime_);
  if (HasSelection() && !extend) {
    Merge(result, MoveTo(SelectionEnd(), SelectionEnd()));
    return result;
  }
  size_t target = byWord ? NextWordEnd(caret_) : boundary_->NextCharacter(text_, caret_);
  Merge(result, MoveTo(target, extend ? anchor_ : target));
  return result;
}

EditResult TextEditModel::MoveToStart(bool extend) { return SetCaret(0, extend); }

EditResult TextEditModel::MoveToEnd(bool extend) { return SetCaret(text_.size(), extend); }

EditResult TextEditModel::SetCaret(size_t index, bool extend) {
  EditResult result = EndComposition(lastEditTime_);
  size_t caret = std::min(index, text_.size());
  if (!IsBoundary(caret)) caret = boundary_->PreviousCharacter(text_, caret);
  Merge(result, MoveTo(caret, extend ? anchor_ : caret));
  return result;
}

EditResult TextEditModel::SelectWord(size_t index) {
  // Masked text has no word steps, so the whole text is selected.
  if (masked_) return SelectAll();
  EditResult result = EndComposition(lastEditTime_);
  size_t i = std::min(index, text_.size());
  // The end comes from NextWord of i (the length at the end) and the start from PreviousWord of
  // that end; in "hello, world" index 2 selects [0,5), index 5 selects the comma and index 12
  // selects [7,12). The caret goes to the end and the anchor to the start.
  size_t end = i < text_.size() ? boundary_->NextWord(text_, i) : text_.size();
  size_t start = boundary_->PreviousWord(text_, end);
  Merge(result, MoveTo(end, start));
  return result;
}

EditResult TextEditModel::SelectAll() {
  EditResult result = EndComposition(lastEditTime_);
  Merge(result, MoveTo(text_.size(), 0));
  return result;
}

size_t TextEditModel::NextWordEnd(size_t index) {
  // Masked text jumps straight to the end.
  if (masked_) return text_.size();
  size_t end = boundary_->NextWord(text_, index);
  // After the first piece, pieces with no word character are skipped: in "hello, world" from 0 the
  // first piece ends at 5, the comma and the space are skipped, and the answer is 7.
  while (end < text_.size()) {
    size_t next = boundary_->NextWord(text_, end);
    // next <= end ends the loop if the service does not advance.
    if (next <= end || HasWordCharacter(std::u16string_view(text_).substr(end, next - end))) break;
    end = next;
  }
  return end;
}

size_t TextEditModel::PreviousWordStart(size_t index) {
  if (masked_) return 0;
  size_t end = std::min(index, text_.size());
  // Pieces with no word character are passed over until one holding a word character starts the
  // answer: in "hello, world" from 7 the space and comma are skipped and the answer is 0; from 12
  // it is 7.
  while (end > 0) {
    size_t start = boundary_->PreviousWord(text_, end);
    // start >= end ends the loop if the service does not step back.
    if (start >= end) return 0;
    if (HasWordCharacter(std::u16string_view(text_).substr(start, end - start))) return start;
    end = start;
  }
  return 0;
}

// ---- Composition ----

EditResult TextEditModel::SetComposition(std::u16string_view text, size_t cursor, std::vector<CompositionRun> runs) {
  if (readOnly_) return {};
  EditResult result;
  // The first call erases the selection and saves it with the caret and anchor; later calls
  // replace only the composition's range.
  if (!composition_.active) {
    beforeComposition_ = {SelectedText(), caret_, anchor_};
    size_t start = SelectionStart();
    text_.erase(start, SelectionEnd() - start);
    composition_.active = true;
    composition_.start = composition_.end = start;
  }
  size_t start = composition_.start;
  result.removedLength = composition_.end - start;
  text_.replace(start, composition_.end - start, text);
  composition_.end = start + text.size();
  composition_.text = std::u16string(text);
  composition_.runs = std::move(runs);
  // The cursor is clamped to the string, and the caret sits at it inside the composition with no
  // selection. No undo record is made while composing.
  composition_.cursor = std::min(cursor, text.size());
  size_t caret = start + composition_.cursor;
  result.textChanged = true;
  result.compositionChanged = true;
  result.caretChanged = caret != caret_ || caret != anchor_;
  result.position = start;
  result.insertedLength = text.size();
  caret_ = anchor_ = caret;
  return result;
}

void TextEditModel::RestoreBeforeComposition() {
  // Puts back the saved selection text and the saved caret and anchor, clamped to the text.
  text_.replace(composition_.start, composition_.end - composition_.start, beforeComposition_.text);
  caret_ = std::min(beforeComposition_.caret, text_.size());
  anchor_ = std::min(beforeComposition_.anchor, text_.size());
  composition_ = {};
  beforeComposition_ = {};
}

EditResult TextEditModel::CommitComposition(std::u16string_view text, double nowMs) {
  // With no composition a non-empty string is an ordinary typed insertion and an empty one does
  // nothing.
  if (!composition_.active) return text.empty() ? EditResult{} : InsertText(text, EditKind::Typing, nowMs);
  // A copy: `text` may be the composition string itself.
  std::u16string result(text);
  RestoreBeforeComposition();
  // After the restore, the commit replaces the saved selection as one typing record, which can
  // merge with earlier typing only when nothing was selected.
  EditResult committed = InsertText(result, EditKind::Typing, nowMs);
  // The flags are set even when the committed string equals the composition, since the composition
  // itself has ended.
  committed.textChanged = true;
  committed.compositionChanged = true;
  committed.caretChanged = true;
  return committed;
}

EditResult TextEditModel::CancelComposition() {
  if (!composition_.active) return {};
  EditResult result;
  result.textChanged = true;
  result.compositionChanged = true;
  result.caretChanged = true;
  // Reports the composition's range as replaced by the text it had replaced.
  result.position = composition_.start;
  result.removedLength = composition_.end - composition_.start;
  result.insertedLength = beforeComposition_.text.size();
  RestoreBeforeComposition();
  return result;
}

EditResult TextEditModel::EndComposition(double nowMs) {
  if (!composition_.active) return {};
  // Commits the current string as typed text; with no composition nothing happens.
  return CommitComposition(composition_.text, nowMs);
}

}  // namespace Corvan::Widget::Models
