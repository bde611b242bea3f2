#include "index/pending_postings.h"

#include <algorithm>
#include <cstring>

namespace Corvan::Search {
namespace {

constexpr size_t kInitialSlots = 1024;

uint64_t HashBytes(std::string_view s) {
  uint64_t h = 0x243F6A8885A308D3ull ^ (s.size() * 0x9E3779B97F4A7C15ull);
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
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  return h ^ (h >> 33);
}

// The first eight bytes of a term, most significant first: ordering by this key
// orders by bytes wherever two terms differ within their first eight bytes (terms
// hold no zero bytes).
uint64_t Head(std::string_view term) {
  uint64_t key = 0;
  for (size_t i = 0; i < 8; ++i) key = (key << 8) | (i < term.size() ? uint8_t(term[i]) : 0);
  return key;
}

uint16_t Tag(uint64_t hash) { return uint16_t(hash >> 48); }
uint16_t LengthField(std::string_view term) { return uint16_t(std::min<size_t>(term.size(), 0xFFFF)); }

}  // namespace

PendingPostings::PendingPostings() : slots_(kInitialSlots, Slot{}) {}

bool PendingPostings::Matches(const Slot& slot, std::string_view term, uint16_t tag, uint64_t head) const {
  if (slot.length != LengthField(term) || slot.tag != tag || slot.head != head) return false;
  return term.size() <= 8 || Term(slot.entry - 1) == term;
}

void PendingPostings::Add(std::string_view term, uint32_t id) { Insert(term, HashBytes(term), id); }

void PendingPostings::AddTerms(uint32_t id, std::string_view bytes, std::span<const uint32_t> ends) {
  auto term = [&](size_t i) {
    const uint32_t begin = i == 0 ? 0 : ends[i - 1];
    return bytes.substr(begin, ends[i] - begin);
  };
  const size_t n = ends.size();
  hashes_.resize(n);
  for (size_t i = 0; i < n; ++i) hashes_[i] = HashBytes(term(i));
  // Three stages ahead of the insert: the slot, then the entry it names, then the
  // chunk that entry appends to.
  constexpr size_t kSlotAhead = 12, kEntryAhead = 6, kChunkAhead = 3;
  for (size_t i = 0; i < n; ++i) {
    const size_t mask = slots_.size() - 1;
    if (i + kSlotAhead < n) __builtin_prefetch(&slots_[hashes_[i + kSlotAhead] & mask]);
    if (i + kEntryAhead < n) {
      const Slot& s = slots_[hashes_[i + kEntryAhead] & mask];
      if (s.entry != 0) __builtin_prefetch(&entries_[s.entry - 1]);
    }
    if (i + kChunkAhead < n) {
      const Slot& s = slots_[hashes_[i + kChunkAhead] & mask];
      if (s.entry != 0 && entries_[s.entry - 1].count >= kInlineIds) {
        const Entry& e = entries_[s.entry - 1];
        __builtin_prefetch(&chunks_[e.lastChunk + 1 + (e.count - kInlineIds) % kChunkIds]);
      }
    }
    Insert(term(i), hashes_[i], id);
  }
}

void PendingPostings::Insert(std::string_view term, uint64_t hash, uint32_t id) {
  const uint16_t tag = Tag(hash);
  const uint64_t head = Head(term);
  const size_t mask = slots_.size() - 1;
  for (size_t i = size_t(hash) & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.entry == 0) {
      entries_.push_back(Entry{uint32_t(terms_.size()), uint32_t(term.size()), 1, 0, 0, {id, 0, 0}});
      terms_.append(term);
      slots_[i] = {uint32_t(entries_.size()), LengthField(term), tag, head};
      if (entries_.size() * 2 > slots_.size()) Grow();
      break;
    }
    if (Matches(slot, term, tag, head)) {
      AppendId(entries_[slot.entry - 1], id);
      break;
    }
  }
  ++total_;
}

void PendingPostings::AppendId(Entry& e, uint32_t id) {
  if (e.count < kInlineIds) {
    e.ids[e.count++] = id;
    return;
  }
  const uint32_t inChunk = (e.count - kInlineIds) % kChunkIds;
  if (inChunk == 0) {
    const uint32_t chunk = uint32_t(chunks_.size());
    chunks_.resize(chunks_.size() + kChunkWords, 0);
    if (e.count == kInlineIds) {
      e.firstChunk = chunk;
    } else {
      chunks_[e.lastChunk] = chunk;
    }
    e.lastChunk = chunk;
  }
  chunks_[e.lastChunk + 1 + inChunk] = id;
  ++e.count;
}

void PendingPostings::Grow() {
  std::vector<Slot> slots(slots_.size() * 2, Slot{});
  const size_t mask = slots.size() - 1;
  for (uint32_t e = 0; e < entries_.size(); ++e) {
    const std::string_view term = Term(e);
    const uint64_t hash = HashBytes(term);
    size_t i = size_t(hash) & mask;
    while (slots[i].entry != 0) i = (i + 1) & mask;
    slots[i] = {e + 1, LengthField(term), Tag(hash), Head(term)};
  }
  slots_.swap(slots);
}

// The memory stays for the next round of documents, which will need as much.
void PendingPostings::Clear() {
  entries_.clear();
  terms_.clear();
  chunks_.clear();
  std::fill(slots_.begin(), slots_.end(), Slot{});
  total_ = 0;
}

void PendingPostings::CopyIds(size_t entry, std::vector<uint32_t>& ids) const {
  ids.clear();
  ForEachId(entry, [&](uint32_t id) { ids.push_back(id); });
}

std::vector<uint32_t> PendingPostings::SortedEntries() const {
  std::vector<std::pair<uint64_t, uint32_t>> keyed(entries_.size());
  for (uint32_t i = 0; i < keyed.size(); ++i) keyed[i] = {Head(Term(i)), i};
  std::sort(keyed.begin(), keyed.end(), [this](const auto& a, const auto& b) {
    return a.first != b.first ? a.first < b.first : Term(a.second) < Term(b.second);
  });
  std::vector<uint32_t> order(keyed.size());
  for (size_t i = 0; i < keyed.size(); ++i) order[i] = keyed[i].second;
  return order;
}

void PendingPostings::Lookup(std::string_view token, bool prefix, std::span<uint64_t> words,
                             size_t bitCount) const {
  const uint64_t bits = std::min<uint64_t>(bitCount, uint64_t(words.size()) * 64);
  for (size_t e = 0; e < entries_.size(); ++e) {
    std::string_view term = Term(e);
    if (prefix ? !term.starts_with(token) : term != token) continue;
    ForEachId(e, [&](uint32_t id) {
      if (id < bits) words[id >> 6] |= uint64_t(1) << (id & 63);
    });
  }
}

}  // namespace Corvan::Search
