/*
 * Builds the dialog's widget tree up front: a margined vertical root holds a content column and an
 * end-aligned button row, and root_ keeps the tree until ShowModal creates the window and hands
 * the tree to its host. The default, cancel and initial-focus widgets are held through links, and
 * ShowModal passes them to the window on every call. The window itself is created only on the
 * first call.
 */
#include "widget/standard_dialog.h"

#include "widget/host.h"
#include "widget/input/combo_box.h"
#include "widget/input/tooltip_presenter.h"

namespace Corvan::Widget {

namespace {

constexpr float kRootSpacing = 14;
constexpr float kContentSpacing = 10;
constexpr float kButtonSpacing = 8;
constexpr Thickness kRootMargin = {24, 20, 24, 20};
constexpr float kInitialHeight = 100;

}  // namespace

// content_ and buttons_ are raw pointers into the tree root_ owns. They keep pointing at it after
// the tree moves to the host of the window that window_ holds.
StandardDialog::StandardDialog(float width) : width_(width) {
  auto root = std::make_unique<Stack>(true, kRootSpacing);
  root->SetMargin(kRootMargin);
  content_ = root->AddChild(std::make_unique<Stack>(true, kContentSpacing));
  buttons_ = root->AddChild(std::make_unique<Stack>(false, kButtonSpacing));
  buttons_->SetHorizontalAlignment(Alignment::End);
  root_ = std::move(root);
}

StandardDialog::~StandardDialog() = default;

Button* StandardDialog::AddButton(std::u16string text, int32_t result, bool isDefault, bool isCancel,
                                  ButtonStyle style) {
  auto* button = buttons_->AddChild(std::make_unique<Button>(std::move(text), isDefault ? ButtonStyle::Accent : style));
  button->SetMinWidth(kButtonMinWidth);
  button->SetResult(result);
  if (isDefault) {
    button->SetDefault(true);
    // A later default button replaces this link, but an earlier one keeps its SetDefault flag and
    // accent style.
    default_ = button->Link();
  }
  if (isCancel) cancel_ = button->Link();
  return button;
}

CheckBox* StandardDialog::AddCheckBox(std::u16string text, bool checked) {
  auto* box = content_->AddChild(std::make_unique<CheckBox>(std::move(text)));
  box->SetHorizontalAlignment(Alignment::Start);
  if (checked) box->SetCheckState(CheckState::Set);
  return box;
}

Label* StandardDialog::AddNote(std::u16string text) {
  auto* label = content_->AddChild(std::make_unique<Label>(std::move(text), LabelStyle::Caption));
  label->SetWrap(true);
  label->SetColorKind(ColorKind::TextSecondary);
  return label;
}

Label* StandardDialog::AddLabel(std::u16string text, bool wrap, LabelStyle style) {
  auto* label = content_->AddChild(std::make_unique<Label>(std::move(text), style));
  label->SetWrap(wrap);
  return label;
}

Input::ComboBox* StandardDialog::AddComboBox(std::vector<std::u16string> items, int32_t selected, std::u16string name) {
  auto* combo = content_->AddChild(std::make_unique<Input::ComboBox>());
  combo->SetItems(std::move(items));
  combo->SetSelected(selected);
  combo->SetName(std::move(name));
  return combo;
}

// Null when no button was marked default; otherwise the widget behind the link.
Button* StandardDialog::DefaultButton() const { return default_ ? static_cast<Button*>(default_->widget) : nullptr; }

Button* StandardDialog::CancelButton() const { return cancel_ ? static_cast<Button*>(cancel_->widget) : nullptr; }

Host* StandardDialog::host() const { return window_ ? &window_->host() : nullptr; }

int32_t StandardDialog::ShowModal(Host* owner, std::u16string title) {
  if (!window_) {
    IWindowServices* services = WindowServices();
    // 2 is the closed-or-cancelled result, so missing services read as a cancelled dialog.
    if (!services) return 2;
    WindowOptions options;
    options.title = std::move(title);
    // Only the width comes from the builder; the height is a starting value.
    options.clientSize = {width_, kInitialHeight};
    options.resizable = false;
    options.minimizeBox = false;
    options.maximizeBox = false;
    window_ = services->MakeDialog(options);
    if (!window_) return 2;
    Host& host = window_->host();
    // With an owner the dialog takes the owner's theme; without one the host keeps its own.
    if (owner) host.SetTheme(owner->theme());
    host.SetRoot(std::move(root_));
    Input::InstallTooltipPresenter(host, {320, 4.0, {12, 20}});
  }
  // These are bound on every show, not only when the window is made, so a later call passes the
  // current default, cancel and focus widgets.
  window_->SetDefaultButton(DefaultButton());
  window_->SetCancelButton(CancelButton());
  window_->SetInitialFocus(initialFocus_ ? initialFocus_->widget : nullptr);
  return window_->ShowModal(owner);
}

}  // namespace Corvan::Widget
