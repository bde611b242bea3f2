// The command-line tool's index location, a folder LOCATION holding:
//   LOCATION/store/            the index store's folder, the store's alone (compaction
//                              swaps it with LOCATION/store.new and LOCATION/store.old)
//   LOCATION/writer.lock       held by the one writer (corvan index or corvan watch)
//   LOCATION/names.bin         the names of the files that are not documents (the
//                              desktop program keeps those in memory only; separate
//                              runs of the tool need them on disk)
//   LOCATION/writer-state.txt  folders, first pass and last save error, for `corvan status`
// doc/cli-index-location.md describes each file. Functions take the Env they work
// through; the writer lock is the only state that outlives a call.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "index/index_store.h"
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

// LOCATION/store.
std::u16string StoreFolder(std::u16string_view location);
// The folder a reader opens: the store's folder, or the location itself while it still
// holds an index of the earlier layout (the store's files directly in the location)
// that no writer has moved yet.
std::u16string StoreFolderForReading(Platform::Env& env, std::u16string_view location);

// What a writer does before anything else, in this order: creates the location, takes
// the writer lock, moves an index of the earlier layout into the store's folder, and
// opens `store` there (which also finishes a compaction cut short between its folder
// moves). On failure returns false with `error` saying why; `lock` is then released.
bool OpenForWriting(Platform::Env& env, std::u16string_view location, Search::IndexStore& store,
                    std::unique_ptr<Platform::FileLock>* lock, std::string& error);

// The lock that lets one writer at a time at an index location. Nothing on failure,
// with `error` saying why ("another corvan is already writing ...").
std::unique_ptr<Platform::FileLock> LockForWriting(Platform::Env& env, std::u16string_view location,
                                                   std::string& error);

// Writes every name of `names` to the location (replacing the file in one move).
bool SaveNames(Platform::Env& env, std::u16string_view location, const Search::NameIndex& names);
// Puts the saved names into `names`; a missing or damaged file gives none.
void LoadNames(Platform::Env& env, std::u16string_view location, Search::NameIndex& names);

struct WriterState {
  bool firstPassDone = false;
  std::string saveError;  // why the index could not be saved ("disk full: FILE"); empty when it was
  uint64_t names = 0;
  uint64_t updated = 0;  // FILETIME of the last save
  std::vector<std::u16string> roots;
};
bool SaveState(Platform::Env& env, std::u16string_view location, const WriterState& state);
std::optional<WriterState> LoadState(Platform::Env& env, std::u16string_view location);

}  // namespace Corvan::Cli
