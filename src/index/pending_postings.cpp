#include "index/pending_postings.h"

#include <algorithm>

#include "base/bytes.h"
#include "index/segment.h"

namespace Corvan::Search {
namespace {

constexpr size_t kInitialSlots = 1024;

inline uint64_t HashBytes(std::string_view s) {
  uint64_t h = 0x243F6A8885A308D3ull ^ (s.size() * 0x9E3779B97F4A7C15ull);
  size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    h = (h ^ LoadPrefixU64(s.data() + i, 8)) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 31;
  }
  if (i < s.size()) h = (h ^ LoadPrefixU64(s.data() + i, s.size() - i)) * 0xD6E8FEB86659FD93ull;
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  return h ^ (h >> 33);
}

// Terms hold no zero bytes, so the head of a term shorter than eight bytes also gives
// its length: a term is long (read from bytes_) when the last byte of its head is set.
bool IsShort(uint64_t head) { return uint8_t(head) == 0; }

// The table grows when it is 70% full.
bool TooFull(size_t used, size_t slots) { return used * 10 > slots * 7; }

}  // namespace

PendingPostings::PendingPostings() : slots_(kInitialSlots, Slot{}), tableSlots_(kInitialSlots) {}

std::string_view PendingPostings::Term(uint32_t number, char* shortTerm) const {
  return Term(Keyed{terms_[number].head, number}, shortTerm);
}

std::string_view PendingPostings::Term(const Keyed& k, char* shortTerm) const {
  if (!IsShort(k.head)) {
    const TermInfo& t = terms_[k.number];
    return {bytes_.data() + t.offset, t.length};
  }
  unsigned length = 0;
  for (; length < 8 && uint8_t(k.head >> (56 - 8 * length)) != 0; ++length) {
    shortTerm[length] = char(k.head >> (56 - 8 * length));
  }
  return {shortTerm, length};
}

void PendingPostings::StartDocument(uint32_t id) {
  if (runs_.empty() || runs_.back().id != id) runs_.push_back({id, uint32_t(postings_.size())});
}

void PendingPostings::Add(std::string_view term, uint32_t id) {
  term = term.substr(0, 0xFFFF);
  if (term.empty()) return;
  EnsureTable();
  StartDocument(id);
  if (const uint32_t number = Insert(term, HashBytes(term), id); number != kRepeat) postings_.push_back(number);
  runs_.back().end = uint32_t(postings_.size());
}

void PendingPostings::AddTerms(uint32_t id, std::string_view bytes, std::span<const uint32_t> ends) {
  auto term = [&](size_t i) {
    const uint32_t begin = i == 0 ? 0 : ends[i - 1];
    return bytes.substr(begin, std::min<size_t>(ends[i] - begin, 0xFFFF));
  };
  EnsureTable();
  const size_t n = ends.size();
  hashes_.resize(n);
  for (size_t i = 0; i < n; ++i) hashes_[i] = HashBytes(term(i));
  StartDocument(id);
  size_t at = postings_.size();
  postings_.resize(at + n);
  // The home slots lie anywhere in a table of megabytes: fetch them well ahead.
  constexpr size_t kAhead = 12;
  const size_t ahead = std::min(n, kAhead);
  for (size_t i = 0; i < ahead; ++i) __builtin_prefetch(&slots_[hashes_[i] & (slots_.size() - 1)]);
  for (size_t i = 0; i < n; ++i) {
    if (i + kAhead < n) __builtin_prefetch(&slots_[hashes_[i + kAhead] & (slots_.size() - 1)]);
    const std::string_view t = term(i);
    if (t.empty()) continue;
    const uint32_t number = Insert(t, hashes_[i], id);
    postings_[at] = number;
    at += number != kRepeat;
  }
  postings_.resize(at);
  runs_.back().end = uint32_t(postings_.size());
}

uint32_t PendingPostings::Insert(std::string_view term, uint64_t hash, uint32_t id) {
  const uint64_t head = TermHead(term);
  const bool isShort = term.size() < 8;
  const size_t mask = slots_.size() - 1;
  for (size_t i = size_t(hash) & mask;; i = (i + 1) & mask) {
    Slot& s = slots_[i];
    if (s.number == 0) {
      const uint32_t number = uint32_t(terms_.size());
      terms_.push_back({head, uint32_t(bytes_.size()), uint32_t(term.size())});
      if (!isShort) bytes_.append(term);
      s = Slot{head, number + 1, id + 1};
      if (TooFull(terms_.size(), slots_.size())) Grow();
      return number;
    }
    if (s.head != head) continue;
    // Equal heads: a short term is the same term; a long one must match in full.
    if (!isShort) {
      const TermInfo& t = terms_[s.number - 1];
      if (std::string_view(bytes_.data() + t.offset, t.length) != term) continue;
    }
    if (s.lastDoc == id + 1) return kRepeat;
    s.lastDoc = id + 1;
    return s.number - 1;
  }
}

// Puts `slot` in the first free place of `slots` from its term's home.
void PendingPostings::Place(std::vector<Slot>& slots, const Slot& slot) const {
  char shortTerm[8];
  const size_t mask = slots.size() - 1;
  size_t i = size_t(HashBytes(Term(slot.number - 1, shortTerm))) & mask;
  while (slots[i].number != 0) i = (i + 1) & mask;
  slots[i] = slot;
}

void PendingPostings::Grow() {
  std::vector<Slot> slots(slots_.size() * 2, Slot{});
  for (const Slot& s : slots_) {
    if (s.number != 0) Place(slots, s);
  }
  slots_.swap(slots);
}

void PendingPostings::ReleaseTable() {
  if (slots_.empty()) return;
  tableSlots_ = slots_.size();
  decltype(slots_)().swap(slots_);
}

// Remakes a released table from the terms; the terms of the last document remember
// it, so that it may still add to them.
void PendingPostings::EnsureTable() {
  if (!slots_.empty()) return;
  slots_.assign(tableSlots_, Slot{});
  std::vector<uint32_t> lastDoc(terms_.size(), 0);
  if (!runs_.empty()) {
    const uint32_t from = runs_.size() > 1 ? runs_[runs_.size() - 2].end : 0;
    for (uint32_t p = from; p < runs_.back().end; ++p) lastDoc[postings_[p]] = runs_.back().id + 1;
  }
  for (uint32_t number = 0; number < terms_.size(); ++number) {
    Place(slots_, Slot{terms_[number].head, number + 1, lastDoc[number]});
  }
}

// The memory stays for the next round of documents, which will need as much.
void PendingPostings::Clear() {
  std::fill(slots_.begin(), slots_.end(), Slot{});  // a released table is remade by the next add
  terms_.clear();
  bytes_.clear();
  postings_.clear();
  runs_.clear();
}

// LSD radix sort by head, 11 bits at a time (the counts stay small), skipping the
// digits all terms share (the zero tail of short terms, the lead bytes of a script);
// then terms whose first eight bytes tie are ordered in full.
void PendingPostings::SortTerms(std::vector<Keyed>& order) const {
  constexpr unsigned kDigitBits = 11;
  constexpr uint64_t kDigitMask = (uint64_t(1) << kDigitBits) - 1;
  const size_t n = terms_.size();
  order.resize(n);
  for (uint32_t t = 0; t < n; ++t) order[t] = {terms_[t].head, t};
  std::vector<Keyed> scratch(n);
  std::vector<uint32_t> counts(size_t(1) << kDigitBits);
  for (unsigned shift = 0; shift < 64; shift += kDigitBits) {
    std::fill(counts.begin(), counts.end(), 0);
    for (const Keyed& k : order) ++counts[(k.head >> shift) & kDigitMask];
    if (counts[(order.empty() ? 0 : order[0].head >> shift) & kDigitMask] == n) continue;
    uint32_t sum = 0;
    for (uint32_t& c : counts) {
      const uint32_t here = c;
      c = sum;
      sum += here;
    }
    for (const Keyed& k : order) scratch[counts[(k.head >> shift) & kDigitMask]++] = k;
    order.swap(scratch);
  }
  for (size_t i = 0; i < n;) {
    size_t e = i + 1;
    while (e < n && order[e].head == order[i].head) ++e;
    if (e - i > 1) {
      std::sort(order.begin() + ptrdiff_t(i), order.begin() + ptrdiff_t(e), [this](const Keyed& a, const Keyed& b) {
        char x[8], y[8];
        return Term(a, x) < Term(b, y);
      });
    }
    i = e;
  }
}

void PendingPostings::SortedLists(std::vector<uint32_t>& order, std::vector<uint32_t>& starts,
                                  std::vector<uint32_t>& ids) const {
  {
    std::vector<Keyed> keyed;
    SortTerms(keyed);
    order.resize(keyed.size());
    for (size_t i = 0; i < keyed.size(); ++i) order[i] = keyed[i].number;
  }
  const uint32_t n = uint32_t(order.size());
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
