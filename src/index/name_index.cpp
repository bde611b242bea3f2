/*
 * Keeps the files found by name in memory. Each path becomes a chain of FolderNode records, linked
 * by parent id and found through folderMap_, plus a name entry in names_ whose UTF-8 bytes live in
 * namePool_. A linear-probing table_ maps the (folder, name) key to slot numbers, using tombstones
 * for erased entries and freeSlots_ for reuse. Every change runs under the exclusive lock. A pass
 * marks the slots it sees in seen_ so that EndPass can drop the rest. Erasing leaves garbage_
 * bytes that Tidy compacts, and once no name is left everything, folders included, is released.
 */
#include "index/name_index.h"

#include <mutex>

#include "base/hash.h"
#include "base/utf.h"
#include "platform/text.h"
#include "text/terms.h"

namespace Corvan::Search {

using Platform::PathStyle;

namespace {

constexpr size_t kMaxNameUnits = 256;  // names of this length or more are not stored
// Largest size that fits the 48 high bits of packedSize; any larger size is stored as this value.
constexpr uint64_t kMaxSize = (uint64_t(1) << 48) - 1;
constexpr uint64_t kGarbageThreshold = 0xFFFFF;

// Puts the capped size above the 16 bits of name length: a 10-byte name of a 20-byte file packs as
// (20 << 16) | 10. PutName keeps nameBytes at 765 or less, so it never reaches the size bits.
uint64_t PackSize(size_t nameBytes, uint64_t size) { return (std::min(size, kMaxSize) << 16) | nameBytes; }

}  // namespace

// Sets one of 64 bits per letter or digit, chosen by the top 6 bits of the 32-bit product. For 'a'
// (97) the product mod 2^32 is 4077198353, whose top 6 bits give bit 60. Other characters add
// nothing, and repeats set the same bit, so the result is a set of characters, not a count.
uint64_t TextSignature(std::u16string_view folded) {
  uint64_t signature = 0;
  for (char16_t u : folded) {
    bool letterOrDigit = u < 0x80 ? ((u >= 'a' && u <= 'z') || (u >= '0' && u <= '9')) : Platform::IsAlphaNumeric(u);
    if (letterOrDigit) signature |= uint64_t(1) << ((uint32_t(u) * 0x9E3779B1u) >> 26);
  }
  return signature;
}

// Only Windows style passes an upper-case table to every key hash; POSIX passes none.
NameIndex::NameIndex(PathStyle style)
    : style_(style), caseTable_(style == PathStyle::Windows ? Platform::UpperCaseTable() : nullptr) {}

// ---------------------------------------------------------------------------------
// Paths and folders

std::optional<NameIndex::SplitPath> NameIndex::Split(std::u16string_view path) const {
  char16_t sep = Platform::PathSeparator(style_);
  size_t last = path.rfind(sep);
  // A path without any separator has no folder and is refused.
  if (last == std::u16string_view::npos) return std::nullopt;
  // A Windows path needs a folder before the name; on POSIX "/name" lies in the root.
  if (last == 0 && style_ == PathStyle::Windows) return std::nullopt;
  // "C:\Work\report.zip" splits into "C:\Work" and "report.zip". On POSIX "/vmlinuz" gives an
  // empty directory, which ForEachComponent takes as the root.
  SplitPath split{path.substr(0, last), path.substr(last + 1)};
  // An empty name (a path ending in the separator) is refused, and so is a name of kMaxNameUnits
  // units or more.
  if (split.name.empty() || split.name.size() >= kMaxNameUnits) return std::nullopt;
  return split;
}

uint64_t NameIndex::Key(uint32_t folder, std::u16string_view name) const {
  return NameKeyHash(folder, name, caseTable_);
}

bool NameIndex::SameName(std::u16string_view a, std::u16string_view b) const {
  return Platform::PathsEqual(a, b, style_);
}

std::optional<uint32_t> NameIndex::FindChild(uint32_t parent, std::u16string_view name) const {
  // Several folders can share a key, so each candidate must match both the parent id and the name
  // under the path style's comparison.
  auto [begin, end] = folderMap_.equal_range(Key(parent, name));
  for (auto it = begin; it != end; ++it) {
    const FolderNode& f = folders_[it->second];
    if (f.parent == parent && SameName(std::u16string_view(folderNames_).substr(f.nameOffset, f.nameLength), name)) {
      return it->second;
    }
  }
  return std::nullopt;
}

std::optional<uint32_t> NameIndex::AddChild(uint32_t parent, std::u16string_view name) {
  // Ids stay below 0xFFFFFFFE, so none equals kNone, and every name offset and length fits its
  // uint32_t field.
  if (folders_.size() >= 0xFFFFFFFEu || folderNames_.size() + name.size() >= 0xFFFFFFFFu) return std::nullopt;
  uint64_t signature = 0;
  // Roots keep signature 0; other folders get the signature of their folded name.
  if (parent != kNone) {
    std::u16string folded(name);
    ComposeAndFold(folded);
    signature = TextSignature(folded);
  }
  // Folders are only appended, so a child's id is always larger than its parent's.
  // RemoveNameFolder and MarkSubtree depend on that order.
  uint32_t id = uint32_t(folders_.size());
  folders_.push_back({parent, uint32_t(folderNames_.size()), uint32_t(name.size()), 0, signature});
  folderNames_.append(name);
  folderMap_.emplace(Key(parent, name), id);
  return id;
}

// Calls step(component) for the root and then every non-empty component below it;
// stops when step returns false. False when the directory names no folder.
template <typename Step>
bool ForEachComponent(std::u16string_view dir, PathStyle style, Step&& step) {
  // Trailing separators are stripped first, so "C:\" and "C:" resolve to the same root.
  char16_t sep = Platform::PathSeparator(style);
  while (!dir.empty() && dir.back() == sep) dir.remove_suffix(1);
  if (dir.empty() && style == PathStyle::Windows) return false;
  size_t rootEnd;
  // For UNC the root runs up to the separator after the share: "\\server\share\dir" gives the root
  // "\\server\share". Without a separator after the share, the whole text is the root.
  if (style == PathStyle::Windows && dir.starts_with(u"\\\\")) {
    size_t server = dir.find(sep, 2);
    rootEnd = server == std::u16string_view::npos ? std::u16string_view::npos : dir.find(sep, server + 1);
  } else {
    rootEnd = dir.find(sep);  // POSIX: the text before the first "/" (empty for absolute paths)
  }
  if (rootEnd == std::u16string_view::npos) rootEnd = dir.size();
  if (!step(dir.substr(0, rootEnd))) return false;
  // p always sits on a separator; empty parts left by doubled separators are skipped.
  for (size_t p = rootEnd; p < dir.size();) {
    size_t next = dir.find(sep, p + 1);
    if (next == std::u16string_view::npos) next = dir.size();
    std::u16string_view part = dir.substr(p + 1, next - p - 1);
    if (!part.empty() && !step(part)) return false;
    p = next;
  }
  return true;
}

// Follows the directory's components from its root with lookup(parent, name).
template <typename Lookup>
std::optional<uint32_t> WalkFolders(std::u16string_view dir, PathStyle style, Lookup&& lookup) {
  // Starts at kNone so that the root is looked up as a child of kNone. Any failed lookup ends the
  // walk with nullopt.
  uint32_t current = NameIndex::kNone;
  bool ok = ForEachComponent(dir, style, [&](std::u16string_view part) {
    auto child = lookup(current, part);
    if (child) current = *child;
    return child.has_value();
  });
  if (!ok) return std::nullopt;
  return current;
}

std::optional<uint32_t> NameIndex::Resolve(std::u16string_view directory, bool create) {
  return WalkFolders(directory, style_, [&](uint32_t parent, std::u16string_view name) {
    auto child = FindChild(parent, name);
    // A missing folder is created only when create is set; a failed AddChild ends the walk.
    return child || !create ? child : AddChild(parent, name);
  });
}

std::optional<uint32_t> NameIndex::ResolveExisting(std::u16string_view directory) const {
  return WalkFolders(directory, style_,
                     [&](uint32_t parent, std::u16string_view name) { return FindChild(parent, name); });
}

std::optional<uint32_t> NameIndex::CachedResolve(std::u16string_view directory, bool create) {
  // A repeat of the last successfully resolved directory text skips the walk. Folders are removed
  // only by ReleaseAll, which also clears this cache, so the cached id stays valid.
  if (cachedFolder_ && cachedPath_ == directory) return cachedFolder_;
  auto id = Resolve(directory, create);
  if (id) {
    cachedFolder_ = id;
    cachedPath_ = directory;
  }
  return id;
}

// Collects the chain from the folder up to its root, then appends names root first with one
// separator between them. A POSIX root's empty name makes the result start with "/".
std::u16string NameIndex::FolderPathLocked(uint32_t folder) const {
  std::vector<uint32_t> chain;
  for (uint32_t f = folder; f != kNone; f = folders_[f].parent) chain.push_back(f);
  std::u16string path;
  for (size_t i = chain.size(); i-- > 0;) {
    const FolderNode& f = folders_[chain[i]];
    if (i + 1 < chain.size()) path.push_back(Platform::PathSeparator(style_));
    path.append(folderNames_, f.nameOffset, f.nameLength);
  }
  return path;
}

void NameIndex::AddToSubtree(uint32_t folder, int32_t delta) {
  // Adjusts the folder and every ancestor, so a root's subtree equals the number of live names
  // beneath it.
  for (uint32_t f = folder; f != kNone; f = folders_[f].parent) folders_[f].subtree += delta;
}

// ---------------------------------------------------------------------------------
// The name table

std::u16string NameIndex::SlotName(const NameEntry& entry) const {
  // Rebuilds the UTF-16 name from its pooled bytes, the form that Key and SameName take, clipped
  // to kMaxNameUnits units.
  std::u16string name =
      Utf8ToUtf16KeepingBytes(std::string_view(namePool_).substr(entry.nameOffset, entry.nameBytes()));
  if (name.size() > kMaxNameUnits) name.resize(kMaxNameUnits);
  return name;
}

// Linear probing from key & mask over a power-of-two table. An empty place ends the search,
// tombstones are stepped over, and the cheap folder test runs before the name is decoded.
// GrowTable keeps some places empty, so the loop ends. The result is the table index that Erase
// needs, not the slot.
uint32_t NameIndex::FindEntry(uint32_t folder, std::u16string_view name, uint64_t key) const {
  if (table_.empty()) return kNone;
  size_t mask = table_.size() - 1;
  for (size_t i = key & mask;; i = (i + 1) & mask) {
    uint32_t slot = table_[i];
    if (slot == kEmpty) return kNone;
    if (slot == kDeleted || names_[slot].folder != folder) continue;
    if (SameName(SlotName(names_[slot]), name)) return uint32_t(i);
  }
}

void NameIndex::InsertIntoTable(uint32_t slot, uint64_t key) {
  size_t mask = table_.size() - 1;
  for (size_t i = key & mask;; i = (i + 1) & mask) {
    // A tombstone is reused. tableUsed_ counts every place that is not kEmpty, tombstones
    // included, so only taking an empty place raises it.
    if (table_[i] == kEmpty || table_[i] == kDeleted) {
      if (table_[i] == kEmpty) ++tableUsed_;
      table_[i] = slot;
      return;
    }
  }
}

void NameIndex::GrowTable() {
  // Keeps the table while one more used place stays within 70%; with 1024 places that means up to
  // 715 used. Otherwise it rebuilds at the smallest power of two from 1024 that is at least twice
  // the live count plus 2, which also drops every tombstone.
  if (!table_.empty() && 7 * table_.size() >= 10 * (tableUsed_ + 1)) return;
  size_t size = 1024;
  while (size < 2 * live_.load() + 2) size *= 2;
  table_.assign(size, kEmpty);
  tableUsed_ = 0;
  // Reinserts every live slot, recomputing its key from the folder and the decoded name.
  for (uint32_t slot = 0; slot < names_.size(); ++slot) {
    if (names_[slot].folder != kNone) InsertIntoTable(slot, Key(names_[slot].folder, SlotName(names_[slot])));
  }
}

void NameIndex::MarkSeen(uint32_t slot) {
  // Outside a pass nothing is recorded.
  if (!inPass_) return;
  // Slots made during a pass can lie past the size BeginPass gave seen_, so the bit set grows to
  // reach them.
  if (seen_.size() * 64 <= slot) seen_.resize(slot / 64 + 1, 0);
  seen_[slot / 64] |= uint64_t(1) << (slot % 64);
}

void NameIndex::Erase(uint32_t tableIndex) {
  uint32_t slot = table_[tableIndex];
  // A tombstone, not kEmpty, so probes for names placed after this one still walk past it.
  table_[tableIndex] = kDeleted;
  NameEntry& entry = names_[slot];
  garbage_ += entry.nameBytes();
  // Must run before the entry is reset, which overwrites its folder.
  AddToSubtree(entry.folder, -1);
  entry = {kNone, 0, 0, 0, 0};
  freeSlots_.push_back(slot);
  live_.fetch_sub(1, std::memory_order_relaxed);
}

void NameIndex::ReleaseAll() {
  // Swapping with empty containers frees their memory. live_ is left alone because callers reach
  // this only when it is already 0.
  std::vector<FolderNode>().swap(folders_);
  std::u16string().swap(folderNames_);
  std::unordered_multimap<uint64_t, uint32_t>().swap(folderMap_);
  std::vector<NameEntry>().swap(names_);
  std::vector<uint32_t>().swap(freeSlots_);
  std::string().swap(namePool_);
  std::vector<uint32_t>().swap(table_);
  tableUsed_ = 0;
  garbage_ = 0;
  // The cached id would otherwise point into the emptied folders_.
  cachedFolder_.reset();
  cachedPath_.clear();
}

void NameIndex::Tidy() {
  // With no names left the folders go too; nothing else removes them.
  if (live_.load() == 0) {
    ReleaseAll();
    return;
  }
  // Compacts only when garbage exceeds kGarbageThreshold and makes up at least half the pool.
  if (garbage_ <= kGarbageThreshold || 2 * garbage_ < namePool_.size()) return;
  std::string pool;
  pool.reserve(namePool_.size() - garbage_);
  // Copies the live names in slot order and rewrites their offsets, skipping free slots.
  // folderNames_ is never compacted.
  for (NameEntry& entry : names_) {
    if (entry.folder == kNone) continue;
    uint32_t offset = uint32_t(pool.size());
    pool.append(namePool_, entry.nameOffset, entry.nameBytes());
    entry.nameOffset = offset;
  }
  namePool_ = std::move(pool);
  garbage_ = 0;
}

// ---------------------------------------------------------------------------------
// Changes

void NameIndex::BeginPass() {
  std::unique_lock lock(mutex_);
  inPass_ = true;
  // Every existing slot starts unseen; any that is not put again before EndPass is dropped.
  seen_.assign((names_.size() + 63) / 64, 0);
}

void NameIndex::PutName(std::u16string_view path, uint64_t size, uint64_t lastWrite) {
  auto split = Split(path);
  if (!split) return;
  std::string bytes;
  // POSIX names keep their bytes that are not UTF-8 (see base/utf.h).
  const bool encoded = style_ == Platform::PathStyle::Posix ? Utf16ToUtf8KeepingBytesStrict(split->name, bytes)
                                                            : Utf16ToUtf8Strict(split->name, bytes);
  // A name that does not convert (a lone 0xD800, for example) is dropped silently, and so is one
  // over 765 bytes.
  if (!encoded || bytes.size() > 765) return;
  // Folding and the signature are done before the lock is taken, so the lock covers only the table
  // work.
  std::u16string folded(split->name);
  ComposeAndFold(folded);
  uint64_t signature = TextSignature(folded);

  std::unique_lock lock(mutex_);
  auto folder = CachedResolve(split->directory, true);
  if (!folder) return;
  uint64_t key = Key(*folder, split->name);
  uint32_t found = FindEntry(*folder, split->name, key);
  if (found != kNone) {
    uint32_t slot = table_[found];
    NameEntry& entry = names_[slot];
    // On Windows a match can differ in letter case; equal bytes mean the same spelling.
    bool sameBytes = std::string_view(namePool_).substr(entry.nameOffset, entry.nameBytes()) == bytes;
    if (sameBytes) {
      entry.packedSize = PackSize(bytes.size(), size);
      entry.lastWrite = lastWrite;
    } else if (namePool_.size() + bytes.size() < 0xFFFFFFFFu) {
      // The same file under other letter case: keep the new spelling.
      garbage_ += entry.nameBytes();
      // The old bytes become garbage and the new spelling is appended.
      entry = {entry.folder, uint32_t(namePool_.size()), PackSize(bytes.size(), size), lastWrite, signature};
      namePool_.append(bytes);
    }
    // Either way the slot counts as seen for the current pass.
    MarkSeen(slot);
    return;
  }
  // Slot numbers stay below 0xFFFFFFFE, so they never equal kEmpty or kDeleted, and pool offsets
  // fit 32 bits.
  if ((freeSlots_.empty() && names_.size() >= 0xFFFFFFFEu) || namePool_.size() + bytes.size() >= 0xFFFFFFFFu) return;
  NameEntry entry{*folder, uint32_t(namePool_.size()), PackSize(bytes.size(), size), lastWrite, signature};
  namePool_.append(bytes);
  // Must come before the entry is placed in names_: a rebuild reinserts every live slot from
  // names_ and would add the new one twice.
  GrowTable();
  uint32_t slot;
  // Freed slots are reused last in, first out, before names_ grows.
  if (!freeSlots_.empty()) {
    slot = freeSlots_.back();
    freeSlots_.pop_back();
    names_[slot] = entry;
  } else {
    slot = uint32_t(names_.size());
    names_.push_back(entry);
  }
  live_.fetch_add(1, std::memory_order_relaxed);
  InsertIntoTable(slot, key);
  AddToSubtree(*folder, 1);
  MarkSeen(slot);
}

template <typename Drop>
size_t NameIndex::EraseSlotsWhere(Drop drop) {
  size_t erased = 0;
  for (uint32_t slot = 0; slot < names_.size(); ++slot) {
    const NameEntry& entry = names_[slot];
    if (entry.folder == kNone || !drop(slot, entry)) continue;
    // Erase needs the table index, so the entry is found again from its decoded name and key.
    std::u16string name = SlotName(entry);
    uint32_t at = FindEntry(entry.folder, name, Key(entry.folder, name));
    if (at == kNone) continue;
    Erase(at);
    ++erased;
  }
  // Tidy runs once after the whole sweep, not once per erase, and it may release everything if no
  // name is left.
  if (erased) Tidy();
  return erased;
}

size_t NameIndex::EndPass() {
  std::unique_lock lock(mutex_);
  // Without BeginPass there is nothing to compare against, so nothing is dropped.
  if (!inPass_) return 0;
  inPass_ = false;
  size_t erased = EraseSlotsWhere([&](uint32_t slot, const NameEntry&) {
    // A slot is dropped unless its bit is set; a slot past the end of seen_ was never marked, so
    // it goes too.
    return !(slot / 64 < seen_.size() && (seen_[slot / 64] >> (slot % 64)) & 1);
  });
  std::vector<uint64_t>().swap(seen_);
  return erased;
}

bool NameIndex::RemoveName(std::u16string_view path) {
  auto split = Split(path);
  if (!split) return false;
  std::unique_lock lock(mutex_);
  // create is false, so removing a name never makes folders.
  auto folder = CachedResolve(split->directory, false);
  if (!folder) return false;
  uint32_t at = FindEntry(*folder, split->name, Key(*folder, split->name));
  if (at == kNone) return false;
  Erase(at);
  // Removing the last name releases everything through Tidy.
  Tidy();
  return true;
}

size_t NameIndex::RemoveNameFolder(std::u16string_view folderPath) {
  std::unique_lock lock(mutex_);
  // Neither cached nor creating.
  auto folder = ResolveExisting(folderPath);
  // A subtree count of 0 means there are no names below, so the scan is skipped.
  if (!folder || folders_[*folder].subtree == 0) return 0;
  std::vector<uint8_t> marked(folders_.size(), 0);
  marked[*folder] = 1;
  // One forward pass marks the whole subtree because every child has a larger id than its parent;
  // folders with smaller ids cannot lie below it.
  for (uint32_t f = *folder + 1; f < folders_.size(); ++f) {
    marked[f] = folders_[f].parent != kNone && marked[folders_[f].parent];
  }
  return EraseSlotsWhere([&](uint32_t, const NameEntry& entry) { return marked[entry.folder] != 0; });
}

void NameIndex::ClearNames() {
  std::unique_lock lock(mutex_);
  // Zeroing the count sends Tidy down its release-everything branch, which frees folders, names
  // and table at once instead of erasing names one by one.
  live_.store(0);
  inPass_ = false;
  std::vector<uint64_t>().swap(seen_);
  Tidy();
}

NameIndex::Stats NameIndex::GetStats() const {
  std::shared_lock lock(mutex_);
  // slots includes free slots, and tableSize counts places, not names.
  return {folders_.size(), names_.size(), table_.size(), namePool_.size(), garbage_};
}

// ---------------------------------------------------------------------------------
// Reader

std::u16string_view NameIndex::Reader::FolderName(uint32_t folder) const {
  const FolderNode& f = index_.folders_[folder];
  return std::u16string_view(index_.folderNames_).substr(f.nameOffset, f.nameLength);
}

std::string_view NameIndex::Reader::NameBytes(const NameEntry& entry) const {
  return std::string_view(index_.namePool_).substr(entry.nameOffset, entry.nameBytes());
}

std::optional<uint32_t> NameIndex::Reader::ResolveFolder(std::u16string_view path) const {
  // The unlocked walk; the Reader's shared lock covers it.
  return index_.ResolveExisting(path);
}

void NameIndex::Reader::MarkSubtree(uint32_t folder, std::vector<uint8_t>& marked) const {
  const auto& folders = index_.folders_;
  marked.assign(folders.size(), 0);
  marked[folder] = 1;
  // The same forward pass as RemoveNameFolder, relying on parents having smaller ids.
  for (uint32_t f = folder + 1; f < folders.size(); ++f) {
    marked[f] = folders[f].parent != kNone && marked[folders[f].parent];
  }
}

// The unlocked path builder; the Reader already holds the lock shared.
std::u16string NameIndex::Reader::FolderPath(uint32_t folder) const { return index_.FolderPathLocked(folder); }

}  // namespace Corvan::Search
