// What every subcommand shares: its options, the common ones (--index, --json,
// --color, --help), and reporting.
#pragma once

#include <atomic>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cli/args.h"
#include "cli/cli.h"
#include "cli/console.h"
#include "index/index_store.h"
#include "platform/env.h"

namespace Corvan::Cli {

struct CommandInfo {
  const char* name;
  const char* usage;                // after "corvan NAME "
  const char* summary;              // one line
  const char* details;              // paragraphs after the usage, may be empty
  std::vector<OptionInfo> options;  // besides the common ones
  // The positional arguments end in a query: after its first word a single-dash word
  // is a query word (ArgumentStyle::Query).
  bool takesQuery = false;
};

struct Context {
  Console& console;
  Platform::Env& env;
  Arguments args;
  bool json = false;
  std::u16string indexFolder;

  // Prints "corvan: error: MESSAGE" and returns kExitError.
  int Fail(const std::string& message) const;
  void Warn(const std::string& message) const;
};

// Set by Ctrl+C (and SIGTERM); long-running commands poll it.
extern std::atomic<bool> g_interrupted;
void InstallInterruptHandler();

// Opens the index for reading; on failure prints why and returns false.
bool OpenIndexForReading(const Context& c, Search::IndexStore& store);
// What to tell the user about a failed save, from its reason ("disk full: FILE").
std::string SaveFailureMessage(const std::string& saveError);
// A path argument made absolute; on Linux its bytes that are not UTF-8 are kept.
std::u16string PathFromArgument(const std::string& arg);
// A folder argument as an absolute path that must name an existing folder.
std::optional<std::u16string> ExistingFolder(const Context& c, const std::string& arg, std::string& error);

int RunIndex(Context& c);
int RunWatch(Context& c);
int RunSearch(Context& c);
int RunLines(Context& c);
int RunExtract(Context& c);
int RunStatus(Context& c);

extern const CommandInfo kIndexCommand, kWatchCommand, kSearchCommand, kLinesCommand, kExtractCommand, kStatusCommand;

}  // namespace Corvan::Cli
