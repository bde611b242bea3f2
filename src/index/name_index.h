// NameIndex: the names, sizes and last-write times of files found by name only,
// held in memory as a tree of folders plus a hash table of (folder, name) pairs.
//
// Names are kept once, in UTF-8, in one pool; each name and folder carries a 64-bit
// character signature so that the name search can reject most entries with one AND.
// Nothing is written to disk: every full pass rebuilds it (BeginPass, PutName for
// every file, EndPass drops the files not seen again).
//
// Threads: the indexer's scan thread makes every change (exclusive lock); searches
// read through a Reader, which holds the lock shared for its lifetime. NameCount()
// reads an atomic counter and may be called from anywhere.
//
// Paths follow the path style: on Windows "\" separates, a drive ("C:") or a UNC
// server and share together form the root, and names compare ignoring case; on POSIX
// "/" separates, the root is "/" and names compare byte for byte.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/path.h"
#include "platform/shared_mutex.h"

namespace Corvan::Search {

// Bit ((u * 0x9E3779B1) mod 2^32) >> 26 for every letter or digit of a folded text.
uint64_t TextSignature(std::u16string_view folded);

class NameIndex {
 public:
  static constexpr uint32_t kNone = 0xFFFFFFFF;

  struct FolderNode {
    uint32_t parent;      // kNone for a root
    uint32_t nameOffset;  // in the folder-name pool
    uint32_t nameLength;  // units
    int32_t subtree;      // names stored in this folder and below
    uint64_t signature;   // 0 for a root
  };

  struct NameEntry {
    uint32_t folder;      // kNone when the slot is free
    uint32_t nameOffset;  // in the name pool
    uint64_t packedSize;  // low 16 bits: UTF-8 length of the name; high 48: file size
    uint64_t lastWrite;   // FILETIME
    uint64_t signature;
    uint32_t nameBytes() const { return uint32_t(packedSize & 0xFFFF); }
    uint64_t size() const { return packedSize >> 16; }
  };

  explicit NameIndex(Platform::PathStyle style = Platform::kHostPathStyle);
  NameIndex(const NameIndex&) = delete;
  NameIndex& operator=(const NameIndex&) = delete;

  void BeginPass();
  void PutName(std::u16string_view path, uint64_t size, uint64_t lastWrite);
  // Drops every name not put since BeginPass; the number dropped (0 without a pass).
  size_t EndPass();
  bool RemoveName(std::u16string_view path);
  // Removes every name in the folder and below; the number removed.
  size_t RemoveNameFolder(std::u16string_view folderPath);
  void ClearNames();
  uint64_t NameCount() const { return live_.load(std::memory_order_relaxed); }

  // Read access for the name search; holds the lock shared while it lives.
  class Reader {
   public:
    explicit Reader(const NameIndex& index) : index_(index), lock_(index.mutex_) {}
    const std::vector<FolderNode>& Folders() const { return index_.folders_; }
    const std::vector<NameEntry>& Names() const { return index_.names_; }
    std::u16string_view FolderName(uint32_t folder) const;
    std::string_view NameBytes(const NameEntry& entry) const;
    std::optional<uint32_t> ResolveFolder(std::u16string_view path) const;
    // marked[f] is set for `folder` and every folder below it.
    void MarkSubtree(uint32_t folder, std::vector<uint8_t>& marked) const;
    std::u16string FolderPath(uint32_t folder) const;
    Platform::PathStyle Style() const { return index_.style_; }

   private:
    const NameIndex& index_;
    std::shared_lock<Platform::SharedMutex> lock_;
  };

  // Pool sizes, for tests and diagnostics (takes the lock shared).
  struct Stats {
    size_t folders, slots, tableSize, namePoolBytes, garbageBytes;
  };
  Stats GetStats() const;

 private:
  static constexpr uint32_t kEmpty = 0xFFFFFFFF, kDeleted = 0xFFFFFFFE;

  struct SplitPath {
    std::u16string_view directory, name;
  };
  std::optional<SplitPath> Split(std::u16string_view path) const;
  std::optional<uint32_t> Resolve(std::u16string_view directory, bool create);
  std::optional<uint32_t> ResolveExisting(std::u16string_view directory) const;
  std::optional<uint32_t> CachedResolve(std::u16string_view directory, bool create);
  std::optional<uint32_t> FindChild(uint32_t parent, std::u16string_view name) const;
  std::optional<uint32_t> AddChild(uint32_t parent, std::u16string_view name);
  uint64_t Key(uint32_t folder, std::u16string_view name) const;
  bool SameName(std::u16string_view a, std::u16string_view b) const;
  std::u16string SlotName(const NameEntry& entry) const;
  // Index into table_ of the slot holding (folder, name), or kNone.
  uint32_t FindEntry(uint32_t folder, std::u16string_view name, uint64_t key) const;
  void GrowTable();
  void InsertIntoTable(uint32_t slot, uint64_t key);
  void AddToSubtree(uint32_t folder, int32_t delta);
  void Erase(uint32_t tableIndex);
  // Erases every live name whose slot `drop` picks, then tidies; the lock is held.
  template <typename Drop>
  size_t EraseSlotsWhere(Drop drop);
  void MarkSeen(uint32_t slot);
  void Tidy();
  void ReleaseAll();
  std::u16string FolderPathLocked(uint32_t folder) const;

  const Platform::PathStyle style_;
  const char16_t* caseTable_;  // upper-case table for Windows keys, none for POSIX
  mutable Platform::SharedMutex mutex_;

  std::vector<FolderNode> folders_;
  std::u16string folderNames_;
  std::unordered_multimap<uint64_t, uint32_t> folderMap_;
  std::vector<NameEntry> names_;
  std::vector<uint32_t> freeSlots_;
  std::string namePool_;
  uint64_t garbage_ = 0;
  std::vector<uint32_t> table_;
  size_t tableUsed_ = 0;
  std::atomic<uint64_t> live_{0};
  std::vector<uint64_t> seen_;
  bool inPass_ = false;
  std::optional<uint32_t> cachedFolder_;
  std::u16string cachedPath_;
};

}  // namespace Corvan::Search
