/*
 * Runs the corvan command line. It handles top-level help and version and finds the named command.
 * It parses that command's options together with the common ones, applies --help, --color, --json
 * and --index to a shared Context, and hands over to the command's run function. It also holds
 * helpers the commands share: error and warning output, opening an index for reading with a reason
 * on failure, wording save failures, and turning arguments into absolute paths. The interrupt flag
 * that the signal or console handler sets lives here too.
 */
#include "cli/cli.h"

#include <csignal>

#include "base/utf.h"
#include "cli/command.h"
#include "cli/index_folder.h"
#include "platform/path.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace Corvan::Cli {

// The handlers below set this flag. Being atomic lets a handler store to it while other code reads
// it.
std::atomic<bool> g_interrupted{false};

namespace {

constexpr const char* kVersion = "0.1.0";

const std::vector<OptionInfo> kCommonOptions = {
    {"index", 0, "DIR", "the index folder (default: the tool's own folder in your user data)"},
    {"json", 0, "", "machine-readable output"},
    {"color", 0, "WHEN", "auto, always or never (default auto: only on a terminal, not with NO_COLOR)"},
    {"help", 'h', "", "show this help"},
};

const CommandInfo* const kCommands[] = {&kIndexCommand,   &kSearchCommand, &kLinesCommand,
                                        &kExtractCommand, &kWatchCommand,  &kStatusCommand};

std::string MainHelp() {
  std::string text =
      "corvan - find documents by the words inside them (HWP, HWPX, Word, Excel, PowerPoint, text and source code)\n"
      "and other files by name.\n\nUsage: corvan COMMAND [OPTIONS]\n\nCommands:\n";
  for (const CommandInfo* c : kCommands) {
    std::string left = std::string(c->name) + " " + c->usage;
    // Each usage is padded to a 30-column field. A longer one still gets one space: a 34-character
    // left side is followed by a single space.
    text += "  " + left + std::string(left.size() < 30 ? 30 - left.size() : 1, ' ') + c->summary + "\n";
  }
  text +=
      "\nRun 'corvan COMMAND --help' for a command's options. Exit codes: 0 found or done, 1 nothing found,\n"
      "2 error.\n";
  return text;
}

std::string CommandHelp(const CommandInfo& info) {
  std::string text = std::string("corvan ") + info.name + " - " + info.summary + "\n\nUsage: corvan " + info.name +
                     " " + info.usage + "\n";
  // details is a C string, and an empty one adds no section.
  if (*info.details) text += "\n" + std::string(info.details) + "\n";
  std::vector<OptionInfo> all = info.options;
  all.insert(all.end(), kCommonOptions.begin(), kCommonOptions.end());
  return text + "\nOptions:\n" + OptionHelp(all);
}

int Dispatch(const CommandInfo& info, Context& c) {
  // Commands are matched by address against the table entries. Any command not listed above falls
  // through to status.
  if (&info == &kIndexCommand) return RunIndex(c);
  if (&info == &kWatchCommand) return RunWatch(c);
  if (&info == &kSearchCommand) return RunSearch(c);
  if (&info == &kLinesCommand) return RunLines(c);
  if (&info == &kExtractCommand) return RunExtract(c);
  return RunStatus(c);
}

#ifdef _WIN32
BOOL WINAPI OnConsoleControl(DWORD type) {
  if (type == CTRL_C_EVENT || type == CTRL_BREAK_EVENT || type == CTRL_CLOSE_EVENT) {
    g_interrupted = true;
    // Returning TRUE marks the event handled, so later handlers, including the default one, are
    // not called for it.
    return TRUE;
  }
  return FALSE;
}
#else
void OnSignal(int) { g_interrupted = true; }
#endif

}  // namespace

void InstallInterruptHandler() {
#ifdef _WIN32
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
#else
  // These replace the default SIGINT and SIGTERM actions, so the signals only set the flag.
  // Running code has to check the flag in order to stop.
  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
#endif
}

int Context::Fail(const std::string& message) const {
  console.Err(console.Paint("corvan: error: ", Style::Warning) + message + "\n");
  return kExitError;
}

void Context::Warn(const std::string& message) const {
  console.Err(console.Paint("corvan: warning: ", Style::Warning) + message + "\n");
}

bool OpenIndexForReading(const Context& c, Search::IndexStore& store) {
  if (store.OpenReadOnly(StoreFolderForReading(c.env, c.indexFolder))) return true;
  const Search::StoreStatus& why = store.OpenFailure();
  const std::string where = Utf16ToUtf8(c.indexFolder);
  // NotFound gets a hint to build an index, a damaged store a hint to rebuild, and anything else
  // the store's own status text.
  if (why.io() == Platform::IoStatus::NotFound) {
    c.Fail("there is no index in " + where + " yet; build one with 'corvan index [FOLDER]'");
  } else if (why.damaged()) {
    c.Fail("the index in " + where + " cannot be read (it is damaged); 'corvan index' rebuilds it");
  } else {
    c.Fail("cannot read the index in " + where + ": " + why.ToString());
  }
  return false;
}

std::string SaveFailureMessage(const std::string& saveError) {
  std::string message = "the index could not be saved completely (" + saveError + ")";
  // The match is by prefix, so this depends on saveError starting with the IoStatus name for a
  // full disk.
  if (saveError.starts_with(Platform::IoStatusName(Platform::IoStatus::DiskFull))) {
    message += "; free some space on that drive";
  }
  return message;
}

// Decoding keeps bytes that are not UTF-8, so a folder name in another encoding still names the
// same file.
std::u16string PathFromArgument(const std::string& arg) { return Platform::AbsolutePath(Utf8ToUtf16KeepingBytes(arg)); }

std::optional<std::u16string> ExistingFolder(const Context& c, const std::string& arg, std::string& error) {
  std::u16string path = PathFromArgument(arg);
  Platform::FileInfo info;
  if (c.env.GetFileInfo(path, &info) != Platform::IoStatus::Ok) {
    error = "no such folder: " + arg;
    return std::nullopt;
  }
  if (!info.IsDirectory()) {
    error = "not a folder: " + arg;
    return std::nullopt;
  }
  return path;
}

int Run(const std::vector<std::string>& args, Console& console) {
  if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
    console.Out(MainHelp());
    // No arguments at all prints the help but exits with the error code. An explicit help request
    // exits with 0.
    return args.empty() ? kExitError : kExitOk;
  }
  if (args[0] == "--version" || args[0] == "-V") {
    console.Out(std::string("corvan ") + kVersion + "\n");
    return kExitOk;
  }
  const CommandInfo* info = nullptr;
  for (const CommandInfo* c : kCommands) {
    if (args[0] == c->name) info = c;
  }
  // The Context is built before the command check so that Fail can write through its console.
  Context context{console, *Platform::Env::Default(), {}};
  if (!info) return context.Fail("unknown command '" + args[0] + "'; run 'corvan --help' for the list");

  std::vector<OptionInfo> known = info->options;
  known.insert(known.end(), kCommonOptions.begin(), kCommonOptions.end());
  std::string error;
  auto parsed = ParseArguments(std::span(args).subspan(1), known, error,
                               info->takesQuery ? ArgumentStyle::Query : ArgumentStyle::Plain);
  if (!parsed) return context.Fail(error + "; run 'corvan " + args[0] + " --help'");
  context.args = std::move(*parsed);
  if (context.args.Has("help")) {
    console.Out(CommandHelp(*info));
    return kExitOk;
  }
  if (auto when = context.args.Value("color")) {
    if (*when == "always") console.SetColor(ColorChoice::Always);
    else if (*when == "never") console.SetColor(ColorChoice::Never);
    else if (*when != "auto") return context.Fail("--color takes auto, always or never, not '" + *when + "'");
  }
  context.json = context.args.Has("json");
  // JSON output is never colored, even after --color always.
  if (context.json) console.SetColor(ColorChoice::Never);
  auto index = context.args.Value("index");
  // "--index=" gives an empty value, which is refused here.
  if (index && index->empty()) return context.Fail("--index needs a folder");
  context.indexFolder = index ? PathFromArgument(*index) : DefaultIndexFolder(context.env);
  return Dispatch(*info, context);
}

}  // namespace Corvan::Cli
