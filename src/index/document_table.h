// DocumentTable: the table of stored document versions with their paths, the path
// map (hash of the path to ids), the deleted bitmap and the counters.
//
// Ids are dense from 0 and never reused; a replaced or removed document keeps its
// entry and gets its deleted bit. The committed entries and paths are read in place
// from mapped views of docs.dat and paths.dat (doc/index-format.md), so that opening
// costs the same whatever the size of the index; entries appended since live in
// memory until the store writes them. Paths compare by the table's path style:
// ordinal ignoring case for Windows, byte for byte for POSIX.
//
// The owning store serialises changes (its lock held exclusively) against reads
// (held shared). The path map is built on the first lookup of a path, under a mutex
// of its own, so readers that never look up a path never pay for it. Only the live
// count may be read without the store's lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "index/document.h"
#include "platform/env.h"
#include "platform/path.h"

namespace Corvan::Search {

// An entry record of docs.dat.
constexpr size_t kEntryRecordBytes = 40;
void EncodeEntry(const DocEntry& entry, uint8_t* out);
DocEntry DecodeEntry(const uint8_t* record);

class DocumentTable {
 public:
  explicit DocumentTable(Platform::PathStyle style) : style_(style) {}
  DocumentTable(const DocumentTable&) = delete;
  DocumentTable& operator=(const DocumentTable&) = delete;

  uint32_t size() const { return baseCount_ + uint32_t(entries_.size()); }
  DocEntry Entry(uint32_t id) const {
    return id < baseCount_ ? DecodeEntry(baseEntries_ + size_t(id) * kEntryRecordBytes) : entries_[id - baseCount_];
  }
  // Empty when a damaged entry points outside the paths.
  std::u16string_view PathOf(uint32_t id) const { return PathAt(Entry(id)); }
  Hit MakeHit(uint32_t id) const;

  // Starts the table from the committed files: `count` records of `entries` and the
  // first `pathUnits` units of `paths`, which must hold that many (the caller checks).
  // `deleted` (bits beyond `count` ignored) and `deadBytes` come from the manifest.
  void Attach(std::unique_ptr<Platform::MappedFile> entries, std::unique_ptr<Platform::MappedFile> paths,
              uint32_t count, uint64_t pathUnits, std::vector<uint64_t> deleted, uint64_t deadBytes);

  // Appends an entry with `path` (cut to kMaxStoredPathUnits); the path fields of
  // `fields` are set here. Returns the new id.
  uint32_t Append(DocEntry fields, std::u16string_view path);
  // Sets the deleted bit; true when it was clear (the live count then drops by one).
  bool MarkDeleted(uint32_t id);
  bool IsDeleted(uint32_t id) const { return id / 64 < deleted_.size() && (deleted_[id / 64] >> (id % 64)) & 1; }
  // Bit i set when document i is deleted; may be shorter than the table.
  std::span<const uint64_t> DeletedWords() const { return deleted_; }

  // The live version of `path`, found regardless of letter case on Windows.
  std::optional<uint32_t> FindLive(std::u16string_view path) const;
  // Ids of the live entries strictly below `folder` (which has no trailing separator).
  std::vector<uint32_t> LiveBelow(std::u16string_view folder) const;

  int64_t LiveCount() const { return live_.load(std::memory_order_relaxed); }
  uint64_t DeadBytes() const { return deadBytes_; }
  // Units of all paths, committed and appended: where the next path starts.
  uint64_t PathUnits() const { return basePathUnits_ + pool_.size(); }

  // Appends the records of ids [from, to) to `out`, and gives the path units from
  // `fromUnit` on, for writing them to the files; neither may lie in the mapped part.
  void EncodeEntries(uint32_t from, uint32_t to, std::vector<uint8_t>& out) const;
  std::u16string_view PathUnitsFrom(uint64_t fromUnit) const;
  uint32_t MappedCount() const { return baseCount_; }

  void Clear();

 private:
  std::u16string_view PathAt(const DocEntry& e) const;
  uint64_t HashOf(std::u16string_view path) const;
  void EnsurePathMap() const;
  void MapPath(uint32_t id, uint64_t hash) const;

  Platform::PathStyle style_;
  // The committed part, mapped.
  std::unique_ptr<Platform::MappedFile> entriesView_, pathsView_;
  const uint8_t* baseEntries_ = nullptr;
  const char16_t* basePaths_ = nullptr;
  uint32_t baseCount_ = 0;
  uint64_t basePathUnits_ = 0;
  // The part appended since, in memory; its path offsets count from the mapped paths' start.
  std::vector<DocEntry> entries_;
  std::u16string pool_;
  std::vector<uint64_t> deleted_;
  std::atomic<int64_t> live_{0};
  uint64_t deadBytes_ = 0;

  // Open addressing: the low 32 bits of the path hash above the id + 1; 0 is empty.
  mutable std::mutex pathMapMutex_;
  mutable std::atomic<bool> pathMapReady_{false};
  mutable std::vector<uint64_t> pathMap_;
  mutable size_t pathMapUsed_ = 0;
};

}  // namespace Corvan::Search
