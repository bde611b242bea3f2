// The full path of the running executable, for the start-with-Windows entry.
#pragma once

#include <string>

namespace Corvan::Search::App {

// Empty when the path cannot be read whole.
std::u16string ExecutablePath();

}  // namespace Corvan::Search::App
