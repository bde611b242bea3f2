// TooltipController: when a Host shows and hides tooltips.
//
// After a hover change the host arms it: the nearest widget up the hovered chain
// with a tooltip gets a one-shot timer (0.5 s, or no delay when the last tooltip
// was hidden at most 0.5 s ago) after which the presenter shows the text at the
// last pointer position. Key presses, pointer presses, the wheel, leaving and
// deactivation cancel it, hiding a shown tooltip. Drawing the tooltip is the
// presenter's business. Owned by its Host; UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "widget/types.h"

namespace Corvan::Widget {

class Host;
class Widget;

class TooltipController {
 public:
  // Shows `text` for `widget` at `position` (window DIPs of the pointer); an empty
  // text hides the tooltip.
  using Presenter = std::function<void(Widget* widget, const std::u16string& text, Point position)>;

  explicit TooltipController(Host& host) : host_(host) {}
  TooltipController(const TooltipController&) = delete;
  TooltipController& operator=(const TooltipController&) = delete;

  void SetPresenter(Presenter presenter) { presenter_ = std::move(presenter); }
  // Starts the delay for the tooltip of `hovered` or its nearest ancestor with one.
  void Arm(Widget* hovered);
  // Stops a pending delay and hides a shown tooltip.
  void Cancel();
  bool Shown() const { return shown_; }

 private:
  void Show(Widget* owner);

  Host& host_;
  Presenter presenter_;
  double delay_ = 0.5;
  double reshowWindow_ = 0.5;
  double reshowDelay_ = 0;
  double lastHide_ = -1e9;
  uint64_t timer_ = 0;
  bool shown_ = false;
};

}  // namespace Corvan::Widget
