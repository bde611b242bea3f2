// StandInSearchWindow: a plain search window for the program until the full one
// takes its place: a search box, a list of the engine's results (name and folder)
// and a status line, with a whole-document view and a settings dialog that only
// shows the settings. It serves the program through ISearchWindow like the full
// window will. UI thread only.
#pragma once

#include <memory>

#include "app/program_parts.h"

namespace Corvan::Search::App {

std::unique_ptr<ISearchWindow> NewStandInSearchWindow(IEngine& engine, Settings& settings, bool park,
                                                      std::u16string indexFolder);

}  // namespace Corvan::Search::App
