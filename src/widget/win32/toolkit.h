// InitToolkit: starts the toolkit on Windows. It gives the application the
// Windows message loop and installs DirectWrite as the text engine, the
// registry-backed appearance reader, the UI-language reader, the platform
// services and the window services (the controls' popups and dialogs), then
// initialises the application (which makes the UI thread's message window, COM
// and, when asked, the graphics prewarm). Call once, on the thread that becomes
// the UI thread, before creating windows.
#pragma once

#include <string>

#include "widget/application.h"

namespace Corvan::Widget {

bool InitToolkit(const ApplicationOptions& options, std::u16string classPrefix, std::u16string applicationName);

}  // namespace Corvan::Widget
