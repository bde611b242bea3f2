// The notification area on Windows behind TrayIcon: Shell_NotifyIconW and a hidden
// popup tool window (class prefix + ".Tray", size 0, no owner) that receives the
// icon's callback message, the click timer, the shell's "TaskbarCreated"
// broadcast and DPI and display changes. UI thread only.
#pragma once

#include <memory>

#include "kit/tray_icon.h"

namespace Corvan::Widget::Kit {

std::unique_ptr<ITrayBackend> NewSystemTrayBackend();

// The executable's icon resource the default tray icon is loaded from; 0 (the
// start) uses the system's default application icon.
void SetApplicationIconResource(int resourceId);

}  // namespace Corvan::Widget::Kit
