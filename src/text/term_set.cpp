// TermSet: open addressing over hashes, the terms' units kept in one arena.
#include "text/terms.h"

#include <algorithm>
#include <cstring>

namespace Corvan::Search {

namespace {
// Seeded with the length, mixes 8 bytes at a time, and zero-pads the tail. A 3-unit term has 6
// bytes, so it skips the loop and mixes one tail word.
inline uint64_t HashTerm(std::u16string_view term) {
  uint64_t h = 0x9E3779B97F4A7C15ull ^ term.size();
  const char* p = reinterpret_cast<const char*>(term.data());
  size_t bytes = term.size() * 2, i = 0;
  for (; i + 8 <= bytes; i += 8) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    h = (h ^ w) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 32;
  }
  if (i < bytes) {
    uint64_t w = 0;
    std::memcpy(&w, p + i, bytes - i);
    h = (h ^ w) * 0xC4CEB9FE1A85EC53ull;
  }
  return h ^ (h >> 29);
}
}  // namespace

// The slot count must stay a power of two, because Find masks the hash with size - 1.
TermSet::TermSet() : slots_(64) {}

size_t TermSet::Find(std::u16string_view term, uint64_t hash) const {
  size_t mask = slots_.size() - 1;
  // Linear probing. It always reaches an empty slot because Insert keeps the table at most half
  // full.
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& s = slots_[i];
    // Returns either the first empty slot or the slot holding the term; callers tell them apart by
    // length, which is why empty terms are never stored.
    if (s.length == 0) return i;
    if (s.hash == hash && s.length == term.size() &&
        std::memcmp(arena_.data() + s.offset, term.data(), term.size() * sizeof(char16_t)) == 0) {
      return i;
    }
  }
}

bool TermSet::Insert(std::u16string_view term) {
  if (term.empty()) return false;
  uint64_t hash = HashTerm(term);
  size_t i = Find(term, hash);
  if (slots_[i].length != 0) return false;
  // The offset and length are 32-bit, counted in char16_t units of the arena.
  slots_[i] = {hash, uint32_t(arena_.size()), uint32_t(term.size())};
  arena_.insert(arena_.end(), term.begin(), term.end());
  used_.push_back(uint32_t(i));
  // Grows once more than half the slots are used: the 33rd term in 64 slots doubles the table to
  // 128.
  if (++count_ * 2 > slots_.size()) Grow();
  return true;
}

bool TermSet::Contains(std::u16string_view term) const {
  return !term.empty() && slots_[Find(term, HashTerm(term))].length != 0;
}

// Rehashes only the slots listed in used_ and updates each index in place, which keeps the
// insertion order that ForEach relies on.
void TermSet::Grow() {
  std::vector<Slot> old(slots_.size() * 2);
  old.swap(slots_);
  size_t mask = slots_.size() - 1;
  for (uint32_t& at : used_) {
    const Slot& s = old[at];
    size_t i = s.hash & mask;
    while (slots_[i].length != 0) i = (i + 1) & mask;
    slots_[i] = s;
    at = uint32_t(i);
  }
}

void TermSet::Clear() {
  for (uint32_t i : used_) slots_[i] = Slot{0, 0, 0};  // a large table after a long text stays cheap to clear
  arena_.clear();
  used_.clear();
  count_ = 0;
}

std::vector<std::u16string> TermSet::Sorted() const {
  std::vector<std::u16string> out;
  out.reserve(count_);
  ForEach([&](std::u16string_view t) { out.emplace_back(t); });
  // Sorts by UTF-16 unit values.
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace Corvan::Search
