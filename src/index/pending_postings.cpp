#include "index/pending_postings.h"

#include <algorithm>
#include <cstring>

namespace Corvan::Search {
namespace {

constexpr size_t kInitialSlots = 1024;

uint64_t HashBytes(std::string_view s) {
  uint64_t h = 0x243F6A8885A308D3ull ^ s.size();
  size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    uint64_t w;
    std::memcpy(&w, s.data() + i, 8);
    h = (h ^ w) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 31;
  }
  if (i < s.size()) {
    uint64_t w = 0;
    std::memcpy(&w, s.data() + i, s.size() - i);
    h = (h ^ w) * 0xD6E8FEB86659FD93ull;
  }
  return h ^ (h >> 32);
}

}  // namespace

PendingPostings::PendingPostings() : slots_(kInitialSlots, 0) {}

void PendingPostings::Add(std::string_view term, uint32_t id) {
  const uint64_t hash = HashBytes(term);
  const size_t mask = slots_.size() - 1;
  for (size_t i = size_t(hash) & mask;; i = (i + 1) & mask) {
    const uint32_t slot = slots_[i];
    if (slot == 0) {
      entries_.push_back({hash, uint32_t(terms_.size()), uint32_t(term.size()), {id}});
      terms_.append(term);
      slots_[i] = uint32_t(entries_.size());
      if (entries_.size() * 2 > slots_.size()) Grow();
      break;
    }
    Entry& e = entries_[slot - 1];
    if (e.hash == hash && Term(slot - 1) == term) {
      e.ids.push_back(id);
      break;
    }
  }
  ++total_;
}

void PendingPostings::Grow() {
  std::vector<uint32_t> slots(slots_.size() * 2, 0);
  const size_t mask = slots.size() - 1;
  for (size_t e = 0; e < entries_.size(); ++e) {
    size_t i = size_t(entries_[e].hash) & mask;
    while (slots[i] != 0) i = (i + 1) & mask;
    slots[i] = uint32_t(e + 1);
  }
  slots_.swap(slots);
}

void PendingPostings::Clear() {
  entries_ = {};
  terms_ = {};
  slots_.assign(kInitialSlots, 0);
  total_ = 0;
}

std::vector<uint32_t> PendingPostings::SortedEntries() const {
  std::vector<uint32_t> order(entries_.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [this](uint32_t a, uint32_t b) { return Term(a) < Term(b); });
  return order;
}

void PendingPostings::Lookup(std::string_view token, bool prefix, std::span<uint64_t> words,
                             size_t bitCount) const {
  const uint64_t bits = std::min<uint64_t>(bitCount, uint64_t(words.size()) * 64);
  for (size_t e = 0; e < entries_.size(); ++e) {
    std::string_view term = Term(e);
    if (prefix ? !term.starts_with(token) : term != token) continue;
    for (uint32_t id : entries_[e].ids) {
      if (id < bits) words[id >> 6] |= uint64_t(1) << (id & 63);
    }
  }
}

}  // namespace Corvan::Search
