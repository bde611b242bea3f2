/*
 * Turns the process's arguments and environment into launch decisions: which flags were given,
 * which command to hand to a running instance, the instance id, the index folder and the indexer
 * options built from saved settings.
 */
#include "app/launch.h"

#include "platform/env.h"

namespace Corvan::Search::App {

namespace {

// The platform reads each variable into a buffer of this many characters.
constexpr size_t kVariableBuffer = 1024;

// A value at or past the buffer size may have been cut off, so it counts as unset, like an empty
// one.
std::optional<std::u16string> Usable(std::optional<std::u16string> value) {
  if (!value || value->empty() || value->size() >= kVariableBuffer) return std::nullopt;
  return value;
}

}  // namespace

// Index 0, the program name, is skipped; unknown arguments are ignored, a value flag given last is
// dropped, and a repeated flag keeps its last value.
CommandLine ParseCommandLine(std::span<const std::u16string> args) {
  CommandLine result;
  for (size_t i = 1; i < args.size(); ++i) {
    const std::u16string& arg = args[i];
    bool hasNext = i + 1 < args.size();
    if (arg == u"--tray") {
      result.tray = true;
    } else if (arg == u"--quit") {
      result.quit = true;
    } else if (arg == u"--search" && hasNext) {
      result.search = args[++i];
    } else if (arg == u"--command" && hasNext) {
      result.command = args[++i];
    }
  }
  return result;
}

// Quit wins over a command, a command over a search, and with none of them the running instance is
// told to show itself.
std::u16string HandOverCommand(const CommandLine& commandLine) {
  if (commandLine.quit) return u"quit";
  if (commandLine.command) return *commandLine.command;
  if (commandLine.search) return u"search " + *commandLine.search;
  return u"show";
}

LaunchEnvironment ReadLaunchEnvironment(const std::function<std::optional<std::u16string>(std::u16string_view)>& get) {
  LaunchEnvironment environment;
  environment.settingsKey = Usable(get(u"CORVAN_SEARCH_SETTINGS_KEY"));
  // Park is on only for exactly "1".
  environment.park = Usable(get(u"CORVAN_SEARCH_PARK")) == std::optional<std::u16string>(u"1");
  environment.instance = Usable(get(u"CORVAN_SEARCH_INSTANCE"));
  environment.indexFolder = Usable(get(u"CORVAN_SEARCH_INDEX"));
  environment.traceFile = Usable(get(u"CORVAN_SEARCH_TRACE"));
  return environment;
}

// Read once on first call; later changes to the environment are not seen.
const LaunchEnvironment& ProcessEnvironment() {
  static const LaunchEnvironment environment =
      ReadLaunchEnvironment([](std::u16string_view name) { return Platform::Env::Default()->GetEnv(name); });
  return environment;
}

// An instance of "bench42" appends ".bench42" to the base id.
std::u16string InstanceId(const LaunchEnvironment& environment) {
  std::u16string id(kBaseInstanceId);
  if (environment.instance) id += u"." + *environment.instance;
  return id;
}

// An explicit index folder is returned as given, uncreated; without local app data the result is
// empty. Only the product folder is created, not Index inside it.
std::u16string IndexFolderFor(const LaunchEnvironment& environment, const std::optional<std::u16string>& localAppData,
                              const std::function<void(const std::u16string&)>& createFolder) {
  if (environment.indexFolder) return *environment.indexFolder;
  if (!localAppData || localAppData->empty()) return {};
  std::u16string folder = *localAppData + u"\\" + std::u16string(kProductName);
  createFolder(folder);
  return folder + u"\\Index";
}

IndexerOptions IndexerOptionsFrom(const Settings& settings, std::u16string_view indexFolder) {
  IndexerOptions options;
  // With all disks on, roots stay empty.
  if (!settings.allDisks) options.roots = settings.folders;
  options.skipped = settings.skipped;
  // The index folder is skipped so the indexer does not index its own files.
  if (!indexFolder.empty()) options.skipped.emplace_back(indexFolder);
  options.readerThreads = 0;
  options.allFiles = settings.allFiles;
  return options;
}

}  // namespace Corvan::Search::App
