// Win32WindowServices: the popups and dialogs of the toolkit's platform-neutral
// controls as real windows. A popup surface is a Popup (never activated, top-most,
// owned by its owner's window) whose theme is whatever the control sets; while
// it routes the pointer by screen position it holds the capture and hands every
// mouse message over in screen pixels. A dialog window is a Dialog following its
// owner's theme. Installed by InitToolkit. UI thread only.
#pragma once

#include "widget/window_services.h"

namespace Corvan::Widget {

class Win32WindowServices : public IWindowServices {
 public:
  std::unique_ptr<IPopupSurface> MakePopup(Host* owner) override;
  std::unique_ptr<IDialogWindow> MakeDialog(const WindowOptions& options) override;
};

}  // namespace Corvan::Widget
