// The program's search window: the search window's widget tree in a platform
// window, with the preview, the whole-document view, the folder picker, the
// extension and settings dialogs and the shell's row commands plugged in. It
// serves Program through ISearchWindow. UI thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/program_parts.h"

namespace Corvan::Search::App {

struct ProgramWindowConfig {
  bool automation = false;  // row commands trace instead of acting
  bool park = false;        // shown without activation, off screen
  std::optional<std::u16string> settingsKey;
  std::u16string indexFolder;
};

std::unique_ptr<ISearchWindow> NewProgramWindow(IEngine& engine, Settings& settings, ProgramWindowConfig config);

}  // namespace Corvan::Search::App
