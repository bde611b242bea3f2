/*
 * Times a Host's tooltips: Arm starts a one-shot host timer whose callback calls Show, and Cancel
 * kills that timer and hides what was shown.
 */
#include "widget/tooltip_controller.h"

#include "widget/host.h"

namespace Corvan::Widget {

void TooltipController::Arm(Widget* hovered) {
  if (!presenter_ || host_.destroying()) return;
  Widget* owner = hovered;
  while (owner && owner->Tooltip().empty()) owner = owner->parent();
  if (!owner) return;
  bool recentlyHidden = host_.Now() - lastHide_ <= reshowWindow_;
  timer_ = host_.SetTimer(
      owner, recentlyHidden ? reshowDelay_ : delay_,
      [this, owner] {
        timer_ = 0;
        Show(owner);
      },
      false);
}

void TooltipController::Show(Widget* owner) {
  shown_ = true;
  // Calls a copy, so the callable survives even if the presenter replaces itself.
  Presenter presenter = presenter_;
  if (presenter) presenter(owner, owner->Tooltip(), host_.lastPointer());
}

void TooltipController::Cancel() {
  if (timer_) {
    uint64_t id = timer_;
    // timer_ is zeroed first, so it holds no stale id whatever KillTimer does.
    timer_ = 0;
    host_.KillTimer(id);
  }
  if (!shown_) return;
  shown_ = false;
  lastHide_ = host_.Now();
  Presenter presenter = presenter_;
  if (presenter) presenter(nullptr, std::u16string(), host_.lastPointer());
}

}  // namespace Corvan::Widget
