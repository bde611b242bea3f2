#include "cli/index_folder.h"

#include <string_view>

#include "base/bytes.h"
#include "base/utf.h"
#include "platform/path.h"

namespace Corvan::Cli {

using Platform::IoStatus;
using Platform::kHostPathStyle;

namespace {

constexpr std::u16string_view kLockName = u"writer.lock";
constexpr std::u16string_view kNamesName = u"names.bin";
constexpr std::u16string_view kStateName = u"writer-state.txt";
constexpr char kNamesMagic[4] = {'C', 'N', 'M', '1'};

std::u16string In(std::u16string_view folder, std::u16string_view name) {
  return Platform::JoinPath(folder, name, kHostPathStyle);
}

}  // namespace

std::u16string HomeFolder(Platform::Env& env) {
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
  if (base.empty() || base[0] != u'/') base = Platform::JoinPath(HomeFolder(env), u".local/share", kHostPathStyle);
  return Platform::JoinPath(base, u"CorvanSearch/Index", kHostPathStyle);
}

bool CreateFolders(Platform::Env& env, std::u16string_view folder) {
  Platform::FileInfo info;
  if (env.GetFileInfo(folder, &info) == IoStatus::Ok) return info.IsDirectory();
  std::u16string_view parent = Platform::ParentOf(folder, kHostPathStyle);
  if (!parent.empty() && parent != folder && !CreateFolders(env, parent)) return false;
  return env.CreateFolder(folder) == IoStatus::Ok;
}

std::unique_ptr<Platform::FileLock> LockForWriting(Platform::Env& env, std::u16string_view folder,
                                                    std::string& error) {
  std::unique_ptr<Platform::FileLock> lock;
  IoStatus s = env.LockFile(In(folder, kLockName), &lock);
  if (s == IoStatus::SharingViolation) {
    error = "another corvan is already writing the index in " + Utf16ToUtf8(folder) +
            " (corvan index or corvan watch); wait for it to finish or stop it first";
  } else if (s != IoStatus::Ok) {
    error = "cannot lock the index folder " + Utf16ToUtf8(folder) + ": " + Platform::IoStatusName(s);
  }
  return lock;
}

bool SaveNames(Platform::Env& env, std::u16string_view folder, const Search::NameIndex& names) {
  std::vector<uint8_t> out(kNamesMagic, kNamesMagic + 4);
  Search::NameIndex::Reader reader(names);
  std::vector<std::u16string> folderPaths(reader.folders().size());
  uint64_t count = 0;
  size_t countAt = out.size();
  PutU64(out, 0);
  const std::string separator = Utf16ToUtf8(std::u16string(1, Platform::PathSeparator(reader.style())));
  for (const auto& entry : reader.names()) {
    if (entry.folder == Search::NameIndex::kNone) continue;
    if (folderPaths[entry.folder].empty()) folderPaths[entry.folder] = reader.FolderPath(entry.folder);
    std::string path = Utf16ToUtf8(folderPaths[entry.folder]) + separator + std::string(reader.NameBytes(entry));
    PutU32(out, uint32_t(path.size()));
    out.insert(out.end(), path.begin(), path.end());
    PutU64(out, entry.size());
    PutU64(out, entry.lastWrite);
    ++count;
  }
  StoreU64(out.data() + countAt, count);
  return Platform::ReplaceFileContents(env, In(folder, kNamesName), out) == IoStatus::Ok;
}

void LoadNames(Platform::Env& env, std::u16string_view folder, Search::NameIndex& names) {
  std::string bytes;
  if (Platform::ReadWholeFile(env, In(folder, kNamesName), &bytes) != IoStatus::Ok) return;
  ByteReader r(AsBytes(bytes));
  Bytes magic = r.Span(4);
  if (!r.ok() || std::string_view(reinterpret_cast<const char*>(magic.data()), 4) != std::string_view(kNamesMagic, 4)) {
    return;
  }
  uint64_t count = r.U64();
  for (uint64_t i = 0; i < count && r.ok(); ++i) {
    Bytes path = r.Span(r.U32());
    uint64_t size = r.U64(), lastWrite = r.U64();
    if (!r.ok()) break;
    names.PutName(Utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(path.data()), path.size())), size,
                  lastWrite);
  }
}

bool SaveState(Platform::Env& env, std::u16string_view folder, const WriterState& state) {
  std::string text = "firstPassDone=" + std::to_string(state.firstPassDone) +
                     "\nsaveFailed=" + std::to_string(state.saveFailed) + "\nnames=" + std::to_string(state.names) +
                     "\nupdated=" + std::to_string(state.updated) + "\n";
  for (const auto& root : state.roots) text += "root=" + Utf16ToUtf8(root) + "\n";
  return Platform::ReplaceFileContents(env, In(folder, kStateName), AsBytes(text)) == IoStatus::Ok;
}

std::optional<WriterState> LoadState(Platform::Env& env, std::u16string_view folder) {
  std::string text;
  if (Platform::ReadWholeFile(env, In(folder, kStateName), &text, 1 << 20) != IoStatus::Ok) return std::nullopt;
  WriterState state;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string_view line = std::string_view(text).substr(pos, end - pos);
    pos = end + 1;
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    std::string_view key = line.substr(0, eq), value = line.substr(eq + 1);
    auto number = [&] { return std::strtoull(std::string(value).c_str(), nullptr, 10); };
    if (key == "firstPassDone") state.firstPassDone = value == "1";
    else if (key == "saveFailed") state.saveFailed = value == "1";
    else if (key == "names") state.names = number();
    else if (key == "updated") state.updated = number();
    else if (key == "root") state.roots.push_back(Utf8ToUtf16(value));
  }
  return state;
}

}  // namespace Corvan::Cli
