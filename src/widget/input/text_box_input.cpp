// TextBox: keys, characters, pointer, wheel, IME, clipboard and the context menu.
#include <algorithm>
#include <cmath>

#include "base/utf.h"
#include "widget/host.h"
#include "widget/input/context_menu.h"
#include "widget/input/text_box.h"
#include "widget/platform_services.h"
#include "widget/toolkit_text.h"

namespace Corvan::Widget::Input {

namespace {

// Raw key codes that OnKeyDown matches alongside the Key enumerators.
constexpr uint32_t kBackspace = 8;
constexpr uint32_t kCapsLock = 20;
constexpr uint32_t kInsert = 45;
constexpr uint32_t kApps = 93;
constexpr uint32_t kF10 = 121;
constexpr uint32_t kImeProcessKey = 229;

// Collapses per-character IME attributes into half-open runs of equal value. For example, {1, 2,
// 2} gives {0, 1, 1} and {1, 3, 2}. An empty vector gives no runs.
std::vector<Models::CompositionRun> RunsOf(const std::vector<uint8_t>& attributes) {
  std::vector<Models::CompositionRun> runs;
  for (size_t i = 0; i < attributes.size(); ++i) {
    if (runs.empty() || runs.back().attribute != attributes[i]) {
      runs.push_back({i, i + 1, attributes[i]});
    } else {
      runs.back().end = i + 1;
    }
  }
  return runs;
}

}  // namespace

// ---- IME ----

void TextBox::CommitImeComposition() {
  // Does nothing without an active composition. The link is taken before the host call, so if
  // ending the composition destroys the box, link->widget shows it. The composition is checked
  // again because the host's end notice may already have committed it through OnIme. In that case
  // a second commit here would insert the text twice.
  if (!model_.composition().active) return;
  std::shared_ptr<WidgetLink> link = Link();
  if (host()) host()->EndComposition(true);
  if (link->widget && model_.composition().active) {
    Notify(model_.CommitComposition(model_.composition().text, NowMs()));
  }
}

void TextBox::CancelImeComposition() {
  if (!model_.composition().active) return;
  // The model first: the IME's end notice then finds nothing left to commit.
  Models::EditResult result = model_.CancelComposition();
  // false tells the host the composition was abandoned rather than completed.
  if (host()) host()->EndComposition(false);
  Notify(result);
}

bool TextBox::OnIme(const ImeEvent& e) {
  switch (e.kind) {
    // Acknowledges a Started event without changing the model. Updated replaces the composition
    // with the event text, clamps a negative caret to 0 and groups the attributes with RunsOf.
    // Committed inserts the event text as the result. On Ended, a composition that is still active
    // is committed if it holds text and cancelled if it was emptied, so an emptied composition
    // leaves nothing behind. Returns false only for a kind the switch does not list.
    case ImeKind::Started: return true;
    case ImeKind::Updated:
      Notify(model_.SetComposition(e.text, size_t(std::max(0, e.caret)), RunsOf(e.attributes)));
      return true;
    case ImeKind::Committed: Notify(model_.CommitComposition(e.text, NowMs())); return true;
    case ImeKind::Ended:
      if (model_.composition().active) {
        if (model_.composition().text.empty()) {
          Notify(model_.CancelComposition());
        } else {
          Notify(model_.CommitComposition(model_.composition().text, NowMs()));
        }
      }
      return true;
  }
  return false;
}

// ---- Keys ----

int32_t TextBox::PageLines() const {
  // Estimates a line's height as the layout height divided by its line count, or LineHeight() when
  // the layout has no lines. The !(line > 0) test also catches NaN. One line is kept back for
  // context. For example, a 50.4 DIP area with 16.8 DIP lines pages 3 - 1 = 2 lines, and the
  // result is never below 1.
  float line = Layout().LineCount() > 0 ? Layout().Size().height / float(Layout().LineCount()) : LineHeight();
  if (!(line > 0)) return 1;
  return std::max(1, int32_t(TextArea().height / line) - 1);
}

void TextBox::MoveVertically(int32_t lines, bool extend) {
  // The composition is committed first so that caret positions refer to committed text.
  CommitImeComposition();
  const TextLayout& layout = Layout();
  CaretPlace caret = CaretAt(model_.Caret());
  // desiredX_ is set only when negative, so a run of vertical moves keeps the first column even
  // across a shorter line.
  if (desiredX_ < 0) desiredX_ = caret.x;
  // Aims at the middle of the target line. For example, a caret at y 0 with height 16.8 moving one
  // line aims at 8.4 + 16.8 = 25.2. A point above the text goes to position 0, and one below it
  // goes to the end of the text.
  float y = caret.y + caret.height * 0.5f + float(lines) * caret.height;
  size_t target;
  if (y < 0) {
    target = 0;
  } else if (y >= layout.Size().height) {
    target = model_.Text().size();
  } else {
    TextHit hit = layout.HitTestPoint(desiredX_, y);
    size_t display = hit.position;
    std::u16string shown = model_.DisplayText();
    // A hit on the trailing half advances one character, but never past a line separator, or the
    // caret would jump onto the next line.
    if (hit.trailing && display < shown.size() && shown[display] != kLineSeparator) {
      display = model_.boundary().NextCharacter(shown, display);
    }
    // Hit testing works on the display text, so the position is mapped back into the model's text.
    target = model_.DisplayToText(display);
  }
  Notify(model_.SetCaret(target, extend), true);
}

void TextBox::MoveToLineEdge(bool end, bool extend) {
  CommitImeComposition();
  CaretPlace caret = CaretAt(model_.Caret());
  const TextLayout& layout = Layout();
  size_t target;
  const std::u16string& text = model_.Text();
  // After a final separator the caret sits on an empty last line that has nothing to hit-test, so
  // the caret stays at the end.
  if (model_.Caret() == text.size() && !text.empty() && text.back() == kLineSeparator) {
    target = text.size();  // the empty last line
  } else {
    TextHit hit =
        layout.HitTestPoint(end ? kUnboundedLayoutLength : -kUnboundedLayoutLength, caret.y + caret.height / 2);
    size_t display = hit.position;
    std::u16string shown = model_.DisplayText();
    if (end && display < shown.size() && shown[display] != kLineSeparator) {
      display = model_.boundary().NextCharacter(shown, display);
    }
    target = model_.DisplayToText(display);
  }
  Notify(model_.SetCaret(target, extend));
}

void TextBox::InsertLineBreak() {
  if (model_.readOnly()) return;
  char16_t separator = kLineSeparator;
  Notify(model_.InsertText(std::u16string_view(&separator, 1), Models::EditKind::Typing, NowMs()));
}

bool TextBox::OnKeyDown(const KeyEvent& e) {
  bool ctrl = e.modifiers & Modifier::Ctrl;
  bool shift = e.modifiers & Modifier::Shift;
  bool alt = e.modifiers & Modifier::Alt;
  // Alt without Ctrl is left to menus and accelerators, and the IME's process key is left to the
  // IME. A false return lets the key go on to other handlers.
  if ((alt && !ctrl) || e.key == kImeProcessKey) return false;
  switch (e.key) {
    case Key::PageUp:
    case Key::PageDown:
      // With Ctrl, or in a single-line box, these keys are not handled here.
      if (!multiLine_ || ctrl) return false;
      MoveVertically(e.key == Key::PageUp ? -PageLines() : PageLines(), shift);
      return true;
    case Key::Up:
    case Key::Down:
      if (!multiLine_ || ctrl) return false;
      MoveVertically(e.key == Key::Up ? -1 : 1, shift);
      return true;
    case Key::Home:
    case Key::End:
      if (multiLine_ && !ctrl) {
        MoveToLineEdge(e.key == Key::End, shift);
        return true;
      }
      // A single-line box, or Ctrl+Home/End, moves to the start or end of the whole text.
      CommitImeComposition();
      Notify(e.key == Key::Home ? model_.MoveToStart(shift) : model_.MoveToEnd(shift));
      return true;
    case Key::Left:
    case Key::Right:
      CommitImeComposition();
      Notify(e.key == Key::Left ? model_.MoveLeft(ctrl, shift) : model_.MoveRight(ctrl, shift));
      return true;
    case kBackspace:
      if (!model_.readOnly()) Notify(model_.DeleteBackward(ctrl, NowMs()));
      return true;
    case Key::Delete:
      // Shift+Delete cuts, and any other Delete deletes forward unless the box is read-only.
      if (shift && !ctrl) {
        Cut();
      } else if (!model_.readOnly()) {
        Notify(model_.DeleteForward(ctrl, NowMs()));
      }
      return true;
    case kInsert:
      if (ctrl) {
        Copy();
        return true;
      }
      if (shift) {
        Paste();
        return true;
      }
      return false;
    case Key::Enter:
      // In a multi-line box, Enter inserts a break when enterInsertsNewline_ is set, and
      // Shift+Enter always does. Ctrl+Enter and a single-line Enter go to onEnter, after
      // committing the composition. Without onEnter the key is not handled.
      if (multiLine_ && !ctrl && (enterInsertsNewline_ || shift)) {
        InsertLineBreak();
        return true;
      }
      if (!onEnter) return false;
      CommitImeComposition();
      onEnter();
      return true;
    case Key::Escape:
      // Escape is consumed only while a composition is active, so otherwise it can close dialogs.
      if (!model_.composition().active) return false;
      CancelImeComposition();
      return true;
    case kApps:
    case kF10: {
      // Opens on Apps, or on F10 with Shift and no Ctrl. The menu is placed at the bottom-left of
      // the caret, converted to screen coordinates when there is a host.
      if (e.key == kF10 && !(shift && !ctrl)) return false;
      Rect caret = CaretRect();
      Point window = LocalToWindow({caret.x, caret.Bottom()});
      Point screen = host() ? host()->ToScreen(window) : window;
      ShowContextMenu(screen, true);
      return true;
    }
    case kCapsLock:
      // Dropping the layouts lets the caps-lock hint be re-laid and repainted. The key is still
      // reported unhandled.
      if (password_ && capsLockHint_) {
        DropLayouts();
        InvalidateVisual();
      }
      return false;
    default: break;
  }
  // Only Ctrl combinations reach the letter commands.
  return ctrl && HandleCommandKey(e);
}

bool TextBox::HandleCommandKey(const KeyEvent& e) {
  bool shift = e.modifiers & Modifier::Shift;
  switch (e.key) {
    case 'A': SelectAll(); return true;
    case 'C': Copy(); return true;
    case 'V': Paste(); return true;
    case 'X': Cut(); return true;
    case 'Z':
      // Ctrl+Shift+Z redoes, just like Ctrl+Y.
      if (shift) {
        Redo();
      } else {
        Undo();
      }
      return true;
    case 'Y': Redo(); return true;
    default: return false;
  }
}

bool TextBox::OnChar(const CharEvent& e) {
  // Control characters and DEL are declined, so keys such as Tab go on to other handlers. A
  // read-only box swallows printable characters.
  if (e.codePoint < 32 || e.codePoint == 127) return false;
  if (model_.readOnly()) return true;
  if (e.codePoint <= 0xFFFF) {
    char16_t unit = char16_t(e.codePoint);
    // charFilter is consulted only for characters in the basic plane.
    if (charFilter && !charFilter(unit)) return true;
    Notify(model_.TypeChar(unit, NowMs()));
    return true;
  }
  // Code points beyond U+10FFFF are consumed and dropped.
  if (e.codePoint > 0x10FFFF) return true;
  char16_t pair[2];
  EncodeSurrogatePair(e.codePoint, pair);
  double now = NowMs();
  // Both surrogates use the same timestamp, and only the final result is notified. Once typed, one
  // backspace removes the whole pair.
  model_.TypeChar(pair[0], now);
  Notify(model_.TypeChar(pair[1], now));
  return true;
}

// ---- Pointer ----

bool TextBox::OnPointerDown(const PointerEvent& e) {
  if (e.button == PointerButton::Left) {
    // A press on the reveal button shows the password only until release or capture loss.
    if (RevealButtonShown() && RevealButtonRect().Contains(e.position)) {
      revealPressed_ = true;
      SetRevealed(true);
      return true;
    }
    // Committing can notify handlers that destroy the box, so the link is checked before the box
    // is touched again.
    std::shared_ptr<WidgetLink> link = Link();
    CommitImeComposition();
    if (!link->widget) return true;
    size_t index = IndexAt(e.position);
    // A single click places the caret, extending the selection with Shift. A double click, or
    // more, selects the word. dragging_ lets later moves extend the selection.
    if (e.clickCount < 2) {
      Notify(model_.SetCaret(index, (e.modifiers & Modifier::Shift) != 0));
    } else {
      Notify(model_.SelectWord(index));
    }
    dragging_ = true;
    return true;
  }
  if (e.button == PointerButton::Right) {
    CommitImeComposition();
    // Layout rectangles are relative to the text, so they are offset by TextOrigin() before
    // testing the pointer. A right press inside the selection keeps it for the menu, and a press
    // elsewhere moves the caret. The menu itself opens on release.
    bool insideSelection = false;
    if (model_.HasSelection()) {
      Point origin = TextOrigin();
      size_t from = model_.TextToDisplay(model_.SelectionStart());
      size_t to = model_.TextToDisplay(model_.SelectionEnd());
      for (Rect r : Layout().RangeRects(uint32_t(from), uint32_t(to - from))) {
        r.x += origin.x;
        r.y += origin.y;
        insideSelection = insideSelection || r.Contains(e.position);
      }
    }
    if (!insideSelection) Notify(model_.SetCaret(IndexAt(e.position), false));
    return true;
  }
  return false;
}

bool TextBox::OnPointerMove(const PointerEvent& e) {
  // Moves extend the selection only during a left-button drag that still holds the press.
  if (!dragging_ || !pressed()) return false;
  Notify(model_.SetCaret(IndexAt(e.position), true));
  return true;
}

bool TextBox::OnPointerUp(const PointerEvent& e) {
  if (e.button == PointerButton::Left) {
    dragging_ = false;
    if (revealPressed_) {
      revealPressed_ = false;
      SetRevealed(false);
    }
    return true;
  }
  if (e.button == PointerButton::Right) {
    // The menu opens at the pointer's release point.
    Point window = LocalToWindow(e.position);
    ShowContextMenu(host() ? host()->ToScreen(window) : window, false);
    return true;
  }
  return false;
}

void TextBox::OnCaptureLost() {
  // Does the same cleanup as a left release, but opens no menu.
  dragging_ = false;
  if (revealPressed_) {
    revealPressed_ = false;
    SetRevealed(false);
  }
}

bool TextBox::OnWheel(const WheelEvent& e) {
  // Single-line boxes leave the wheel to their parents. Each wheel unit scrolls 3 lines, taking
  // line height as at least 1. A positive deltaY scrolls up, so 1 unit at 16.8 DIPs moves 50.4 up.
  // If clamping leaves the offset unchanged, the event is reported unhandled so an outer view can
  // scroll.
  if (!multiLine_) return false;
  float before = scrollY_;
  scrollY_ -= e.deltaY * 3 * std::max(1.0f, LineHeight());
  ClampScroll();
  if (scrollY_ == before) return false;
  InvalidateVisual();
  return true;
}

// ---- Focus ----

void TextBox::OnFocusChanged(bool focused) {
  if (focused) {
    // Selects all only when the host shows focus visibly and there is text, so a click into the
    // box does not select all.
    if (host() && host()->focusVisible() && !model_.Text().empty()) Notify(model_.SelectAll());
    RestartBlink();
    InvalidateVisual();
    return;
  }
  // On focus loss: commits the composition, then stops blinking and cancels the drag and reveal.
  // It drops the layouts before calling onFocusLost. It returns early if committing destroyed the
  // box.
  std::shared_ptr<WidgetLink> link = Link();
  CommitImeComposition();
  if (!link->widget) return;
  if (blinkTimer_) KillTimer(blinkTimer_);
  blinkTimer_ = 0;
  dragging_ = false;
  if (revealPressed_) {
    revealPressed_ = false;
    SetRevealed(false);
  }
  DropLayouts();
  if (onFocusLost) onFocusLost();
}

// ---- Clipboard and editing commands ----

std::u16string TextBox::ForClipboard(std::u16string text) const {
  // Multi-line text stores breaks as kLineSeparator, which goes out as CRLF. Single-line text is
  // copied unchanged.
  if (!multiLine_) return text;
  std::u16string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    if (c == kLineSeparator) {
      out += u"\r\n";
    } else {
      out += c;
    }
  }
  return out;
}

void TextBox::SelectAll() {
  CommitImeComposition();
  Notify(model_.SelectAll());
}

void TextBox::Copy() {
  // Masked and password text never reaches the clipboard.
  if (!model_.HasSelection() || model_.masked() || password_) return;
  PlatformServices().SetClipboardText(ForClipboard(model_.SelectedText()));
}

void TextBox::Cut() {
  if (!model_.HasSelection() || password_ || model_.readOnly()) return;
  // Text is deleted only after the clipboard accepted it, so a failing clipboard loses nothing.
  if (!PlatformServices().SetClipboardText(ForClipboard(model_.SelectedText()))) return;
  Notify(model_.DeleteForward(false, NowMs()));
}

void TextBox::Paste() {
  if (model_.readOnly()) return;
  std::optional<std::u16string> text = PlatformServices().ClipboardText();
  // A missing or empty clipboard changes nothing. Single-line boxes flatten line breaks and record
  // the paste as an Other edit. Multi-line boxes map the breaks to separators and record the paste
  // as Typing.
  if (!text || text->empty()) return;
  if (multiLine_) {
    Notify(model_.InsertText(ToLineSeparators(*text), Models::EditKind::Typing, NowMs()));
  } else {
    Notify(model_.InsertText(FlattenLineBreaks(*text), Models::EditKind::Other, NowMs()));
  }
}

void TextBox::Undo() {
  // Committing first makes the composition its own undo step before it is undone.
  CommitImeComposition();
  Notify(model_.Undo());
}

void TextBox::Redo() {
  CommitImeComposition();
  Notify(model_.Redo());
}

// ---- Context menu ----

void TextBox::ShowContextMenu(Point screen, bool fromKeyboard) {
  // With the menu disabled, or without a host, nothing opens.
  if (!contextMenuEnabled_ || !host()) return;
  bool selection = model_.HasSelection();
  bool writable = !model_.readOnly();
  bool masked = password_;
  auto command = [this](int32_t id, int textId, std::u16string shortcut, bool enabled) {
    MenuItem item = MenuItem::Command(std::u16string(ToolkitText(textId)), id, {}, std::move(shortcut));
    item.enabled = enabled;
    std::shared_ptr<WidgetLink> link = Link();
    // Each action holds the link rather than the box, so a menu that outlives the box runs
    // nothing.
    item.action = [link, id] {
      if (auto* box = static_cast<TextBox*>(link->widget)) box->RunMenuCommand(id);
    };
    return item;
  };
  // The menu is created once and reused. It is closed before its items are replaced.
  if (!menu_) menu_ = std::make_unique<ContextMenu>();
  menu_->Close();
  menu_->items = {
      command(kUndo, ToolkitTextId::Undo, u"Ctrl+Z", model_.CanUndo() && writable),
      MenuItem::Separator(),
      command(kCut, ToolkitTextId::Cut, u"Ctrl+X", selection && !masked && writable),
      command(kCopy, ToolkitTextId::Copy, u"Ctrl+C", selection && !masked),
      command(kPaste, ToolkitTextId::Paste, u"Ctrl+V", writable),
      command(kDelete, ToolkitTextId::Delete, u"Del", selection && writable),
      MenuItem::Separator(),
      command(kSelectAll, ToolkitTextId::SelectAll, u"Ctrl+A", !model_.Text().empty()),
  };
  menu_->ShowAt(host(), screen.x, screen.y, fromKeyboard);
}

void TextBox::RunMenuCommand(int32_t id) {
  switch (id) {
    case kUndo: Undo(); break;
    case kCut: Cut(); break;
    case kCopy: Copy(); break;
    case kPaste: Paste(); break;
    case kDelete:
      // DeleteForward with a selection removes just the selection. Unknown ids are ignored.
      if (model_.HasSelection() && !model_.readOnly()) Notify(model_.DeleteForward(false, NowMs()));
      break;
    case kSelectAll: SelectAll(); break;
    default: break;
  }
}

}  // namespace Corvan::Widget::Input
