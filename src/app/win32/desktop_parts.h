// The program's parts on Windows: the hotkey table, the tray menu and its hidden
// host window, the desktop (settings store, fixed disks, update check, message
// box, the message loop), and ConfigureKit, which sets up the desktop services
// and the toolkit's hooks before any window exists. UI thread only.
#pragma once

#include <functional>
#include <memory>

#include "app/launch.h"
#include "app/program.h"
#include "app/program_parts.h"

namespace Corvan::Search::App {

// The icon resource, the update check's presenter, the park placement of every
// window and the capture of dialogs for "dialogshot" and "docshot" (through
// `program`, which may be set later and must outlive its use).
void ConfigureKit(const LaunchEnvironment& environment, std::function<Program*()> program);

// The parts of a Program on this desktop, with the stand-in search window.
ProgramParts NewDesktopParts(const LaunchEnvironment& environment, const std::u16string& indexFolder,
                             IDesktop& desktop);

std::unique_ptr<IDesktop> NewDesktop(const LaunchEnvironment& environment);

// The settings store of this start (the test key in automation mode).
Settings LoadSettings(const LaunchEnvironment& environment);

// The local application data folder, nullopt when the system has none.
std::optional<std::u16string> LocalAppDataFolder();

}  // namespace Corvan::Search::App
