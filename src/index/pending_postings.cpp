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

std::string_view PendingPostings::Term(uint32_t number, char* shortTerm) const {
  const TermInfo& t = terms_[number];
  if (t.length > 8) return {bytes_.data() + t.offset, t.length};
  for (unsigned i = 0; i < t.length; ++i) shortTerm[i] = char(t.head >> (56 - 8 * i));
  return {shortTerm, t.length};
}

void PendingPostings::StartDocument(uint32_t id) {
  if (runs_.empty() || runs_.back().id != id) runs_.push_back({id, uint32_t(postings_.size())});
}

void PendingPostings::Add(std::string_view term, uint32_t id) {
  term = term.substr(0, 0xFFFF);
  StartDocument(id);
  postings_.push_back(Insert(term, HashBytes(term)));
  runs_.back().end = uint32_t(postings_.size());
}

void PendingPostings::AddTerms(uint32_t id, std::string_view bytes, std::span<const uint32_t> ends) {
  auto term = [&](size_t i) {
    const uint32_t begin = i == 0 ? 0 : ends[i - 1];
    return bytes.substr(begin, std::min<size_t>(ends[i] - begin, 0xFFFF));
  };
  const size_t n = ends.size();
  hashes_.resize(n);
  for (size_t i = 0; i < n; ++i) hashes_[i] = HashBytes(term(i));
  StartDocument(id);
  const size_t first = postings_.size();
  postings_.resize(first + n);
  // The home slots lie anywhere in a table of megabytes: fetch them well ahead.
  constexpr size_t kAhead = 12;
  const size_t ahead = std::min(n, kAhead);
  for (size_t i = 0; i < ahead; ++i) __builtin_prefetch(&slots_[hashes_[i] & (slots_.size() - 1)]);
  for (size_t i = 0; i < n; ++i) {
    if (i + kAhead < n) __builtin_prefetch(&slots_[hashes_[i + kAhead] & (slots_.size() - 1)]);
    postings_[first + i] = Insert(term(i), hashes_[i]);
  }
  runs_.back().end = uint32_t(postings_.size());
}

uint32_t PendingPostings::Insert(std::string_view term, uint64_t hash) {
  const uint16_t tag = Tag(hash);
  const uint64_t head = Head(term);
  const uint16_t length = uint16_t(term.size());
  const size_t mask = slots_.size() - 1;
  for (size_t i = size_t(hash) & mask;; i = (i + 1) & mask) {
    Slot& s = slots_[i];
    if (s.number == 0) {
      const uint32_t number = uint32_t(terms_.size());
      terms_.push_back({head, uint32_t(bytes_.size()), length});
      if (length > 8) bytes_.append(term);
      s = Slot{head, number + 1, length, tag};
      if (TooFull(terms_.size(), slots_.size())) Grow();
      return number;
    }
    if (s.length == length && s.tag == tag && s.head == head &&
        (length <= 8 || std::string_view(bytes_.data() + terms_[s.number - 1].offset, length) == term)) {
      return s.number - 1;
    }
  }
}

void PendingPostings::Grow() {
  std::vector<Slot> slots(slots_.size() * 2, Slot{});
  const size_t mask = slots.size() - 1;
  char shortTerm[8];
  for (const Slot& s : slots_) {
    if (s.number == 0) continue;
    size_t i = size_t(HashBytes(Term(s.number - 1, shortTerm))) & mask;
    while (slots[i].number != 0) i = (i + 1) & mask;
    slots[i] = s;
  }
  slots_.swap(slots);
}

// The memory stays for the next round of documents, which will need as much.
void PendingPostings::Clear() {
  std::fill(slots_.begin(), slots_.end(), Slot{});
  terms_.clear();
  bytes_.clear();
  postings_.clear();
  runs_.clear();
}

void PendingPostings::SortedLists(std::vector<uint32_t>& order, std::vector<uint32_t>& starts,
                                  std::vector<uint32_t>& ids) const {
  const uint32_t n = uint32_t(terms_.size());
  {
    std::vector<std::pair<uint64_t, uint32_t>> keyed(n);
    for (uint32_t t = 0; t < n; ++t) keyed[t] = {terms_[t].head, t};
    std::sort(keyed.begin(), keyed.end(), [this](const auto& a, const auto& b) {
      if (a.first != b.first) return a.first < b.first;
      char x[8], y[8];
      return Term(a.second, x) < Term(b.second, y);
    });
    order.resize(n);
    for (uint32_t i = 0; i < n; ++i) order[i] = keyed[i].second;
  }
  // Counting sort of the postings by their term's place in that order; walking the
  // documents in order keeps each list ascending.
  std::vector<uint32_t> next(n, 0);  // per term number: count, then where its next id goes
  for (uint32_t t : postings_) ++next[t];
  starts.resize(size_t(n) + 1);
  uint32_t at = 0;
  for (uint32_t i = 0; i < n; ++i) {
    starts[i] = at;
    const uint32_t count = next[order[i]];
    next[order[i]] = at;
    at += count;
  }
  starts[n] = at;
  ids.resize(postings_.size());
  uint32_t p = 0;
  for (const Run& run : runs_) {
    for (; p < run.end; ++p) ids[next[postings_[p]]++] = run.id;
  }
}

void PendingPostings::Lookup(std::string_view token, bool prefix, std::span<uint64_t> words, size_t bitCount) const {
  if (terms_.empty()) return;
  std::vector<bool> matches(terms_.size(), false);
  bool any = false;
  char shortTerm[8];
  for (uint32_t t = 0; t < terms_.size(); ++t) {
    const std::string_view term = Term(t, shortTerm);
    if (prefix ? term.starts_with(token) : term == token) matches[t] = any = true;
  }
  if (!any) return;
  const uint64_t bits = std::min<uint64_t>(bitCount, uint64_t(words.size()) * 64);
  uint32_t p = 0;
  for (const Run& run : runs_) {
    for (; p < run.end; ++p) {
      if (matches[postings_[p]] && run.id < bits) words[run.id >> 6] |= uint64_t(1) << (run.id & 63);
    }
  }
}

}  // namespace Corvan::Search
