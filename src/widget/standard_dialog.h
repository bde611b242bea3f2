// StandardDialog: the common frame of the program's dialogs: a padded column of
// content above a right-aligned row of buttons, run as a modal dialog window.
//
// Build the content (Content, or the Add helpers) and the buttons, then
// ShowModal: the window is made then, at the builder's width and as tall as the
// content, with a tooltip presenter; a button with a result ends the dialog with
// it, the default button answers Enter and the cancel button Escape. The widgets
// stay alive (and readable) until the builder is destroyed. UI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "widget/button.h"
#include "widget/check_box.h"
#include "widget/label.h"
#include "widget/stack.h"
#include "widget/window_services.h"

namespace Corvan::Widget {

namespace Input {
class ComboBox;
}

class StandardDialog {
 public:
  static constexpr float kButtonMinWidth = 92;

  explicit StandardDialog(float width);
  ~StandardDialog();
  StandardDialog(const StandardDialog&) = delete;
  StandardDialog& operator=(const StandardDialog&) = delete;

  // A default button is drawn in the accent style whatever `style` says.
  Button* AddButton(std::u16string text, int32_t result, bool isDefault = false, bool isCancel = false,
                    ButtonStyle style = ButtonStyle::Standard);
  CheckBox* AddCheckBox(std::u16string text, bool checked);
  // A wrapping caption in the secondary text colour.
  Label* AddNote(std::u16string text);
  Label* AddLabel(std::u16string text, bool wrap, LabelStyle style = LabelStyle::Body);
  Input::ComboBox* AddComboBox(std::vector<std::u16string> items, int32_t selected, std::u16string name);
  // The column the content goes into.
  Stack* Content() const { return content_; }
  Stack* ButtonRow() const { return buttons_; }
  Button* DefaultButton() const;
  Button* CancelButton() const;
  // Focused when the dialog shows, instead of the default button.
  void SetInitialFocus(Widget* widget) { initialFocus_ = widget ? widget->Link() : nullptr; }

  // The result of the button that ended it, or 2 when the window was closed, could
  // not be made or there are no window services.
  int32_t ShowModal(Host* owner, std::u16string title);
  // The dialog's host from ShowModal on, null before.
  Host* host() const;

 private:
  float width_;
  std::unique_ptr<Widget> root_;  // until the window takes it
  Stack* content_ = nullptr;
  Stack* buttons_ = nullptr;
  std::shared_ptr<WidgetLink> default_;
  std::shared_ptr<WidgetLink> cancel_;
  std::shared_ptr<WidgetLink> initialFocus_;
  std::unique_ptr<IDialogWindow> window_;
};

}  // namespace Corvan::Widget
