// Documents of made-up words for the search benchmarks: a vocabulary of Latin
// and Korean words of 2-4 syllables, picked with a Zipf-like skew, so term
// frequencies look like real text without shipping any.
#pragma once

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace Corvan::Search::Bench {

struct Vocabulary {
  std::vector<std::u16string> latin, korean;
  explicit Vocabulary(std::mt19937& rng) {
    const char* syllables[] = {"ka", "ri", "to", "men", "sa", "lo", "ve", "qui", "dor", "pen", "tra", "zu"};
    for (int i = 0; i < 5000; ++i) {
      std::u16string w;
      for (int k = 0, n = 2 + int(rng() % 3); k < n; ++k)
        for (const char* c = syllables[rng() % 12]; *c; ++c) w.push_back(char16_t(*c));
      latin.push_back(w);
    }
    for (int i = 0; i < 5000; ++i) {
      std::u16string w;
      for (int k = 0, n = 2 + int(rng() % 3); k < n; ++k) w.push_back(char16_t(0xAC00 + rng() % 2000));
      korean.push_back(w);
    }
  }
};

// Index ~ floor(n^u) for a uniform u: skews toward the first words.
inline size_t Skewed(std::mt19937& rng, size_t n) {
  double u = std::uniform_real_distribution<double>(0, 1)(rng);
  return std::min(n - 1, size_t(std::pow(double(n), u)) - 1);
}

// 1000 UTF-16 units (2 KB) of Korean and Latin words, a line break every dozen words.
inline std::u16string MadeUpText(std::mt19937& rng, const Vocabulary& v) {
  std::u16string text;
  while (text.size() < 1000) {
    const auto& words = rng() % 2 ? v.korean : v.latin;
    text += words[Skewed(rng, words.size())];
    text.push_back(rng() % 12 == 0 ? u'\n' : u' ');
  }
  return text;
}

}  // namespace Corvan::Search::Bench
