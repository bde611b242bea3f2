// What a start of the program is given: its command line, the environment
// variables that steer it, the fixed identity values, the index folder rule and
// the indexer options built from the settings. Plain functions over plain values,
// so the rules are tested without starting anything.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "app/settings.h"
#include "indexer/indexer.h"

namespace Corvan::Search::App {

inline constexpr std::u16string_view kProductName = u"CorvanSearch";  // class prefix, application name
inline constexpr std::u16string_view kVersion = u"0.1.1.0";
inline constexpr std::u16string_view kUpdateProduct = u"corvansearch";
inline constexpr std::u16string_view kBaseInstanceId = u"CorvanLabs.CorvanSearch";
inline constexpr std::u16string_view kSettingsKey = u"Software\\CorvanSearch";
inline constexpr int kIconResource = 1;
// A second start waits this long for the running instance to take its command.
inline constexpr uint32_t kHandOverTimeoutMs = 5000;

struct CommandLine {
  bool tray = false;
  bool quit = false;
  std::optional<std::u16string> search;
  std::optional<std::u16string> command;
};

// `args` as the platform split them, the program's own name first. Options are
// matched exactly; one that takes an argument consumes the next one when there is
// one; a later repetition wins; anything else is ignored.
CommandLine ParseCommandLine(std::span<const std::u16string> args);

// What a later start sends to the running instance.
std::u16string HandOverCommand(const CommandLine& commandLine);

struct LaunchEnvironment {
  std::optional<std::u16string> settingsKey;  // also switches automation mode on
  bool park = false;
  std::optional<std::u16string> instance;
  std::optional<std::u16string> indexFolder;
  std::optional<std::u16string> traceFile;

  bool Automation() const { return settingsKey.has_value(); }
};

// Reads the variables through `get` (nullopt for a missing one). A value that is
// empty or 1024 characters or longer counts as unset; park only for exactly "1".
LaunchEnvironment ReadLaunchEnvironment(const std::function<std::optional<std::u16string>(std::u16string_view)>& get);
// The process's environment, read on first use and kept.
const LaunchEnvironment& ProcessEnvironment();

std::u16string InstanceId(const LaunchEnvironment& environment);

// The index folder: the variable's path unchanged, else the local application
// data folder + "\CorvanSearch" (made by `createFolder` when missing) + "\Index".
// Empty when the local application data folder is unknown.
std::u16string IndexFolderFor(const LaunchEnvironment& environment, const std::optional<std::u16string>& localAppData,
                              const std::function<void(const std::u16string&)>& createFolder);

// The indexer's options for the current settings: the chosen folders unless all
// disks are wanted, the skipped folders followed by the index folder (the index
// never indexes itself), automatic reader threads, names of all files as chosen.
IndexerOptions IndexerOptionsFrom(const Settings& settings, std::u16string_view indexFolder);

}  // namespace Corvan::Search::App
