/*
 * Builds modal message boxes on StandardDialog: AddMessageContent lays out an optional icon beside
 * a wrapping message, and the Show functions add buttons whose result values come back from
 * ShowModal. ShowMessage takes its buttons from a fixed table and folds a close without a button
 * into the answer that its button set allows. ShowChoice numbers its buttons from an offset and
 * turns the result back into a label index.
 */
#include "kit/message_dialogs.h"

#include "widget/grid.h"
#include "widget/icon.h"
#include "widget/standard_dialog.h"
#include "widget/toolkit_text.h"

namespace Corvan::Widget::Kit {

namespace {

constexpr float kMessageWidth = 420;
constexpr float kChoiceWidth = 460;
// Choice results start here so that the Cancel result a closed dialog gives, 2, can never be taken
// for a label index.
constexpr int32_t kChoiceBase = 1000;

struct Glyph {
  char32_t codePoint;
  ColorKind color;
};

// Information and any value not listed get the default glyph; None never reaches here because
// AddMessageContent checks for it first.
Glyph GlyphOf(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Warning: return {0xE7BA, ColorKind::Caution};
    case MessageIcon::Error: return {0xEA39, ColorKind::Critical};
    case MessageIcon::Question: return {0xE897, ColorKind::Accent};
    default: return {0xE946, ColorKind::Accent};
  }
}

std::u16string Text(int id) { return std::u16string(ToolkitText(id)); }

void ShowOk(Host* owner, const std::u16string& title, const std::u16string& message, MessageIcon icon) {
  StandardDialog dialog(kMessageWidth);
  AddMessageContent(dialog, message, icon);
  // The single OK button is both the default and the cancel button, so Enter and Escape both
  // choose it.
  dialog.AddButton(Text(ToolkitTextId::Ok), MessageResult::Ok, true, true);
  dialog.ShowModal(owner, title);
}

}  // namespace

void AddMessageContent(StandardDialog& dialog, const std::u16string& message, MessageIcon icon) {
  auto grid = std::make_unique<Grid>();
  // The icon column takes its natural width and the message takes the rest.
  grid->SetColumns({GridLength::Auto(), GridLength::Star(1)});
  grid->SetSpacing(0, 16);
  if (icon != MessageIcon::None) {
    Glyph glyph = GlyphOf(icon);
    auto* image = grid->AddCell(std::make_unique<Icon>(glyph.codePoint, 32, glyph.color), 0, 0);
    // Pinned to the top so the icon stays beside the first line when a long message wraps.
    image->SetVerticalAlignment(Alignment::Start);
  }
  auto* text = grid->AddCell(std::make_unique<Label>(message), 0, 1);
  text->SetWrap(true);
  text->SetVerticalAlignment(Alignment::Center);
  dialog.Content()->AddChild(std::move(grid));
}

void ShowInfo(Host* owner, const std::u16string& title, const std::u16string& message) {
  ShowOk(owner, title, message, MessageIcon::Information);
}

void ShowError(Host* owner, const std::u16string& title, const std::u16string& message) {
  ShowOk(owner, title, message, MessageIcon::Error);
}

int32_t ShowMessage(Host* owner, const std::u16string& title, const std::u16string& message, MessageButtons buttons,
                    MessageIcon icon, bool defaultSecond) {
  struct Choice {
    int textId;
    int32_t result;
    bool cancel;
  };
  std::vector<Choice> choices;
  switch (buttons) {
    // In the OK set no button is the cancel button; in each other set only the last one is.
    case MessageButtons::Ok: choices = {{ToolkitTextId::Ok, MessageResult::Ok, false}}; break;
    case MessageButtons::OkCancel:
      choices = {{ToolkitTextId::Ok, MessageResult::Ok, false}, {ToolkitTextId::Cancel, MessageResult::Cancel, true}};
      break;
    case MessageButtons::YesNo:
      choices = {{ToolkitTextId::Yes, MessageResult::Yes, false}, {ToolkitTextId::No, MessageResult::No, true}};
      break;
    case MessageButtons::YesNoCancel:
      choices = {{ToolkitTextId::Yes, MessageResult::Yes, false},
                 {ToolkitTextId::No, MessageResult::No, false},
                 {ToolkitTextId::Cancel, MessageResult::Cancel, true}};
      break;
  }
  // With defaultSecond the second button becomes the default where there is one, so Cancel for
  // OK/Cancel and No for Yes/No; a lone OK stays the default.
  size_t defaultIndex = defaultSecond && choices.size() > 1 ? 1 : 0;
  StandardDialog dialog(kMessageWidth);
  AddMessageContent(dialog, message, icon);
  for (size_t i = 0; i < choices.size(); ++i) {
    dialog.AddButton(Text(choices[i].textId), choices[i].result, i == defaultIndex, choices[i].cancel);
  }
  int32_t result = dialog.ShowModal(owner, title);
  // Cancel comes from the Cancel button or from closing the dialog; sets without a Cancel button
  // map it to the answer a close should give.
  if (result != MessageResult::Cancel) return result;
  if (buttons == MessageButtons::YesNo) return MessageResult::No;
  if (buttons == MessageButtons::Ok) return MessageResult::Ok;
  return MessageResult::Cancel;
}

int32_t ShowChoice(Host* owner, const std::u16string& title, const std::u16string& message,
                   const std::vector<std::u16string>& labels, int32_t defaultIndex, MessageIcon icon) {
  StandardDialog dialog(kChoiceWidth);
  AddMessageContent(dialog, message, icon);
  for (size_t i = 0; i < labels.size(); ++i) {
    // Button i answers 1000 + i, and the last label is the cancel button; a defaultIndex outside
    // the labels leaves no default.
    dialog.AddButton(labels[i], kChoiceBase + int32_t(i), int32_t(i) == defaultIndex, i + 1 == labels.size());
  }
  // With three labels, choosing the second gives 1001 - 1000 = 1; a close gives 2 - 1000 = -998,
  // which is out of range and becomes -1. With no labels every answer is -1.
  int32_t result = dialog.ShowModal(owner, title) - kChoiceBase;
  return result >= 0 && result < int32_t(labels.size()) ? result : -1;
}

}  // namespace Corvan::Widget::Kit
