/*
 * Parses a free-form list of file extensions into a lower-case list without repeats, checks each
 * one against the indexer's document kinds, and builds the modal dialog that asks for them. The
 * constructor lays out a prompt, a text box, an error note inside a fixed-height room, and OK and
 * Cancel buttons. OK runs Accept, which either stores the joined list in result_ and ends the
 * modal with kOk, or shows the note naming the unindexed extensions and leaves the dialog open.
 * ShowModal returns result_ only when the modal result is kOk, so Cancel yields nothing even after
 * a failed Accept.
 */
#include "ui/extension_dialog.h"

#include <algorithm>

#include "app/messages.h"
#include "extract/doc_kind.h"
#include "platform/text.h"
#include "widget/host.h"
#include "widget/toolkit_text.h"

namespace Corvan::Search::App {

namespace W = ::Corvan::Widget;

namespace {

// The modal result ShowModal treats as acceptance; the OK button is added with result 0 and ends
// the modal with this value only from its onClick, after Accept succeeds.
constexpr int32_t kOk = 1;
constexpr int32_t kCancel = 2;
// Room kept for two lines of the error note: the dialog is sized once, when it opens.
constexpr float kErrorRoom = 36;

// Runs of separators produce empty pieces, which ParseExtensions skips.
bool IsSeparator(char16_t u) { return u == u'\t' || u == u' ' || u == u',' || u == u';'; }

}  // namespace

std::vector<std::u16string> ParseExtensions(std::u16string_view text) {
  std::vector<std::u16string> out;
  // Indexed by every code unit below, so each character is lowered on its own; the test expects
  // "ÄRZTE" to become "ärzte".
  const char16_t* lower = Platform::LowerCaseTable();
  size_t at = 0;
  // Example: "*.Java; .KT" splits into "*.Java", "", ".KT" and yields "java", "kt"; the empty
  // piece between ';' and ' ' is dropped.
  while (at < text.size()) {
    size_t end = at;
    while (end < text.size() && !IsSeparator(text[end])) ++end;
    std::u16string_view piece = text.substr(at, end - at);
    while (!piece.empty() && (piece.front() == u'*' || piece.front() == u'.')) piece.remove_prefix(1);
    if (!piece.empty()) {
      std::u16string extension(piece);
      for (char16_t& u : extension) u = lower[u];
      // A linear search keeps the first spelling in input order; later equal entries are dropped
      // after lower-casing, so "HWP" and "HwP" collapse into one entry.
      if (std::find(out.begin(), out.end(), extension) == out.end()) out.push_back(std::move(extension));
    }
    // When the last piece ends the text, end equals size and at passes it, which ends the loop.
    at = end + 1;
  }
  return out;
}

std::u16string JoinExtensions(const std::vector<std::u16string>& extensions) {
  std::u16string out;
  for (const std::u16string& e : extensions) {
    if (!out.empty()) out += u", ";
    out += e;
  }
  return out;
}

std::vector<std::u16string> NotIndexedExtensions(const std::vector<std::u16string>& extensions) {
  std::vector<std::u16string> out;
  for (const std::u16string& e : extensions) {
    // The indexer is asked about the pattern "*." plus the extension; DocKind::None means its
    // files are not indexed.
    if (KindOf(u"*." + e) == DocKind::None) out.push_back(e);
  }
  return out;
}

ExtensionDialog::ExtensionDialog(std::u16string_view current) {
  frame_.AddLabel(Text(Str::ExtensionsPrompt), true);
  auto* text = frame_.Content()->AddChild(std::make_unique<W::Input::TextBox>());
  text->SetText(current);
  text->SetPlaceholder(Text(Str::ExtensionsExample));
  text->SetName(Text(Str::ExtensionsTitle));
  text->SetAutomationId(u"extensions.text");
  // With the old value selected, the first typed character replaces it.
  text->SelectAll();
  text_ = text;

  auto* room = frame_.Content()->AddChild(std::make_unique<W::Widget>());
  // The room keeps its height while the note is hidden, so showing the note later needs no resize.
  room->SetMinHeight(kErrorRoom);
  auto* error = room->AddChild(std::make_unique<W::Label>(std::u16string(), W::LabelStyle::Caption));
  error->SetWrap(true);
  error->SetColorKind(W::ColorKind::Critical);
  error->SetAutomationId(u"extensions.error");
  error->SetVisible(false);
  error_ = error;

  W::Button* ok = frame_.AddButton(std::u16string(W::ToolkitText(W::ToolkitTextId::Ok)), 0, true);
  W::Button* cancel = frame_.AddButton(std::u16string(W::ToolkitText(W::ToolkitTextId::Cancel)), kCancel, false, true);
  ok->SetAutomationId(u"extensions.ok");
  cancel->SetAutomationId(u"extensions.cancel");
  // EndModal goes through the button's host, so nothing closes when the button is not in one.
  ok->onClick = [this, ok] {
    if (Accept() && ok->host()) ok->host()->EndModal(kOk);
  };
  frame_.SetInitialFocus(text);
}

bool ExtensionDialog::Accept() {
  // The text is re-read on every OK; empty text gives an empty list, nothing missing, and an empty
  // result_ that is accepted.
  std::vector<std::u16string> extensions = ParseExtensions(text_->Text());
  std::vector<std::u16string> missing = NotIndexedExtensions(extensions);
  if (missing.empty()) {
    result_ = JoinExtensions(extensions);
    error_->SetVisible(false);
    return true;
  }
  // result_ keeps its previous value here, and ShowModal never returns it unless a later Accept
  // succeeds.
  error_->SetText(Format(Str::ExtensionsNotIndexed, {JoinExtensions(missing)}));
  error_->SetVisible(true);
  return false;
}

std::optional<std::u16string> ExtensionDialog::ShowModal(W::Host* owner) {
  if (frame_.ShowModal(owner, Text(Str::ExtensionsTitle)) != kOk) return std::nullopt;
  return result_;
}

std::optional<std::u16string> AskExtensions(W::Host* owner, std::u16string_view current) {
  // The onClick handler captures this dialog, which lives on the stack for the whole modal run.
  ExtensionDialog dialog(current);
  return dialog.ShowModal(owner);
}

}  // namespace Corvan::Search::App
