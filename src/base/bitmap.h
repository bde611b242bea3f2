// Bitmaps of 64-bit words, one bit per document id (bit i of word i/64).
//
// The combining operations use 256-bit vector instructions when UseAvx2() and an
// equivalent scalar loop otherwise; both give identical results. A Bitmap owns its
// words; the free functions work on any word spans of equal length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace Corvan {

// dst &= src, dst |= src, dst &= ~src over min(dst.size(), src.size()) words.
void AndWords(std::span<uint64_t> dst, std::span<const uint64_t> src);
void OrWords(std::span<uint64_t> dst, std::span<const uint64_t> src);
void AndNotWords(std::span<uint64_t> dst, std::span<const uint64_t> src);
size_t CountBits(std::span<const uint64_t> words);
bool AnyBit(std::span<const uint64_t> words);

// The scalar twins, exposed so tests can compare both paths.
namespace Scalar {
void AndWords(std::span<uint64_t> dst, std::span<const uint64_t> src);
void OrWords(std::span<uint64_t> dst, std::span<const uint64_t> src);
void AndNotWords(std::span<uint64_t> dst, std::span<const uint64_t> src);
}  // namespace Scalar

class Bitmap {
 public:
  Bitmap() = default;
  explicit Bitmap(size_t bitCount) { Resize(bitCount); }

  // Grows or shrinks to `bitCount` bits; new bits are clear.
  void Resize(size_t bitCount);
  size_t BitCount() const { return bits_; }
  size_t WordCount() const { return words_.size(); }

  bool Test(size_t i) const { return i < bits_ && (words_[i >> 6] >> (i & 63)) & 1; }
  void Set(size_t i) {
    if (i < bits_) words_[i >> 6] |= uint64_t(1) << (i & 63);
  }
  void Clear(size_t i) {
    if (i < bits_) words_[i >> 6] &= ~(uint64_t(1) << (i & 63));
  }
  void ClearAll();
  void SetAll();  // every bit below BitCount()

  void And(const Bitmap& o) { AndWords(words_, o.words_); }
  void Or(const Bitmap& o) { OrWords(words_, o.words_); }
  void AndNot(const Bitmap& o) { AndNotWords(words_, o.words_); }
  size_t Count() const { return CountBits(words_); }
  bool Any() const { return AnyBit(words_); }

  // Calls f(id) for every set bit in ascending order; stops early if f returns false.
  template <typename F>
  void ForEach(F&& f) const {
    for (size_t w = 0; w < words_.size(); ++w) {
      for (uint64_t bits = words_[w]; bits != 0; bits &= bits - 1) {
        if (!f(w * 64 + size_t(__builtin_ctzll(bits)))) return;
      }
    }
  }

  std::span<uint64_t> Words() { return words_; }
  std::span<const uint64_t> Words() const { return words_; }

 private:
  std::vector<uint64_t> words_;
  size_t bits_ = 0;
};

}  // namespace Corvan
