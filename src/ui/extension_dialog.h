// The extension dialog: the user types the file extensions that the search
// window's format filter restricts results to. The text is parsed leniently
// ("*.Java; .KT,xml  java" is "java, kt, xml"); extensions whose files are not
// indexed keep the dialog open with a note naming them.
//
// ExtensionDialog builds its widget tree on construction; ShowModal hands it to
// a modal dialog window. UI thread only.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "widget/input/text_box.h"
#include "widget/standard_dialog.h"

namespace Corvan::Search::App {

// Splits at tabs, spaces, commas and semicolons, drops leading '*' and '.',
// lower-cases and keeps the first of equal entries.
std::vector<std::u16string> ParseExtensions(std::u16string_view text);
// The entries separated by ", ".
std::u16string JoinExtensions(const std::vector<std::u16string>& extensions);
// Those of `extensions` whose files are not documents to the indexer.
std::vector<std::u16string> NotIndexedExtensions(const std::vector<std::u16string>& extensions);

class ExtensionDialog {
 public:
  static constexpr float kWidth = 440;

  explicit ExtensionDialog(std::u16string_view current);

  // What OK does: true (and result() set) when every extension is indexed,
  // otherwise the error note names the others and false.
  bool Accept();
  // The normalised list after a successful Accept.
  const std::u16string& result() const { return result_; }
  // The normalised list on OK, nothing on cancel.
  std::optional<std::u16string> ShowModal(::Corvan::Widget::Host* owner);

  ::Corvan::Widget::Input::TextBox* textBox() const { return text_; }
  ::Corvan::Widget::Label* errorNote() const { return error_; }
  ::Corvan::Widget::Button* okButton() const { return frame_.DefaultButton(); }
  ::Corvan::Widget::Button* cancelButton() const { return frame_.CancelButton(); }
  ::Corvan::Widget::StandardDialog& frame() { return frame_; }

 private:
  ::Corvan::Widget::StandardDialog frame_{kWidth};
  ::Corvan::Widget::Input::TextBox* text_ = nullptr;
  ::Corvan::Widget::Label* error_ = nullptr;
  std::u16string result_;
};

// Asks for extensions, starting from `current`.
std::optional<std::u16string> AskExtensions(::Corvan::Widget::Host* owner, std::u16string_view current);

}  // namespace Corvan::Search::App
