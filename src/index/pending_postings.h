// PendingPostings: the postings of the documents added since the last flush, held
// in memory until the flush writes them as a segment.
//
// A hash table from term (UTF-8 bytes) to the ascending ids of the documents that
// contain it, plus the total number of ids held. Most terms of a flush occur in few
// documents, so an entry keeps its first ids inline and the rest in chunks of one
// cache line; the table's slots carry part of the hash, so a probe touches an entry
// only when its hash matches. The store's writer thread adds under the store lock
// held exclusively; searches read under it held shared, so the class itself does no
// locking.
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
  // Adds the distinct terms of one document: term i is bytes [ends[i-1], ends[i]).
  // Looks ahead in the batch so that the table's cache misses overlap.
  void AddTerms(uint32_t id, std::string_view bytes, std::span<const uint32_t> ends);
  void Clear();

  size_t TermCount() const { return entries_.size(); }
  uint64_t Total() const { return total_; }
  std::string_view Term(size_t entry) const {
    return {terms_.data() + entries_[entry].termOffset, entries_[entry].termLength};
  }
  uint32_t IdCount(size_t entry) const { return entries_[entry].count; }
  // Calls f(id) for the ids of `entry` in ascending order.
  template <typename F>
  void ForEachId(size_t entry, F&& f) const;
  // Replaces `ids` with the ids of `entry`.
  void CopyIds(size_t entry, std::vector<uint32_t>& ids) const;

  // Entry indexes in ascending term order, as a segment wants them.
  std::vector<uint32_t> SortedEntries() const;
  // Calls f(term, ids) for every entry in ascending term order while f returns true.
  template <typename F>
  bool ForEachInTermOrder(F&& f) const;

  // Scans every entry and sets the bit of every id (below bitCount) of each entry
  // whose term equals `token`, or with `prefix` begins with it.
  void Lookup(std::string_view token, bool prefix, std::span<uint64_t> words, size_t bitCount) const;

 private:
  static constexpr uint32_t kInlineIds = 3;
  static constexpr uint32_t kChunkWords = 16;  // a link to the next chunk, then 15 ids
  static constexpr uint32_t kChunkIds = kChunkWords - 1;

  // A slot holds enough of its term (length, first eight bytes, part of the hash) to
  // decide a match without touching the entry for terms of up to eight bytes.
  struct Slot {
    uint32_t entry;  // entry index + 1; 0 marks an empty slot
    uint16_t length;
    uint16_t tag;
    uint64_t head;
  };
  struct Entry {
    uint32_t termOffset;
    uint32_t termLength;
    uint32_t count;
    uint32_t firstChunk;  // in chunks_, in words; used once count > kInlineIds
    uint32_t lastChunk;
    uint32_t ids[kInlineIds];
  };

  void Insert(std::string_view term, uint64_t hash, uint32_t id);
  void AppendId(Entry& e, uint32_t id);
  bool Matches(const Slot& slot, std::string_view term, uint16_t tag, uint64_t head) const;
  void Grow();

  std::vector<Entry> entries_;
  std::vector<Slot> slots_;
  std::vector<uint32_t> chunks_;
  std::string terms_;
  uint64_t total_ = 0;
  std::vector<uint64_t> hashes_;  // AddTerms' scratch
};

template <typename F>
bool PendingPostings::ForEachInTermOrder(F&& f) const {
  const std::vector<uint32_t> order = SortedEntries();
  std::vector<uint32_t> ids;
  constexpr size_t kAhead = 8;  // entries and their chunks lie scattered
  for (size_t i = 0; i < order.size(); ++i) {
    if (i + kAhead < order.size()) {
      const Entry& next = entries_[order[i + kAhead]];
      __builtin_prefetch(&next);
      __builtin_prefetch(terms_.data() + next.termOffset);
    }
    if (i + kAhead / 2 < order.size()) {
      const Entry& soon = entries_[order[i + kAhead / 2]];
      if (soon.count > kInlineIds) __builtin_prefetch(&chunks_[soon.firstChunk]);
    }
    CopyIds(order[i], ids);
    if (!f(Term(order[i]), std::span<const uint32_t>(ids))) return false;
  }
  return true;
}

template <typename F>
void PendingPostings::ForEachId(size_t entry, F&& f) const {
  const Entry& e = entries_[entry];
  const uint32_t inlined = e.count < kInlineIds ? e.count : kInlineIds;
  for (uint32_t i = 0; i < inlined; ++i) f(e.ids[i]);
  uint32_t left = e.count - inlined;
  for (uint32_t chunk = e.firstChunk; left != 0; chunk = chunks_[chunk]) {
    const uint32_t n = left < kChunkIds ? left : kChunkIds;
    for (uint32_t i = 1; i <= n; ++i) f(chunks_[chunk + i]);
    left -= n;
  }
}

}  // namespace Corvan::Search
