/*
 * Lays out the command-line tool's index location and does the file work around it: choosing the
 * default folder, creating it, taking the writer lock, choosing the store's folder for readers,
 * and saving and loading the tool's names and state files. A writer calls OpenForWriting, which
 * creates the location and locks it. Only after that does it move an index of the earlier layout
 * into LOCATION/store and open the store there. The names file is binary and the state file is
 * key=value text lines; each is written through Platform::ReplaceFileContents and read back whole.
 */
#include "cli/index_folder.h"

#include <string_view>

#include "base/bytes.h"
#include "base/utf.h"
#include "platform/path.h"

namespace Corvan::Cli {

using Platform::IoStatus;
using Platform::kHostPathStyle;

namespace {

constexpr std::u16string_view kStoreName = u"store";
constexpr std::u16string_view kManifestName = u"manifest.dat";
constexpr std::u16string_view kLockName = u"writer.lock";
constexpr std::u16string_view kNamesName = u"names.bin";
constexpr std::u16string_view kStateName = u"writer-state.txt";
// The first four bytes of names.bin; LoadNames ignores a file that does not start with them.
constexpr char kNamesMagic[4] = {'C', 'N', 'M', '1'};

std::u16string In(std::u16string_view folder, std::u16string_view name) {
  return Platform::JoinPath(folder, name, kHostPathStyle);
}

// `text` with its line ends turned into spaces, for a line of the state file.
std::string OneLine(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

// Any status other than Ok, a missing file included, counts as no manifest.
bool HasManifest(Platform::Env& env, std::u16string_view folder) {
  Platform::FileInfo info;
  return env.GetFileInfo(In(folder, kManifestName), &info) == IoStatus::Ok;
}

// The store's files once lay directly in the location. They move into the store's
// folder with the manifest last: until it moves, the location still counts as the
// index, and the next writer finishes the move. A store folder with a manifest of its
// own wins; files of the earlier layout beside it are left alone.
IoStatus MoveEarlierLayout(Platform::Env& env, std::u16string_view location) {
  const std::u16string store = StoreFolder(location);
  // There is nothing to move unless the location still has a manifest and the store folder has
  // none.
  if (!HasManifest(env, location) || HasManifest(env, store)) return IoStatus::Ok;
  if (IoStatus s = env.CreateFolder(store); s != IoStatus::Ok) return s;
  std::vector<std::u16string> names;
  // Names are collected during the listing and moved only after it ends, so the folder does not
  // change while ListFolder walks it.
  IoStatus s = env.ListFolder(location, [&](const Platform::DirEntry& e) {
    // Only entries that are not folders and that IndexStore::IsIndexFileName accepts are taken
    // here. The manifest is left out so it can move last.
    if (!e.info.IsDirectory() && !Platform::PathsEqual(e.name, kManifestName, kHostPathStyle) &&
        Search::IndexStore::IsIndexFileName(e.name, kHostPathStyle)) {
      names.push_back(e.name);
    }
    return true;
  });
  // The first failed move stops the loop and its status is returned. The manifest then stays in
  // the location, so StoreFolderForReading still picks the location and the next writer moves what
  // is left.
  for (size_t i = 0; s == IoStatus::Ok && i < names.size(); ++i) {
    s = env.Move(In(location, names[i]), In(store, names[i]), true);
  }
  return s == IoStatus::Ok ? env.Move(In(location, kManifestName), In(store, kManifestName), true) : s;
}

}  // namespace

std::u16string HomeFolder(Platform::Env& env) {
  // HOME comes before USERPROFILE, and a variable that is set but empty is passed over; with
  // neither, the host's root is used.
  for (const char16_t* name : {u"HOME", u"USERPROFILE"}) {
    if (auto v = env.GetEnv(name); v && !v->empty()) return *v;
  }
  return kHostPathStyle == Platform::PathStyle::Windows ? u"C:\\" : u"/";
}

std::u16string DefaultIndexFolder(Platform::Env& env) {
  if constexpr (kHostPathStyle == Platform::PathStyle::Windows) {
    std::u16string base = env.GetEnv(u"LOCALAPPDATA").value_or(u"");
    if (base.empty()) base = Platform::JoinPath(HomeFolder(env), u"AppData\\Local", kHostPathStyle);
    return Platform::JoinPath(base, u"CorvanSearch\\CliIndex", kHostPathStyle);
  }
  std::u16string base = env.GetEnv(u"XDG_DATA_HOME").value_or(u"");
  // A relative XDG_DATA_HOME counts as unset: with XDG_DATA_HOME=data and HOME=/home/u the result
  // is /home/u/.local/share/CorvanSearch/Index.
  if (base.empty() || base[0] != u'/') base = Platform::JoinPath(HomeFolder(env), u".local/share", kHostPathStyle);
  return Platform::JoinPath(base, u"CorvanSearch/Index", kHostPathStyle);
}

bool CreateFolders(Platform::Env& env, std::u16string_view folder) {
  Platform::FileInfo info;
  // An existing path ends the climb: true for a folder, false for a file of that name, which stops
  // creation of every folder below it.
  if (env.GetFileInfo(folder, &info) == IoStatus::Ok) return info.IsDirectory();
  std::u16string_view parent = Platform::ParentOf(folder, kHostPathStyle);
  // Parents are created first; the climb stops where ParentOf gives nothing or the folder itself,
  // as at a root.
  if (!parent.empty() && parent != folder && !CreateFolders(env, parent)) return false;
  return env.CreateFolder(folder) == IoStatus::Ok;
}

std::unique_ptr<Platform::FileLock> LockForWriting(Platform::Env& env, std::u16string_view location,
                                                   std::string& error) {
  std::unique_ptr<Platform::FileLock> lock;
  // The lock file lies in the location rather than the store's folder, so swapping that folder
  // during compaction leaves it alone.
  IoStatus s = env.LockFile(In(location, kLockName), &lock);
  // A sharing violation means another writer holds the lock and gets its own message; any other
  // failure names the IoStatus. In both cases the returned pointer is null.
  if (s == IoStatus::SharingViolation) {
    error = "another corvan is already writing the index in " + Utf16ToUtf8(location) +
            " (corvan index or corvan watch); wait for it to finish or stop it first";
  } else if (s != IoStatus::Ok) {
    error = "cannot lock the index folder " + Utf16ToUtf8(location) + ": " + Platform::IoStatusName(s);
  }
  return lock;
}

std::u16string StoreFolder(std::u16string_view location) { return In(location, kStoreName); }

std::u16string StoreFolderForReading(Platform::Env& env, std::u16string_view location) {
  const std::u16string store = StoreFolder(location);
  // The location is chosen only when the store folder lacks a manifest and the location has one;
  // otherwise the store folder is returned, even when neither has a manifest.
  return !HasManifest(env, store) && HasManifest(env, location) ? std::u16string(location) : store;
}

bool OpenForWriting(Platform::Env& env, std::u16string_view location, Search::IndexStore& store,
                    std::unique_ptr<Platform::FileLock>* lock, std::string& error) {
  // Each step needs the one before it: the lock file goes into the location, and the layout move
  // and store opening happen only under the lock, so no second writer can interleave with them.
  if (!CreateFolders(env, location)) {
    error = "cannot create the index folder " + Utf16ToUtf8(location);
    return false;
  }
  *lock = LockForWriting(env, location, error);
  if (!*lock) return false;
  if (IoStatus s = MoveEarlierLayout(env, location); s != IoStatus::Ok) {
    error = "cannot move the index in " + Utf16ToUtf8(location) + " into its own folder: " + Platform::IoStatusName(s);
  } else if (!store.Open(StoreFolder(location))) {
    error = "cannot open the index in " + Utf16ToUtf8(location) + ": " + store.OpenFailure().ToString();
    if (store.OpenFailure().io() == IoStatus::SharingViolation) error += "; try again when it is free";
  } else {
    return true;
  }
  // Both failures after the lock was taken end here, releasing it so the next writer can try.
  lock->reset();
  return false;
}

bool SaveNames(Platform::Env& env, std::u16string_view location, const Search::NameIndex& names) {
  // Layout: the magic bytes, a U64 count, then for each name a U32 byte length, the path's bytes,
  // a U64 size and a U64 last-write value. An 11-byte path such as /docs/a.bin takes 4 + 11 + 8 +
  // 8 = 31 bytes.
  std::vector<uint8_t> out(kNamesMagic, kNamesMagic + 4);
  Search::NameIndex::Reader reader(names);
  // Each folder's path is built on its first use and reused for its other names; an empty string
  // means not yet built.
  std::vector<std::u16string> folderPaths(reader.Folders().size());
  uint64_t count = 0;
  size_t countAt = out.size();
  // The count is written as zero and overwritten at countAt after the loop, because names without
  // a folder are skipped and the number written is known only at the end.
  PutU64(out, 0);
  const char separator = char(Platform::PathSeparator(reader.Style()));
  for (const auto& entry : reader.Names()) {
    if (entry.folder == Search::NameIndex::kNone) continue;
    if (folderPaths[entry.folder].empty()) folderPaths[entry.folder] = reader.FolderPath(entry.folder);
    std::string path =
        Utf16ToUtf8KeepingBytes(folderPaths[entry.folder]) + separator + std::string(reader.NameBytes(entry));
    PutU32(out, uint32_t(path.size()));
    out.insert(out.end(), path.begin(), path.end());
    PutU64(out, entry.size());
    PutU64(out, entry.lastWrite);
    ++count;
  }
  StoreU64(out.data() + countAt, count);
  return Platform::ReplaceFileContents(env, In(location, kNamesName), out) == IoStatus::Ok;
}

void LoadNames(Platform::Env& env, std::u16string_view location, Search::NameIndex& names) {
  std::string bytes;
  // A missing or unreadable file leaves `names` as it was.
  if (Platform::ReadWholeFile(env, In(location, kNamesName), &bytes) != IoStatus::Ok) return;
  ByteReader r(AsBytes(bytes));
  Bytes magic = r.Span(4);
  if (!r.ok() || std::string_view(reinterpret_cast<const char*>(magic.data()), 4) != std::string_view(kNamesMagic, 4)) {
    return;
  }
  uint64_t count = r.U64();
  // Any read past the end clears r.ok(), which ends the loop. Names read before the damage stay in
  // `names`, and a count larger than the entries present does no harm.
  for (uint64_t i = 0; i < count && r.ok(); ++i) {
    Bytes path = r.Span(r.U32());
    uint64_t size = r.U64(), lastWrite = r.U64();
    if (!r.ok()) break;
    names.PutName(Utf8ToUtf16KeepingBytes(std::string_view(reinterpret_cast<const char*>(path.data()), path.size())),
                  size, lastWrite);
  }
}

bool SaveState(Platform::Env& env, std::u16string_view location, const WriterState& state) {
  // Writes one key=value line per field, booleans as 1 or 0, then one root= line per root, e.g.
  // firstPassDone=1, saveError=, names=7, updated=8, root=/docs.
  std::string text = "firstPassDone=" + std::to_string(state.firstPassDone) +
                     "\nsaveError=" + OneLine(state.saveError) + "\nnames=" + std::to_string(state.names) +
                     "\nupdated=" + std::to_string(state.updated) + "\n";
  for (const auto& root : state.roots) text += "root=" + Utf16ToUtf8KeepingBytes(root) + "\n";
  return Platform::ReplaceFileContents(env, In(location, kStateName), AsBytes(text)) == IoStatus::Ok;
}

std::optional<WriterState> LoadState(Platform::Env& env, std::u16string_view location) {
  std::string text;
  // A 1 << 20 (1 MiB) limit is passed to ReadWholeFile; any status other than Ok gives no state.
  if (Platform::ReadWholeFile(env, In(location, kStateName), &text, 1 << 20) != IoStatus::Ok) return std::nullopt;
  WriterState state;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string_view line = std::string_view(text).substr(pos, end - pos);
    pos = end + 1;
    // Lines without '=' are skipped and unknown keys are ignored. The split is at the first '=',
    // so a save error that contains '=' keeps it.
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    std::string_view key = line.substr(0, eq), value = line.substr(eq + 1);
    // strtoull gives 0 for a value that does not start with digits.
    auto number = [&] { return std::strtoull(std::string(value).c_str(), nullptr, 10); };
    // A repeated key overwrites the earlier value, except root, whose lines accumulate in order.
    if (key == "firstPassDone") state.firstPassDone = value == "1";
    else if (key == "saveError") state.saveError = value;
    else if (key == "saveFailed" && value == "1") state.saveError = "the reason was not recorded";  // older files
    else if (key == "names") state.names = number();
    else if (key == "updated") state.updated = number();
    else if (key == "root") state.roots.push_back(Utf8ToUtf16KeepingBytes(value));
  }
  return state;
}

}  // namespace Corvan::Cli
