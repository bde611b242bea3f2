// Little-endian integers and LEB128 varints over byte spans.
//
// Readers never read outside their span: every accessor reports failure instead.
// Writers append to a caller-owned byte vector.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

namespace Corvan {

using Bytes = std::span<const uint8_t>;

inline Bytes AsBytes(std::string_view s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

// Unchecked loads; the caller has verified the bounds.
inline uint16_t LoadU16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t LoadU32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline uint64_t LoadU64(const uint8_t* p) { return LoadU32(p) | (uint64_t(LoadU32(p + 4)) << 32); }

// The first min(n, 8) bytes at p as a little-endian number, zero above them, reading
// no byte past them. Short lengths use overlapping loads, not a call to memcpy.
inline uint64_t LoadPrefixU64(const char* p, size_t n) {
  if (n >= 8) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
    return v;
  }
  const auto* b = reinterpret_cast<const uint8_t*>(p);
  if (n >= 4) {
    uint32_t lo, hi;
    std::memcpy(&lo, b, 4);
    std::memcpy(&hi, b + n - 4, 4);
    if constexpr (std::endian::native == std::endian::big) lo = __builtin_bswap32(lo), hi = __builtin_bswap32(hi);
    return lo | (uint64_t(hi) << (8 * (n - 4)));
  }
  if (n == 0) return 0;
  return b[0] | (uint64_t(b[n / 2]) << (8 * (n / 2))) | (uint64_t(b[n - 1]) << (8 * (n - 1)));
}

// Checked loads at an offset; false when the value does not fit inside the span.
inline bool ReadU8At(Bytes s, size_t off, uint8_t& v) {
  if (off >= s.size()) return false;
  v = s[off];
  return true;
}
inline bool ReadU16At(Bytes s, size_t off, uint16_t& v) {
  if (off > s.size() || s.size() - off < 2) return false;
  v = LoadU16(s.data() + off);
  return true;
}
inline bool ReadU32At(Bytes s, size_t off, uint32_t& v) {
  if (off > s.size() || s.size() - off < 4) return false;
  v = LoadU32(s.data() + off);
  return true;
}
inline bool ReadU64At(Bytes s, size_t off, uint64_t& v) {
  if (off > s.size() || s.size() - off < 8) return false;
  v = LoadU64(s.data() + off);
  return true;
}

// A cursor over a span. After the first failed read the reader stays failed, so a
// sequence of reads can be checked once at the end with ok().
class ByteReader {
 public:
  explicit ByteReader(Bytes bytes) : bytes_(bytes) {}

  bool ok() const { return ok_; }
  size_t Position() const { return pos_; }
  size_t Remaining() const { return bytes_.size() - pos_; }
  bool AtEnd() const { return pos_ == bytes_.size(); }

  uint8_t U8() { return Take(1) ? bytes_[pos_ - 1] : 0; }
  uint16_t U16() { return Take(2) ? LoadU16(bytes_.data() + pos_ - 2) : 0; }
  uint32_t U32() { return Take(4) ? LoadU32(bytes_.data() + pos_ - 4) : 0; }
  uint64_t U64() { return Take(8) ? LoadU64(bytes_.data() + pos_ - 8) : 0; }
  Bytes Span(size_t n) { return Take(n) ? bytes_.subspan(pos_ - n, n) : Bytes{}; }
  bool Skip(size_t n) { return Take(n); }
  bool Seek(size_t pos) {
    if (!ok_ || pos > bytes_.size()) return ok_ = false;
    pos_ = pos;
    return true;
  }

 private:
  bool Take(size_t n) {
    if (!ok_ || n > bytes_.size() - pos_) return ok_ = false;
    pos_ += n;
    return true;
  }

  Bytes bytes_;
  size_t pos_ = 0;
  bool ok_ = true;
};

inline void PutU8(std::vector<uint8_t>& out, uint8_t v) { out.push_back(v); }
inline void PutU16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
inline void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
inline void PutU64(std::vector<uint8_t>& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
inline void StoreU16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
inline void StoreU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
inline void StoreU64(uint8_t* p, uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = uint8_t(v >> (8 * i));
}

// Unsigned LEB128: 7 bits per byte, least significant group first, the high bit set
// on every byte but the last.
constexpr size_t kMaxVarint32Bytes = 5;
constexpr size_t kMaxVarint64Bytes = 10;

inline void PutVarint(std::vector<uint8_t>& out, uint64_t v) {
  while (v >= 0x80) {
    out.push_back(uint8_t(v | 0x80));
    v >>= 7;
  }
  out.push_back(uint8_t(v));
}

// Writes at `p` (room for kMaxVarint64Bytes) and returns the byte count.
inline size_t EncodeVarint(uint8_t* p, uint64_t v) {
  size_t n = 0;
  while (v >= 0x80) {
    p[n++] = uint8_t(v | 0x80);
    v >>= 7;
  }
  p[n++] = uint8_t(v);
  return n;
}

// Decodes a 32-bit varint at *p (before end): at most 5 bytes, the 5th below 0x80.
// On success advances *p; on a truncated or overlong varint returns false and
// leaves *p unchanged.
inline bool GetVarint32(const uint8_t** p, const uint8_t* end, uint32_t& v) {
  const uint8_t* q = *p;
  uint32_t result = 0;
  for (unsigned shift = 0; shift < 35; shift += 7) {
    if (q == end) return false;
    uint8_t b = *q++;
    if (shift == 28 && b >= 0x80) return false;
    result |= uint32_t(b & 0x7F) << shift;
    if (b < 0x80) {
      v = result;
      *p = q;
      return true;
    }
  }
  return false;
}

// Decodes a 64-bit varint: at most 10 bytes, the 10th at most 1.
inline bool GetVarint64(const uint8_t** p, const uint8_t* end, uint64_t& v) {
  const uint8_t* q = *p;
  uint64_t result = 0;
  for (unsigned shift = 0; shift < 70; shift += 7) {
    if (q == end) return false;
    uint8_t b = *q++;
    if (shift == 63 && b > 1) return false;
    result |= uint64_t(b & 0x7F) << shift;
    if (b < 0x80) {
      v = result;
      *p = q;
      return true;
    }
  }
  return false;
}

inline size_t VarintLength(uint64_t v) {
  size_t n = 1;
  while (v >= 0x80) {
    v >>= 7;
    ++n;
  }
  return n;
}

}  // namespace Corvan
