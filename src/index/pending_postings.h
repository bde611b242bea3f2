// PendingPostings: the postings of the documents added since the last flush, held
// in memory until the flush writes them as a segment.
//
// An open-addressing hash table from term (UTF-8 bytes) to the ascending ids of the
// documents that contain it, plus the total number of ids held. Adding is the store's
// hottest path and most terms of a flush occur in few documents, so a slot of 32
// bytes holds what an add needs (the term's length, its first eight bytes, part of
// its hash, the first id) and further ids go to chunks of one cache line; a batch
// of terms is inserted with the table's cache misses overlapped.
//
// The store's writer thread adds under the store lock held exclusively; searches read
// under it held shared, so the class itself does no locking.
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

  // Appends `id` to the list of `term` (at most 65535 bytes); ids must arrive in
  // ascending order.
  void Add(std::string_view term, uint32_t id);
  // Adds the distinct terms of one document: term i is bytes [ends[i-1], ends[i]).
  void AddTerms(uint32_t id, std::string_view bytes, std::span<const uint32_t> ends);
  void Clear();

  size_t TermCount() const { return termCount_; }
  uint64_t Total() const { return total_; }

  // Calls f(term, ids) for every term in ascending byte order while f returns true;
  // returns whether it went through all of them.
  template <typename F>
  bool ForEachInTermOrder(F&& f) const;

  // Scans every term and sets the bit of every id (below bitCount) of each term that
  // equals `token`, or with `prefix` begins with it.
  void Lookup(std::string_view token, bool prefix, std::span<uint64_t> words, size_t bitCount) const;

 private:
  static constexpr uint32_t kChunkWords = 16;  // a link to the next chunk, then 15 ids
  static constexpr uint32_t kChunkIds = kChunkWords - 1;

  struct alignas(32) Slot {
    uint64_t head;        // the first eight bytes of the term, most significant first
    uint32_t termOffset;  // in terms_
    uint16_t length;
    uint16_t tag;         // high bits of the term's hash
    uint32_t count;       // ids held; 0 marks an empty slot
    uint32_t firstChunk;  // in chunks_, in words; used once count > 1
    uint32_t lastChunk;
    uint32_t firstId;
  };

  std::string_view Term(const Slot& s) const { return {terms_.data() + s.termOffset, s.length}; }
  // A term of up to eight bytes, rebuilt from the slot alone.
  static std::string_view HeadBytes(const Slot& s, char* out) {
    for (unsigned i = 0; i < s.length; ++i) out[i] = char(s.head >> (56 - 8 * i));
    return {out, s.length};
  }
  template <typename F>
  void ForEachId(const Slot& s, F&& f) const;
  std::vector<uint32_t> SortedSlots() const;
  void Insert(std::string_view term, uint64_t hash, uint32_t id);
  void AppendId(Slot& s, uint32_t id);
  void Grow();

  std::vector<Slot> slots_;
  std::vector<uint32_t> chunks_;
  std::string terms_;
  size_t termCount_ = 0;
  uint64_t total_ = 0;
  std::vector<uint64_t> hashes_;  // AddTerms' scratch
};

template <typename F>
void PendingPostings::ForEachId(const Slot& s, F&& f) const {
  if (s.count == 0) return;
  f(s.firstId);
  uint32_t left = s.count - 1;
  for (uint32_t chunk = s.firstChunk; left != 0; chunk = chunks_[chunk]) {
    const uint32_t n = left < kChunkIds ? left : kChunkIds;
    for (uint32_t i = 1; i <= n; ++i) f(chunks_[chunk + i]);
    left -= n;
  }
}

template <typename F>
bool PendingPostings::ForEachInTermOrder(F&& f) const {
  const std::vector<uint32_t> order = SortedSlots();
  std::vector<uint32_t> ids;
  // The slots in term order, their terms and their chunks lie scattered: fetch each
  // slot well ahead, then what it points to once it has arrived.
  constexpr size_t kSlotAhead = 16, kDataAhead = 8;
  for (size_t i = 0; i < order.size(); ++i) {
    if (i + kSlotAhead < order.size()) __builtin_prefetch(&slots_[order[i + kSlotAhead]]);
    if (i + kDataAhead < order.size()) {
      const Slot& soon = slots_[order[i + kDataAhead]];
      if (soon.length > 8) __builtin_prefetch(terms_.data() + soon.termOffset);  // short ones: HeadBytes
      if (soon.count > 1) __builtin_prefetch(&chunks_[soon.firstChunk]);
    }
    const Slot& s = slots_[order[i]];
    ids.clear();
    ForEachId(s, [&](uint32_t id) { ids.push_back(id); });
    char shortTerm[8];
    if (!f(s.length <= 8 ? HeadBytes(s, shortTerm) : Term(s), std::span<const uint32_t>(ids))) return false;
  }
  return true;
}

}  // namespace Corvan::Search
