// The `corvan` command-line tool: one executable with subcommands.
//
// Exit codes: 0 success, 1 nothing found (or a document without text), 2 an error,
// reported as one line on stderr. 130 when interrupted.
#pragma once

#include <string>
#include <vector>

#include "cli/console.h"

namespace Corvan::Cli {

constexpr int kExitOk = 0, kExitNothing = 1, kExitError = 2, kExitInterrupted = 130;

// Runs the tool on `args` (without the program name), all UTF-8.
int Run(const std::vector<std::string>& args, Console& console);

}  // namespace Corvan::Cli
