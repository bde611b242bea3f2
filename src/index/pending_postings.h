// PendingPostings: the postings of the documents added since the last flush, held
// in memory until the flush writes them as a segment.
//
// A hash table from term (UTF-8 bytes) to the ascending list of ids of the documents
// that contain it, plus the total number of ids held. The store's writer thread adds
// under the store lock held exclusively; searches read under it held shared, so the
// class itself does no locking.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Corvan::Search {

class PendingPostings {
 public:
  PendingPostings();

  // Appends `id` to the list of `term`; ids must arrive in ascending order.
  void Add(std::string_view term, uint32_t id);
  void Clear();

  size_t TermCount() const { return entries_.size(); }
  uint64_t Total() const { return total_; }
  std::string_view Term(size_t entry) const {
    return {terms_.data() + entries_[entry].termOffset, entries_[entry].termLength};
  }
  std::span<const uint32_t> Ids(size_t entry) const { return entries_[entry].ids; }

  // Entry indexes in ascending term order, as a segment wants them.
  std::vector<uint32_t> SortedEntries() const;

  // Scans every entry and sets the bit of every id (below bitCount) of each entry
  // whose term equals `token`, or with `prefix` begins with it.
  void Lookup(std::string_view token, bool prefix, std::span<uint64_t> words, size_t bitCount) const;

 private:
  struct Entry {
    uint64_t hash;
    uint32_t termOffset;
    uint32_t termLength;
    std::vector<uint32_t> ids;
  };
  void Grow();

  std::vector<Entry> entries_;
  std::vector<uint32_t> slots_;  // entry index + 1; 0 is an empty slot
  std::string terms_;
  uint64_t total_ = 0;
};

}  // namespace Corvan::Search
