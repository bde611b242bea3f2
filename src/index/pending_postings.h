// PendingPostings: the postings of the documents added since the last flush, held
// in memory until the flush writes them as a segment.
//
// Adding is the store's hottest path: a flush gathers some 450 terms from each of
// thousands of documents, most of them found in few documents. So adding only maps
// each term to a dense term number through an open-addressing table of 16-byte slots
// (a term's first eight bytes, its number and the last document that had it sit in
// the slot, so short terms are matched and repeats within a document dropped without
// touching anything else) and appends the number to one array in document order; a
// batch of terms is inserted with the table's cache misses overlapped. The lists per
// term are built only when the flush asks for them: the terms are ordered by a radix
// sort of their first eight bytes, the postings by a counting sort in that order.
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

  // Appends `id` to the list of `term` (at most 65535 bytes, no zero bytes) unless it
  // is there already. Ids arrive in ascending order (one id may come with many terms).
  void Add(std::string_view term, uint32_t id);
  // Adds the terms of one document, repeats allowed: term i is bytes [ends[i-1], ends[i]).
  void AddTerms(uint32_t id, std::string_view bytes, std::span<const uint32_t> ends);
  void Clear();
  // Frees the term table, which only adding needs, while a flush sorts and writes the
  // postings; the next Add makes it again.
  void ReleaseTable();

  size_t TermCount() const { return terms_.size(); }
  uint64_t Total() const { return postings_.size(); }

  // Calls f(term, ids) for every term in ascending byte order while f returns true;
  // returns whether it went through all of them.
  template <typename F>
  bool ForEachInTermOrder(F&& f) const;

  // Sets the bit of every id (below bitCount) of each term that equals `token`, or
  // with `prefix` begins with it.
  void Lookup(std::string_view token, bool prefix, std::span<uint64_t> words, size_t bitCount) const;

 private:
  struct Slot {
    uint64_t head;     // the first eight bytes of the term, most significant first
    uint32_t number;   // the term's number + 1; 0 marks an empty slot
    uint32_t lastDoc;  // the last id added to the term's list
  };
  struct TermInfo {
    uint64_t head;
    uint32_t offset;  // in bytes_
    uint32_t length;
  };
  // A run of postings of one document: postings_ from the previous run's end to `end`.
  struct Run {
    uint32_t id;
    uint32_t end;
  };
  // 12 bytes rather than 16: a flush holds one for every term.
  struct __attribute__((packed, aligned(4))) Keyed {
    uint64_t head;
    uint32_t number;
  };

  std::string_view Term(uint32_t number, char* shortTerm) const;
  std::string_view Term(const Keyed& k, char* shortTerm) const;
  // The number of `term`, added if new; kRepeat when `id` was added to it already.
  uint32_t Insert(std::string_view term, uint64_t hash, uint32_t id);
  static constexpr uint32_t kRepeat = UINT32_MAX;
  void StartDocument(uint32_t id);
  void Place(std::vector<Slot>& slots, const Slot& slot) const;
  void Grow();
  void EnsureTable();
  // The terms in byte order, and for each its ids: ids[starts[i]..starts[i+1]) belong
  // to the term order[i].
  void SortedLists(std::vector<uint32_t>& order, std::vector<uint32_t>& starts, std::vector<uint32_t>& ids) const;
  void SortTerms(std::vector<Keyed>& order) const;

  std::vector<Slot> slots_;
  size_t tableSlots_;  // the table's size while it is released
  std::vector<TermInfo> terms_;
  std::string bytes_;               // the terms longer than eight bytes
  std::vector<uint32_t> postings_;  // term numbers, in the order they were added
  std::vector<Run> runs_;
  std::vector<uint64_t> hashes_;  // AddTerms' scratch
};

template <typename F>
bool PendingPostings::ForEachInTermOrder(F&& f) const {
  std::vector<uint32_t> order, starts, ids;
  SortedLists(order, starts, ids);
  for (size_t i = 0; i < order.size(); ++i) {
    // The entries lie anywhere in a table of megabytes: fetch them, and then the
    // bytes of the longer terms, ahead.
    if (i + 16 < order.size()) __builtin_prefetch(&terms_[order[i + 16]]);
    if (i + 8 < order.size() && terms_[order[i + 8]].length >= 8) {
      __builtin_prefetch(bytes_.data() + terms_[order[i + 8]].offset);
    }
    char shortTerm[8];
    const std::span<const uint32_t> list(ids.data() + starts[i], starts[i + 1] - starts[i]);
    if (!f(Term(order[i], shortTerm), list)) return false;
  }
  return true;
}

}  // namespace Corvan::Search
