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

// Ordering by this key orders by bytes wherever two terms differ within their first
// eight bytes (terms hold no zero bytes).
uint64_t Head(std::string_view term) {
  uint64_t key = 0;
  for (size_t i = 0; i < 8; ++i) key = (key << 8) | (i < term.size() ? uint8_t(term[i]) : 0);
  return key;
}

uint16_t Tag(uint64_t hash) { return uint16_t(hash >> 48); }

// The table grows when it is 70% full.
bool TooFull(size_t used, size_t slots) { return used * 10 > slots * 7; }

}  // namespace

PendingPostings::PendingPostings() : slots_(kInitialSlots, Slot{}) {}

void PendingPostings::Add(std::string_view term, uint32_t id) {
  term = term.substr(0, 0xFFFF);
  Insert(term, HashBytes(term), id);
}

void PendingPostings::AddTerms(uint32_t id, std::string_view bytes, std::span<const uint32_t> ends) {
  auto term = [&](size_t i) {
    const uint32_t begin = i == 0 ? 0 : ends[i - 1];
    return bytes.substr(begin, std::min<size_t>(ends[i] - begin, 0xFFFF));
  };
  const size_t n = ends.size();
  hashes_.resize(n);
  for (size_t i = 0; i < n; ++i) hashes_[i] = HashBytes(term(i));
  // Two stages ahead of the insert: the term's home slot, then the chunk that the
  // slot's term appends to.
  constexpr size_t kSlotAhead = 10, kChunkAhead = 4;
  for (size_t i = 0; i < n; ++i) {
    const size_t mask = slots_.size() - 1;
    if (i + kSlotAhead < n) __builtin_prefetch(&slots_[hashes_[i + kSlotAhead] & mask]);
    if (i + kChunkAhead < n) {
      const Slot& s = slots_[hashes_[i + kChunkAhead] & mask];
      if (s.count > 1 && s.tag == Tag(hashes_[i + kChunkAhead])) {
        __builtin_prefetch(&chunks_[s.lastChunk + 1 + (s.count - 1) % kChunkIds]);
      }
    }
    Insert(term(i), hashes_[i], id);
  }
}

void PendingPostings::Insert(std::string_view term, uint64_t hash, uint32_t id) {
  const uint16_t tag = Tag(hash);
  const uint64_t head = Head(term);
  const uint16_t length = uint16_t(term.size());
  const size_t mask = slots_.size() - 1;
  for (size_t i = size_t(hash) & mask;; i = (i + 1) & mask) {
    Slot& s = slots_[i];
    if (s.count == 0) {
      s = Slot{head, uint32_t(terms_.size()), length, tag, 1, 0, 0, id};
      terms_.append(term);
      if (TooFull(++termCount_, slots_.size())) Grow();
      break;
    }
    if (s.length == length && s.tag == tag && s.head == head && (length <= 8 || Term(s) == term)) {
      AppendId(s, id);
      break;
    }
  }
  ++total_;
}

void PendingPostings::AppendId(Slot& s, uint32_t id) {
  const uint32_t inChunk = (s.count - 1) % kChunkIds;
  if (inChunk == 0) {
    const uint32_t chunk = uint32_t(chunks_.size());
    chunks_.resize(chunks_.size() + kChunkWords, 0);
    if (s.count == 1) {
      s.firstChunk = chunk;
    } else {
      chunks_[s.lastChunk] = chunk;
    }
    s.lastChunk = chunk;
  }
  chunks_[s.lastChunk + 1 + inChunk] = id;
  ++s.count;
}

void PendingPostings::Grow() {
  std::vector<Slot> slots(slots_.size() * 2, Slot{});
  const size_t mask = slots.size() - 1;
  for (const Slot& s : slots_) {
    if (s.count == 0) continue;
    size_t i = size_t(HashBytes(Term(s))) & mask;
    while (slots[i].count != 0) i = (i + 1) & mask;
    slots[i] = s;
  }
  slots_.swap(slots);
}

// The memory stays for the next round of documents, which will need as much.
void PendingPostings::Clear() {
  std::fill(slots_.begin(), slots_.end(), Slot{});
  chunks_.clear();
  terms_.clear();
  termCount_ = 0;
  total_ = 0;
}

std::vector<uint32_t> PendingPostings::SortedSlots() const {
  std::vector<std::pair<uint64_t, uint32_t>> keyed;
  keyed.reserve(termCount_);
  for (uint32_t i = 0; i < slots_.size(); ++i) {
    if (slots_[i].count != 0) keyed.push_back({slots_[i].head, i});
  }
  std::sort(keyed.begin(), keyed.end(), [this](const auto& a, const auto& b) {
    return a.first != b.first ? a.first < b.first : Term(slots_[a.second]) < Term(slots_[b.second]);
  });
  std::vector<uint32_t> order(keyed.size());
  for (size_t i = 0; i < keyed.size(); ++i) order[i] = keyed[i].second;
  return order;
}

void PendingPostings::Lookup(std::string_view token, bool prefix, std::span<uint64_t> words,
                             size_t bitCount) const {
  if (termCount_ == 0) return;  // the table keeps its size after a flush; don't walk it empty
  const uint64_t bits = std::min<uint64_t>(bitCount, uint64_t(words.size()) * 64);
  for (const Slot& s : slots_) {
    if (s.count == 0) continue;
    const std::string_view term = Term(s);
    if (prefix ? !term.starts_with(token) : term != token) continue;
    ForEachId(s, [&](uint32_t id) {
      if (id < bits) words[id >> 6] |= uint64_t(1) << (id & 63);
    });
  }
}

}  // namespace Corvan::Search
