// TextBox: the toolkit's editable text field, single-line or multi-line.
//
// The editing itself (text, caret, selection, undo, the input method's
// composition) is the TextEditModel's; the box lays the text out, paints it,
// turns keys, characters, pointer and IME events into model operations, talks to
// the clipboard, shows a context menu, runs the validation and offers a password
// mode. In a multi-line box line breaks are stored as U+2028 and handed out as
// "\n".
//
// The IME bridge: composition updates are shown inside the text with their
// underlines; a click, a caret move or losing focus first ends the composition by
// committing it, Escape cancels it, and the host is told whenever the caret moves
// so that the IME windows follow it.
//
// Callbacks may destroy the box; it touches nothing of itself afterwards.
// UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "widget/models/text_edit_model.h"
#include "widget/text_layout.h"
#include "widget/widget.h"

namespace Corvan::Widget::Input {

class ContextMenu;

// "\r\n", "\r" and "\n" each become one U+2028 (multi-line text).
std::u16string ToLineSeparators(std::u16string_view text);
// Every run of line breaks (CR, LF, U+2028, U+2029) becomes one space
// (single-line text).
std::u16string FlattenLineBreaks(std::u16string_view text);

class TextBox : public Widget {
 public:
  // Context-menu ids, in menu order.
  enum MenuCommand : int32_t { kUndo = 1, kCut = 2, kCopy = 3, kPaste = 4, kDelete = 5, kSelectAll = 6 };
  static constexpr char16_t kLineSeparator = 0x2028;
  static constexpr char32_t kRevealGlyph = 0xE7B3;
  static constexpr float kRevealWidth = 28;

  TextBox();
  ~TextBox() override;

  // ---- Content ----
  // Replaces the text (line breaks of any kind become U+2028 in a multi-line
  // box), clearing the undo history; validates when it changed. onTextChanged is
  // not called.
  void SetText(std::u16string_view text);
  // U+2028 given back as "\n".
  std::u16string Text() const;
  void SetPlaceholder(std::u16string text);
  const std::u16string& placeholder() const { return placeholder_; }
  void SetReadOnly(bool readOnly);
  bool readOnly() const { return model_.readOnly(); }
  // 0 is unlimited; longer edits are cut.
  void SetMaxLength(uint64_t maxLength) { model_.SetMaxLength(maxLength); }
  void SetMultiLine(bool multiLine);
  bool multiLine() const { return multiLine_; }
  // Multi-line: whether Enter alone starts a new line (Shift+Enter always does).
  void SetEnterInsertsNewline(bool inserts) { enterInsertsNewline_ = inserts; }
  // Multi-line: how many lines the box asks room for.
  void SetVisibleLines(int32_t lines);
  void SetFont(const FontSpec& font);
  void SetTextColor(Color color);
  // Leading and trailing room inside the box (for buttons placed over it).
  void SetInsets(float leading, float trailing);
  void SetContextMenuEnabled(bool enabled) { contextMenuEnabled_ = enabled; }

  // ---- Password mode ----
  void SetPassword(bool password);
  bool password() const { return password_; }
  void SetRevealButton(bool shown);
  // Shows the text in clear while set.
  void SetRevealed(bool revealed);
  bool revealed() const { return revealed_; }
  // Turns the IME off while a password box has focus.
  void SetImeOffInPassword(bool off) { imeOffInPassword_ = off; }
  // Shows "Caps Lock" while Caps Lock is on in a focused single-line password box.
  void SetCapsLockHint(bool hint);

  // ---- Validation ----
  // Answers the message for a text, empty when the text is fine. Runs on every
  // change of the text.
  std::function<std::u16string(const std::u16string& text)> validate;
  std::function<void(const std::u16string& message)> onValidationChanged;
  const std::u16string& validationMessage() const { return validationMessage_; }

  // ---- Callbacks ----
  std::function<void()> onTextChanged;
  // Enter in a single-line box (or a multi-line one that leaves Enter alone).
  std::function<void()> onEnter;
  std::function<void()> onFocusLost;
  std::function<void()> onCompositionChanged;
  // False rejects a typed character (a BMP unit).
  std::function<bool(char16_t unit)> charFilter;

  // ---- Operations ----
  void SelectAll();
  void Copy();
  void Cut();
  void Paste();
  void Undo();
  void Redo();
  void RestartBlink();
  // At `screen` (pixels); the keyboard opens it at the caret.
  void ShowContextMenu(Point screen, bool fromKeyboard);
  // The menu of the last ShowContextMenu, null before.
  ContextMenu* contextMenu() const { return menu_.get(); }

  // ---- State for painting and tests ----
  const Models::TextEditModel& model() const { return model_; }
  bool caretVisible() const { return caretVisible_; }
  Point scrollOffset() const { return {scrollX_, scrollY_}; }
  // The text area inside the box, local coordinates.
  Rect TextArea() const;
  bool RevealButtonShown() const;
  Rect RevealButtonRect() const;
  bool CapsLockHintShown() const;
  // The caret's rectangle in local coordinates.
  Rect CaretRect() const override;
  // The text position under a local point.
  size_t IndexAt(Point local);

  bool IsFocusable() const override { return true; }
  CursorKind Cursor() const override { return CursorKind::IBeam; }
  std::u16string ClassName() const override { return u"TextBox"; }
  std::u16string AccessName() const override { return name().empty() ? placeholder_ : name(); }
  std::u16string AccessValue() const override;
  std::u16string AccessHelpText() const override;
  bool AccessIsReadOnly() const override { return model_.readOnly(); }
  bool AccessIsPassword() const override { return password_; }
  bool AccessSetValue(const std::u16string& value) override;

 protected:
  bool OnPointerDown(const PointerEvent& e) override;
  bool OnPointerUp(const PointerEvent& e) override;
  bool OnPointerMove(const PointerEvent& e) override;
  void OnCaptureLost() override;
  bool OnWheel(const WheelEvent& e) override;
  bool OnKeyDown(const KeyEvent& e) override;
  bool OnChar(const CharEvent& e) override;
  bool OnIme(const ImeEvent& e) override;
  void OnFocusChanged(bool focused) override;
  bool AcceptsTextInput() const override;
  Size MeasureOverride(Size available) override;
  void ArrangeOverride(Size final) override;
  void OnRender(Canvas& canvas) override;
  void OnVisualStateChanged() override { InvalidateVisual(); }
  void OnThemeChanged() override { DropLayouts(); }
  void OnDpiChanged() override { DropLayouts(); }

 private:
  double NowMs() const;
  FontSpec Font() const;
  bool Masked() const { return password_ && !revealed_; }
  void DropLayouts();
  const TextLayout& Layout() const;
  float LineHeight() const;
  // Where the layout's origin sits in local coordinates.
  Point TextOrigin() const;
  CaretPlace CaretAt(size_t index) const;
  void DrawMask(Canvas& canvas, Point origin, Color color) const;
  void ScrollCaretIntoView();
  void ClampScroll();
  // After every model change: layout, scrolling, blink, validation, callbacks.
  // False when a callback destroyed the box.
  bool Notify(const Models::EditResult& result, bool keepDesiredX = false);
  void RunValidation();
  // Ends the IME's composition: the IME is asked first; whatever it did not
  // deliver is committed (or cancelled) in the model.
  void CommitImeComposition();
  void CancelImeComposition();
  void MoveVertically(int32_t lines, bool extend);
  void MoveToLineEdge(bool end, bool extend);
  int32_t PageLines() const;
  void InsertLineBreak();
  void RunMenuCommand(int32_t id);
  std::u16string ForClipboard(std::u16string text) const;
  bool HandleCommandKey(const KeyEvent& e);

  Models::TextEditModel model_;
  std::u16string placeholder_;
  std::u16string validationMessage_;
  bool password_ = false;
  bool revealButton_ = true;
  bool revealed_ = false;
  bool imeOffInPassword_ = false;
  bool capsLockHint_ = false;
  bool contextMenuEnabled_ = true;
  bool dragging_ = false;
  bool revealPressed_ = false;
  bool caretVisible_ = true;
  uint64_t blinkTimer_ = 0;
  float leadingInset_ = 0;
  float trailingInset_ = 0;
  float scrollX_ = 0;
  float scrollY_ = 0;
  bool multiLine_ = false;
  bool enterInsertsNewline_ = true;
  int32_t visibleLines_ = 3;
  float desiredX_ = -1;
  std::optional<FontSpec> customFont_;
  std::optional<Color> customColor_;
  // Built on demand from the display text.
  mutable TextLayout layout_;
  mutable float layoutWidth_ = -1;
  mutable bool layoutDirty_ = true;
  mutable TextLayout lineProbe_;  // "A", for the line height
  std::unique_ptr<ContextMenu> menu_;
};

}  // namespace Corvan::Widget::Input
