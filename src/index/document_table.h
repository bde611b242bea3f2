// DocumentTable: the in-memory table of stored document versions with the path pool,
// the path map (hash of the path to ids), the deleted bitmap and the counters.
//
// Ids are dense from 0 and never reused; a replaced or removed document keeps its
// entry and gets its deleted bit. Paths compare by the table's path style: ordinal
// ignoring case for Windows, byte for byte for POSIX. The owning store serialises
// changes (its lock held exclusively) against reads (held shared); only the live
// count may be read without the lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "index/document.h"
#include "platform/path.h"

namespace Corvan::Search {

class DocumentTable {
 public:
  explicit DocumentTable(Platform::PathStyle style) : style_(style) {}

  Platform::PathStyle style() const { return style_; }
  uint32_t size() const { return uint32_t(entries_.size()); }
  const DocEntry& Entry(uint32_t id) const { return entries_[id]; }
  std::u16string_view PathOf(uint32_t id) const {
    return std::u16string_view(pool_).substr(entries_[id].pathOffset, entries_[id].pathLength);
  }
  Hit MakeHit(uint32_t id) const;

  // Appends an entry with `path` (cut to kMaxStoredPathUnits); the path fields of
  // `fields` are set here. Returns the new id.
  uint32_t Append(DocEntry fields, std::u16string_view path);
  // Sets the deleted bit; true when it was clear (the live count then drops by one).
  bool MarkDeleted(uint32_t id);
  bool IsDeleted(uint32_t id) const {
    return id / 64 < deleted_.size() && (deleted_[id / 64] >> (id % 64)) & 1;
  }
  // Bit i set when document i is deleted; may be shorter than the table.
  std::span<const uint64_t> DeletedWords() const { return deleted_; }

  // The live version of `path`, found regardless of letter case on Windows.
  std::optional<uint32_t> FindLive(std::u16string_view path) const;
  // Ids of the live entries strictly below `folder` (which has no trailing separator).
  std::vector<uint32_t> LiveBelow(std::u16string_view folder) const;

  int64_t LiveCount() const { return live_.load(std::memory_order_relaxed); }
  uint64_t DeadBytes() const { return deadBytes_; }

  void Clear();

 private:
  uint64_t HashOf(std::u16string_view path) const;

  Platform::PathStyle style_;
  std::vector<DocEntry> entries_;
  std::u16string pool_;
  std::unordered_multimap<uint64_t, uint32_t> pathMap_;
  std::vector<uint64_t> deleted_;
  std::atomic<int64_t> live_{0};
  uint64_t deadBytes_ = 0;
};

}  // namespace Corvan::Search
