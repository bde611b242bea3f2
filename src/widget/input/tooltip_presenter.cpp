/*
 * Shows a host's tooltips as a bordered, wrapping label in a popup placed beside the pointer.
 * InstallTooltipPresenter gives the host a callback that shares ownership of one Presenter. Each
 * Present call builds the popup on first use, measures the label at the maximum width plus
 * padding, converts that size to device pixels, places it at the pointer plus the offset and
 * starts a one-shot hide timer. Empty text hides the popup instead. The timer lives on the popup's
 * own host, and only one timer id is kept at a time.
 */
#include "widget/input/tooltip_presenter.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "widget/accessibility.h"
#include "widget/border.h"
#include "widget/input/place_popup.h"
#include "widget/label.h"
#include "widget/window_services.h"

namespace Corvan::Widget::Input {

namespace {

// Upper limit, in seconds, that TooltipDisplayTime clamps every display time to.
constexpr double kLongestDisplay = 30;
// Seconds added for each UTF-16 code unit of the text.
constexpr double kPerUnit = 0.05;

class Presenter {
 public:
  // Holds a link rather than a reference: Present reads the host through it on each call and does
  // nothing when it is null.
  explicit Presenter(Host& owner, TooltipOptions options) : owner_(owner.Link()), options_(options) {}

  void Present(Widget* widget, const std::u16string& text, Point position) {
    if (text.empty()) {
      Hide();
      return;
    }
    Host* owner = owner_->host;
    // Ensure runs only with non-empty text, a widget and a live owner. It fails when there are no
    // window services or no popup can be made, and then nothing is shown.
    if (!owner || !widget || !Ensure(owner)) return;
    Host& host = surface_->host();
    // The popup host takes the owner's theme before measuring, so the label's font sizes match the
    // owner's.
    host.SetTheme(owner->theme());
    label_->SetText(text);
    // The root is the padded border, so both horizontal paddings are added to the text width; the
    // height is unbounded so every wrapped line counts. With the defaults the width is 320 + 10 +
    // 10 = 340.
    Size size = host.root()->Measure({options_.maxWidth + kPadding.left + kPadding.right, INFINITY});
    float scale = PixelScale(host);
    // DIPs to device pixels, rounded up so the text is not clipped; for example 141 DIPs at scale
    // 1.5 gives 211.5, which becomes 212.
    Size pixels = {std::ceil(size.width * scale), std::ceil(size.height * scale)};
    Point pointer = owner->ToScreen(position);
    // A zero-width anchor at the pointer, shifted right by offset.x and offset.y tall. PlacePopup
    // puts the popup below it, or above the pointer near the bottom, as the near-bottom test
    // expects.
    Rect anchor = {pointer.x + options_.offset.x, pointer.y, 0, options_.offset.y};
    Point at = PlacePopup(anchor, pixels, false);
    // When the surface does not open, the old hide timer is left untouched.
    if (!surface_->Open({at.x, at.y, pixels.width, pixels.height})) return;
    // Restarting the timer gives new text its full display time.
    if (hideTimer_) host.KillTimer(hideTimer_);
    hideTimer_ = host.SetTimer(
        nullptr, TooltipDisplayTime(options_, text),
        [this] {
          // Cleared before Hide, so Hide does not try to kill the timer that is firing.
          hideTimer_ = 0;
          Hide();
        },
        false);
  }

 private:
  // With 10 on the left and 10 on the right, the text itself wraps at exactly maxWidth once
  // Present adds both to the measure width.
  static constexpr Thickness kPadding = {10, 6, 10, 6};

  bool Ensure(Host* owner) {
    if (surface_) return true;
    IWindowServices* services = WindowServices();
    if (!services) return false;
    surface_ = services->MakePopup(owner);
    if (!surface_) return false;
    auto border = std::make_unique<Border>();
    border->SetPadding(kPadding);
    border->SetBackground(BorderBackground::SurfaceBackground);
    border->SetBorder(BorderOutline::ControlStroke, 1);
    border->SetRole(Role::ToolTip);
    // label_ points into the border that the popup host owns after SetRoot, so it stays usable for
    // as long as surface_ exists.
    label_ = border->AddChild(std::make_unique<Label>());
    label_->SetWrap(true);
    surface_->host().SetRoot(std::move(border));
    return true;
  }

  void Hide() {
    // There is nothing to hide before the first popup is built.
    if (!surface_) return;
    if (hideTimer_) surface_->host().KillTimer(hideTimer_);
    hideTimer_ = 0;
    surface_->Close();
  }

  std::shared_ptr<HostLink> owner_;
  TooltipOptions options_;
  std::unique_ptr<IPopupSurface> surface_;
  Label* label_ = nullptr;
  uint64_t hideTimer_ = 0;
};

}  // namespace

// With the default 4 s base, 26 units give 4 + 1.3 = 5.3 s, and 1000 units would give 54 s, so 30
// is returned.
double TooltipDisplayTime(const TooltipOptions& options, const std::u16string& text) {
  return std::min(kLongestDisplay, options.baseDisplayTime + kPerUnit * double(text.size()));
}

void InstallTooltipPresenter(Host& host, TooltipOptions options) {
  // Because the callback holds the shared pointer, the presenter and its popup live for as long as
  // the host keeps this callback.
  auto presenter = std::make_shared<Presenter>(host, options);
  host.SetTooltipPresenter([presenter](Widget* widget, const std::u16string& text, Point position) {
    presenter->Present(widget, text, position);
  });
}

}  // namespace Corvan::Widget::Input
