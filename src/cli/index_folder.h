// What the command-line tool keeps in its index folder besides the index itself: the
// writer lock, the names of the files that are not documents (the desktop program
// keeps those in memory only; separate runs of the tool need them on disk), and a
// small state file for `corvan status`.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "index/name_index.h"
#include "platform/env.h"

namespace Corvan::Cli {

// $XDG_DATA_HOME/CorvanSearch/Index (else ~/.local/share/...) on Linux; the local
// application-data folder + CorvanSearch\CliIndex on Windows, apart from the index the
// desktop program holds open.
std::u16string DefaultIndexFolder(Platform::Env& env);
// The user's home folder, the default for `corvan index`.
std::u16string HomeFolder(Platform::Env& env);

// Creates `folder` and its missing parents.
bool CreateFolders(Platform::Env& env, std::u16string_view folder);

// The lock that lets one writer at a time at an index folder. Nothing on failure,
// with `error` saying why ("another corvan is already writing ...").
std::unique_ptr<Platform::FileLock> LockForWriting(Platform::Env& env, std::u16string_view folder,
                                                    std::string& error);

// Writes every name of `names` to the folder (replacing the file in one move).
bool SaveNames(Platform::Env& env, std::u16string_view folder, const Search::NameIndex& names);
// Puts the saved names into `names`; a missing or damaged file gives none.
void LoadNames(Platform::Env& env, std::u16string_view folder, Search::NameIndex& names);

struct WriterState {
  bool firstPassDone = false;
  bool saveFailed = false;
  uint64_t names = 0;
  uint64_t updated = 0;  // FILETIME of the last save
  std::vector<std::u16string> roots;
};
bool SaveState(Platform::Env& env, std::u16string_view folder, const WriterState& state);
std::optional<WriterState> LoadState(Platform::Env& env, std::u16string_view folder);

}  // namespace Corvan::Cli
