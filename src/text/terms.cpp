#include "text/terms.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "base/cpu.h"
#include "base/utf.h"
#include "platform/text.h"

#if defined(__x86_64__)
#include <immintrin.h>
#define CORVAN_AVX2 __attribute__((target("avx2")))
#endif

namespace Corvan::Search {
namespace {

constexpr uint8_t kWord = 1, kCjk = 2;

bool InCjkRanges(uint32_t u) {
  return (u >= 0x1100 && u <= 0x11FF) || (u >= 0x3040 && u <= 0x30FF) || (u >= 0x3130 && u <= 0x318F) ||
         (u >= 0x3400 && u <= 0x4DBF) || (u >= 0x4E00 && u <= 0x9FFF) || (u >= 0xAC00 && u <= 0xD7A3) ||
         (u >= 0xF900 && u <= 0xFAFF);
}

struct Tables {
  uint8_t classes[65536];
  char16_t fold[65536];

  Tables() {
    for (uint32_t u = 0; u < 65536; ++u) {
      uint8_t c = 0;
      if (u < 0x80) {
        if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || u == '_') c = kWord;
      } else if (InCjkRanges(u)) {
        c = kWord | kCjk;
      } else if (!(u >= 0xD800 && u <= 0xDFFF) && Platform::IsAlphaNumeric(char16_t(u))) {
        c = kWord;
      }
      classes[u] = c;
      fold[u] = FoldOne(char16_t(u));
    }
  }

  static char16_t FoldOne(char16_t u) {
    if (u >= 'A' && u <= 'Z') return u + 0x20;
    if (u == 0x00A0 || u == 0x2007 || u == 0x202F || u == 0x3000) return 0x20;
    if (u >= 0x00C0 && u <= 0x00DE && u != 0x00D7) return u + 0x20;
    if (u >= 0x0370 && u <= 0x052F) return Platform::SimpleLowerCase(u);
    if (u >= 0xFF21 && u <= 0xFF3A) return u - 0xFF21 + 0x61;
    if (u >= 0xFF01 && u <= 0xFF5E) return u - 0xFEE0;
    return u;
  }
};

const Tables& T() {
  static const auto* tables = new Tables;
  return *tables;
}

inline bool Cjk(const Tables& t, char16_t u) { return t.classes[u] & kCjk; }
inline bool Word(const Tables& t, char16_t u) { return t.classes[u] & kWord; }

// Calls part(begin, end) for each identifier part of the run [b, e) of `text`, but
// only when the run splits into at least two parts. `cjkParts` counts the CJK text
// joined to the run by an underscore (0 to 2) as parts of their own: they split the
// run but give no part here, since the CJK scan indexes them.
template <typename F>
void SplitRun(std::u16string_view text, size_t b, size_t e, size_t cjkParts, F&& part) {
  auto upper = [](char16_t u) { return u >= 'A' && u <= 'Z'; };
  auto lower = [](char16_t u) { return u >= 'a' && u <= 'z'; };
  bool trigger = cjkParts > 0;
  for (size_t j = b + 1; j < e && !trigger; ++j) {
    trigger = text[j] == u'_' || (upper(text[j]) && (lower(text[j - 1]) || upper(text[j - 1])));
  }
  if (!trigger) return;
  auto walk = [&](auto&& emit) {
    size_t c = b;
    for (size_t i = b; i < e; ++i) {
      char16_t u = text[i];
      if (u == u'_') {
        if (i > c) emit(c, i);
        c = i + 1;
      } else if (upper(u) && c < i) {
        char16_t prev = text[i - 1];
        if (lower(prev) || (upper(prev) && i + 1 < e && lower(text[i + 1]))) {
          emit(c, i);
          c = i;
        }
      }
    }
    if (e > c) emit(c, e);
  };
  size_t count = cjkParts;
  walk([&](size_t, size_t) { ++count; });
  if (count >= 2) walk(part);
}

// How many CJK neighbours the word run [b, e) is joined to by an underscore: a name
// such as 부동산_report then yields "report" as a part.
size_t JoinedCjkParts(std::u16string_view text, size_t b, size_t e) {
  const Tables& t = T();
  bool before = b > 0 && text[b] == u'_' && Cjk(t, text[b - 1]);
  bool after = e < text.size() && e > b && text[e - 1] == u'_' && Cjk(t, text[e]);
  return size_t(before) + size_t(after);
}

// Calls run(b, e) for every maximal run of non-CJK word characters.
template <typename F>
void ForEachWordRun(std::u16string_view text, F&& run) {
  const Tables& t = T();
  size_t n = text.size(), p = 0;
  while (p < n) {
    if (!Word(t, text[p]) || Cjk(t, text[p])) {
      ++p;
      continue;
    }
    size_t e = p + 1;
    while (e < n && Word(t, text[e]) && !Cjk(t, text[e])) ++e;
    run(p, e);
    p = e;
  }
}

}  // namespace

bool IsCjk(char16_t unit) { return Cjk(T(), unit); }
bool IsWordChar(char16_t unit) { return Word(T(), unit); }
char16_t FoldUnit(char16_t unit) { return T().fold[unit]; }

namespace Scalar {
void FoldText(char16_t* units, size_t count) {
  const char16_t* fold = T().fold;
  for (size_t i = 0; i < count; ++i) units[i] = fold[units[i]];
}

size_t FindUnits(std::u16string_view text, std::u16string_view pattern, size_t from) {
  if (from > text.size()) return std::u16string_view::npos;
  return text.find(pattern, from);
}
}  // namespace Scalar

#ifdef CORVAN_AVX2
namespace {

// Unsigned lo <= v <= hi for every lane.
CORVAN_AVX2 inline __m256i InRange(__m256i v, uint16_t lo, uint16_t hi) {
  __m256i t = _mm256_sub_epi16(v, _mm256_set1_epi16(int16_t(lo)));
  return _mm256_cmpeq_epi16(_mm256_min_epu16(t, _mm256_set1_epi16(int16_t(hi - lo))), t);
}

// Blocks of 16 units whose only foldable units are ASCII capitals are folded in
// registers; a block holding any other unit the table changes goes through the table.
CORVAN_AVX2 void FoldAvx2(char16_t* units, size_t count) {
  const char16_t* fold = T().fold;
  size_t i = 0;
  for (; i + 16 <= count; i += 16) {
    auto* p = reinterpret_cast<__m256i*>(units + i);
    __m256i v = _mm256_loadu_si256(p);
    __m256i special = _mm256_or_si256(_mm256_or_si256(InRange(v, 0x00A0, 0x052F), InRange(v, 0xFF01, 0xFF5E)),
                                      _mm256_or_si256(_mm256_or_si256(_mm256_cmpeq_epi16(v, _mm256_set1_epi16(0x2007)),
                                                                      _mm256_cmpeq_epi16(v, _mm256_set1_epi16(0x202F))),
                                                      _mm256_cmpeq_epi16(v, _mm256_set1_epi16(0x3000))));
    if (!_mm256_testz_si256(special, special)) {
      for (size_t k = i; k < i + 16; ++k) units[k] = fold[units[k]];
      continue;
    }
    __m256i isUpper = InRange(v, 'A', 'Z');
    _mm256_storeu_si256(p, _mm256_add_epi16(v, _mm256_and_si256(isUpper, _mm256_set1_epi16(0x20))));
  }
  for (; i < count; ++i) units[i] = fold[units[i]];
}

CORVAN_AVX2 size_t FindAvx2(std::u16string_view text, std::u16string_view pattern, size_t from) {
  const size_t n = text.size(), m = pattern.size();
  if (m == 0) return from <= n ? from : std::u16string_view::npos;
  if (from > n || n - from < m) return std::u16string_view::npos;
  const __m256i first = _mm256_set1_epi16(int16_t(pattern[0]));
  const __m256i last = _mm256_set1_epi16(int16_t(pattern[m - 1]));
  const char16_t* s = text.data();
  size_t i = from;
  for (; i + m + 15 <= n; i += 16) {
    __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
    __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i + m - 1));
    uint32_t mask =
        uint32_t(_mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi16(a, first), _mm256_cmpeq_epi16(b, last))));
    while (mask) {
      size_t k = size_t(__builtin_ctz(mask)) / 2;
      if (std::memcmp(s + i + k + 1, pattern.data() + 1, (m > 2 ? m - 2 : 0) * sizeof(char16_t)) == 0) return i + k;
      mask &= ~(3u << (2 * k));
    }
  }
  return Scalar::FindUnits(text, pattern, i);
}

}  // namespace
#endif

void FoldText(char16_t* units, size_t count) {
#ifdef CORVAN_AVX2
  if (UseAvx2()) return FoldAvx2(units, count);
#endif
  Scalar::FoldText(units, count);
}

void FoldText(std::u16string& text) { FoldText(text.data(), text.size()); }

size_t FindUnits(std::u16string_view text, std::u16string_view pattern, size_t from) {
#ifdef CORVAN_AVX2
  if (UseAvx2()) return FindAvx2(text, pattern, from);
#endif
  return Scalar::FindUnits(text, pattern, from);
}

void ComposeHangul(std::u16string& text) {
  bool hasJamo = std::any_of(text.begin(), text.end(), [](char16_t u) { return u >= 0x1100 && u <= 0x11FF; });
  if (!hasJamo) return;
  std::u16string composed;
  if (Platform::NormalizeNfc(text, composed) && !composed.empty()) text = std::move(composed);
}

// ---------------------------------------------------------------------------------
// TermSet: open addressing over hashes, the terms' units kept in one arena.

namespace {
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

TermSet::TermSet() : slots_(64) {}

size_t TermSet::Find(std::u16string_view term, uint64_t hash) const {
  size_t mask = slots_.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& s = slots_[i];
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
  slots_[i] = {hash, uint32_t(arena_.size()), uint32_t(term.size())};
  arena_.insert(arena_.end(), term.begin(), term.end());
  used_.push_back(uint32_t(i));
  if (++count_ * 2 > slots_.size()) Grow();
  return true;
}

bool TermSet::Contains(std::u16string_view term) const {
  return !term.empty() && slots_[Find(term, HashTerm(term))].length != 0;
}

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
  std::sort(out.begin(), out.end());
  return out;
}

// ---------------------------------------------------------------------------------
// Document terms

namespace {

// The scan over folded text: CJK bigrams, words and joined numbers. `emit` may see a
// term more than once.
template <typename Emit>
void ScanFolded(std::u16string_view t, Emit&& emit) {
  const Tables& tables = T();
  const size_t n = t.size();
  size_t p = 0, joinedUpTo = 0;
  char16_t joined[kMaxTermUnits];
  while (p < n) {
    char16_t u = t[p];
    if (Cjk(tables, u)) {
      size_t e = p + 1;
      while (e < n && Cjk(tables, t[e])) ++e;
      for (size_t s = p; s + 2 <= e; ++s) emit(t.substr(s, 2));
      emit(t.substr(e - 1, 1));
      if (e < n) {
        size_t k = e;
        while (k < n && k - e < 4 && IsBridgeSpace(t[k])) ++k;
        if (k > e && k < n && Cjk(tables, t[k])) {
          char16_t bridge[2] = {t[e - 1], t[k]};
          emit(std::u16string_view(bridge, 2));
        }
      }
      p = e;
    } else if (Word(tables, u)) {
      size_t e = p + 1;
      bool allDigits = IsAsciiDigit(u);
      while (e < n && Word(tables, t[e]) && !Cjk(tables, t[e])) {
        allDigits = allDigits && IsAsciiDigit(t[e]);
        ++e;
      }
      emit(t.substr(p, std::min(e - p, kMaxTermUnits)));
      if (p >= joinedUpTo && allDigits && e + 1 < n && IsNumberSeparator(t[e]) && IsAsciiDigit(t[e + 1])) {
        size_t length = 0, j = e;
        auto append = [&](char16_t d) {
          if (length < kMaxTermUnits) joined[length] = d;
          ++length;
        };
        for (size_t i = p; i < e; ++i) append(t[i]);
        while (j + 1 < n && IsNumberSeparator(t[j]) && IsAsciiDigit(t[j + 1])) {
          ++j;
          while (j < n && IsAsciiDigit(t[j])) append(t[j++]);
        }
        joinedUpTo = j;
        emit(std::u16string_view(joined, std::min(length, kMaxTermUnits)));
      }
      p = e;
    } else {
      ++p;
    }
  }
}

template <typename Emit>
void ScanIdentifierParts(std::u16string_view text, Emit&& emit) {
  char16_t folded[kMaxTermUnits];
  ForEachWordRun(text, [&](size_t b, size_t e) {
    SplitRun(text, b, e, JoinedCjkParts(text, b, e), [&](size_t pb, size_t pe) {
      if (pe - pb < 2) return;
      size_t len = std::min(pe - pb, kMaxTermUnits);
      for (size_t i = 0; i < len; ++i) folded[i] = FoldUnit(text[pb + i]);
      emit(std::u16string_view(folded, len));
    });
  });
}

template <typename Emit>
void ScanTerms(std::u16string_view text, Emit&& emit) {
  thread_local std::u16string folded;
  folded.assign(text);
  FoldText(folded);
  ScanFolded(folded, emit);
  ScanIdentifierParts(text, emit);
  if (folded.capacity() > (1u << 20)) std::u16string().swap(folded);  // don't keep a huge buffer per thread
}

}  // namespace

void CollectIdentifierParts(std::u16string_view text, TermSet& set) {
  ScanIdentifierParts(text, [&](std::u16string_view term) { set.Insert(term); });
}

void CollectTerms(std::u16string_view text, TermSet& set) {
  ScanTerms(text, [&](std::u16string_view term) { set.Insert(term); });
}

void CollectTerms(std::u16string_view text, TermSink& sink) {
  ScanTerms(text, [&](std::u16string_view term) { sink.Term(term); });
}

// ---------------------------------------------------------------------------------
// Query side

namespace {
void SortTokens(std::vector<QueryToken>& tokens) {
  std::sort(tokens.begin(), tokens.end(), [](const QueryToken& a, const QueryToken& b) {
    return a.text != b.text ? a.text < b.text : (!a.prefix && b.prefix);
  });
  tokens.erase(std::unique(tokens.begin(), tokens.end()), tokens.end());
}
}  // namespace

std::vector<QueryToken> QueryTokens(std::u16string_view word) {
  const Tables& t = T();
  std::vector<QueryToken> tokens;
  size_t n = word.size(), p = 0;
  while (p < n) {
    char16_t u = word[p];
    if (Cjk(t, u)) {
      size_t e = p + 1;
      while (e < n && Cjk(t, word[e])) ++e;
      if (e - p == 1) {
        tokens.push_back({Utf16ToUtf8(word.substr(p, 1)), true});
      } else {
        for (size_t s = p; s + 2 <= e; ++s) tokens.push_back({Utf16ToUtf8(word.substr(s, 2)), false});
      }
      p = e;
    } else if (Word(t, u)) {
      size_t e = p + 1;
      while (e < n && Word(t, word[e]) && !Cjk(t, word[e])) ++e;
      tokens.push_back({Utf16ToUtf8(word.substr(p, std::min(e - p, kMaxTermUnits))), true});
      p = e;
    } else {
      ++p;
    }
  }
  SortTokens(tokens);
  return tokens;
}

std::vector<QueryToken> IdentifierTokens(std::u16string_view word) {
  std::vector<QueryToken> tokens;
  size_t parts = 0;
  ForEachWordRun(word, [&](size_t b, size_t e) {
    SplitRun(word, b, e, 0, [&](size_t pb, size_t pe) {
      ++parts;
      if (pe - pb < 2) return;
      std::u16string part(word.substr(pb, std::min(pe - pb, kMaxTermUnits)));
      FoldText(part);
      tokens.push_back({Utf16ToUtf8(part), true});
    });
  });
  if (parts < 2) tokens.clear();
  SortTokens(tokens);
  return tokens;
}

std::u16string SqueezeForMatch(std::u16string_view text) {
  const Tables& t = T();
  std::u16string out;
  out.reserve(text.size());
  size_t n = text.size(), i = 0;
  while (i < n) {
    char16_t c = text[i];
    if (!out.empty() && (IsBridgeSpace(c) || IsNumberSeparator(c))) {
      size_t j = i;
      bool allSpace = true;
      for (; j < n && (IsBridgeSpace(text[j]) || IsNumberSeparator(text[j])); ++j) {
        if (!IsBridgeSpace(text[j])) allSpace = false;
      }
      if (j < n) {
        char16_t last = out.back(), d = text[j];
        bool cjkGap = allSpace && Cjk(t, last) && Cjk(t, d);
        bool numberGap = IsAsciiDigit(last) && IsAsciiDigit(d) && j - i == 1 && IsNumberSeparator(c);
        if (cjkGap || numberGap) {
          i = j;
          continue;
        }
      }
    }
    out.push_back(c);
    ++i;
  }
  return out;
}

std::optional<LooseMatch> FindLoose(std::u16string_view text, std::u16string_view pattern, size_t from) {
  return FindLooseSqueezed(text, SqueezeForMatch(pattern), from);
}

std::optional<LooseMatch> FindLooseSqueezed(std::u16string_view text, std::u16string_view q, size_t from) {
  const Tables& t = T();
  const size_t m = q.size(), n = text.size();
  if (m == 0) return std::nullopt;
  bool tolerant = false;
  for (size_t k = 1; k < m && !tolerant; ++k) {
    tolerant = (Cjk(t, q[k - 1]) && Cjk(t, q[k])) || (IsAsciiDigit(q[k - 1]) && IsAsciiDigit(q[k]));
  }
  if (!tolerant) {
    size_t pos = FindUnits(text, q, from);
    if (pos == std::u16string_view::npos) return std::nullopt;
    return LooseMatch{pos, m};
  }
  const char16_t head[1] = {q[0]};
  for (size_t start = from;;) {
    size_t pos = FindUnits(text, std::u16string_view(head, 1), start);
    if (pos == std::u16string_view::npos) return std::nullopt;
    size_t j = pos + 1;
    bool matched = true;
    for (size_t k = 1; k < m && matched; ++k) {
      char16_t expected = q[k], prev = q[k - 1];
      if (j < n && text[j] == expected) {
        ++j;
      } else if (Cjk(t, prev) && Cjk(t, expected)) {
        size_t skip = 0;
        while (skip < 4 && j + skip < n && IsBridgeSpace(text[j + skip])) ++skip;
        matched = skip > 0 && j + skip < n && text[j + skip] == expected;
        j += skip + 1;
      } else if (IsAsciiDigit(prev) && IsAsciiDigit(expected) && j + 1 < n && IsNumberSeparator(text[j]) &&
                 text[j + 1] == expected) {
        j += 2;
      } else {
        matched = false;
      }
    }
    if (matched) return LooseMatch{pos, j - pos};
    start = pos + 1;
  }
}

}  // namespace Corvan::Search
