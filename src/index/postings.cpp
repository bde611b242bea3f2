/*
 * Encodes and decodes postings lists: EncodePostings writes the count, then blocks of 128 ids as
 * stride-8 deltas bit-packed into eight 32-bit lanes per row, then varint differences for the
 * tail. Both DecodePostings forms walk this layout through WalkList, which checks each width and
 * row length against the remaining bytes before unpacking. Block encoding and unpacking each have
 * a scalar and an AVX2 routine chosen at run time; the unpackers are templates instantiated for
 * every width 0 to 32 and reached through tables indexed by the width byte.
 */
#include "index/postings.h"

#include <array>
#include <utility>

#include "base/cpu.h"

#if defined(__x86_64__)
#include <immintrin.h>
#define CORVAN_AVX2_TARGET __attribute__((target("avx2")))
#endif

namespace Corvan::Search {
namespace {

using UnpackFn = void (*)(const uint8_t* rows, uint32_t base, uint32_t* out);

// Where field i of a lane starts: word (i * b) / 32, bit (i * b) % 32.
template <unsigned B, unsigned I>
struct Field {
  // For width 5, field 6 starts at bit 30: word 0, shift 30, with its top three bits spilling into
  // word 1. At width 32 the shift is always 0, so no field spills.
  static constexpr unsigned kWord = I * B / 32;
  static constexpr unsigned kShift = I * B % 32;
  static constexpr bool kSpills = kShift + B > 32;
  static constexpr uint32_t kMask = B == 32 ? 0xFFFFFFFFu : (uint32_t(1) << B) - 1;
};

template <unsigned B, size_t... I>
void UnpackScalarRows(const uint8_t* rows, uint32_t base, uint32_t* out, std::index_sequence<I...>) {
  // sum[k] is lane k's running id: out[8*i + k] is out[8*(i-1) + k] plus field i of lane k, and
  // row 0 adds to base.
  uint32_t sum[8];
  for (uint32_t& s : sum) s = base;
  auto row = [&]<size_t i>(std::integral_constant<size_t, i>) {
    using F = Field<B, i>;
    for (unsigned k = 0; k < 8; ++k) {
      // Lane k's word of row r sits at byte 32*r + 4*k; a spilling field takes its high bits from
      // the same lane in the next row.
      uint32_t v = LoadU32(rows + 32 * F::kWord + 4 * k) >> F::kShift;
      if constexpr (F::kSpills) v |= LoadU32(rows + 32 * (F::kWord + 1) + 4 * k) << (32 - F::kShift);
      sum[k] += v & F::kMask;
      out[8 * i + k] = sum[k];
    }
  };
  (row(std::integral_constant<size_t, I>{}), ...);
}

template <unsigned B>
void UnpackScalar(const uint8_t* rows, uint32_t base, uint32_t* out) {
  // Width 0 means every delta is zero and no rows are stored, so all 128 ids equal base.
  if constexpr (B == 0) {
    for (size_t i = 0; i < kPostingsBlockIds; ++i) out[i] = base;
  } else {
    UnpackScalarRows<B>(rows, base, out, std::make_index_sequence<16>{});
  }
}

#ifdef CORVAN_AVX2_TARGET
template <unsigned B, unsigned I>
CORVAN_AVX2_TARGET inline __m256i Avx2Field(const uint8_t* rows) {
  using F = Field<B, I>;
  __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows + 32 * F::kWord));
  // The OR brings in the spilled high bits of the same lane from the next row, and the mask drops
  // the following field's bits; at width 32 nothing needs masking.
  if constexpr (F::kShift != 0) v = _mm256_srli_epi32(v, F::kShift);
  if constexpr (F::kSpills) {
    __m256i next = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rows + 32 * (F::kWord + 1)));
    v = _mm256_or_si256(v, _mm256_slli_epi32(next, 32 - F::kShift));
  }
  if constexpr (B < 32) v = _mm256_and_si256(v, _mm256_set1_epi32(int(F::kMask)));
  return v;
}

template <unsigned B, size_t... I>
CORVAN_AVX2_TARGET void UnpackAvx2Rows(const uint8_t* rows, uint32_t base, uint32_t* out, std::index_sequence<I...>) {
  // The comma fold runs I = 0 to 15 in order, so each row adds its fields to the previous row's
  // ids before storing them.
  __m256i sum = _mm256_set1_epi32(int(base));
  ((sum = _mm256_add_epi32(sum, Avx2Field<B, I>(rows)),
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 8 * I), sum)),
   ...);
}

template <unsigned B>
CORVAN_AVX2_TARGET void UnpackAvx2(const uint8_t* rows, uint32_t base, uint32_t* out) {
  if constexpr (B == 0) {
    __m256i all = _mm256_set1_epi32(int(base));
    for (size_t i = 0; i < kPostingsBlockIds; i += 8) _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), all);
  } else {
    UnpackAvx2Rows<B>(rows, base, out, std::make_index_sequence<16>{});
  }
}
#endif

template <size_t... B>
constexpr std::array<UnpackFn, 33> ScalarTable(std::index_sequence<B...>) {
  // Entry b unpacks width b, so the width byte indexes the table directly; 33 entries cover widths
  // 0 to 32.
  return {&UnpackScalar<B>...};
}
constexpr auto kScalarUnpack = ScalarTable(std::make_index_sequence<33>{});

#ifdef CORVAN_AVX2_TARGET
template <size_t... B>
constexpr std::array<UnpackFn, 33> Avx2Table(std::index_sequence<B...>) {
  return {&UnpackAvx2<B>...};
}
constexpr auto kAvx2Unpack = Avx2Table(std::make_index_sequence<33>{});
#endif

const UnpackFn* CurrentUnpackTable() {
#ifdef CORVAN_AVX2_TARGET
  // Checked on each call, so the routine follows UseAvx2() at the time of the call.
  if (UseAvx2()) return kAvx2Unpack.data();
#endif
  return kScalarUnpack.data();
}

// A lane's 16 fields of `width` bits fill this many of its words.
unsigned PackedRows(unsigned width) { return (width + 1) / 2; }

// The bytes of a block's rows.
size_t RowBytes(unsigned width, BlockRows rows) {
  // Padded blocks carry width rows, yet the unpackers read only the first ceil(width / 2): width 5
  // is 96 bytes packed, 160 padded.
  return 32u * (rows == BlockRows::kPacked ? PackedRows(width) : width);
}

// Walks a list: `block(unpack, rows, base)` for each full block returns the block's
// last id; `single(id)` for each tail id. On success *end is where the list ended.
template <typename Block, typename Single>
bool WalkList(const uint8_t* p, const uint8_t* limit, uint32_t count, BlockRows rows, Block&& block, Single&& single,
              const uint8_t** end) {
  const UnpackFn* unpack = CurrentUnpackTable();
  uint32_t base = 0;
  for (uint32_t blocks = count / kPostingsBlockIds; blocks != 0; --blocks) {
    if (p == limit) return false;
    unsigned width = *p++;
    // The width is bounded before it indexes the 33-entry table, and the row bytes are checked
    // before the unpacker reads them, so damage fails the walk instead of reading past limit.
    if (width > 32 || size_t(limit - p) < RowBytes(width, rows)) return false;
    // base becomes the block's last id, against which the next block's first eight deltas and the
    // first tail varint are taken.
    base = block(unpack[width], p, base);
    p += RowBytes(width, rows);
  }
  for (uint32_t tail = count % kPostingsBlockIds; tail != 0; --tail) {
    uint32_t delta;
    if (!GetVarint32(&p, limit, delta)) return false;
    base += delta;
    single(base);
  }
  *end = p;
  return true;
}

// __builtin_clz is undefined for 0, hence the separate case; e.g. 5 gives 3.
unsigned BitLength(uint32_t v) { return v == 0 ? 0 : 32 - unsigned(__builtin_clz(v)); }

// A width byte plus the 16 rows of width 32.
constexpr size_t kMaxBlockBytes = 1 + 32 * 16;

// Encodes the block of ids v[0..127] after `base` at `out` (room for kMaxBlockBytes);
// returns its size.
size_t EncodeBlockScalar(const uint32_t* v, uint32_t base, uint8_t* out) {
  uint32_t delta[kPostingsBlockIds];
  uint32_t all = 0;
  for (size_t n = 0; n < kPostingsBlockIds; ++n) {
    // The first eight ids are taken against base and each later one against the id eight before
    // it; ids 0..127 from base 0 give deltas 0..7, then 8.
    delta[n] = v[n] - (n < 8 ? base : v[n - 8]);
    all |= delta[n];
  }
  // The OR of all deltas has the bit length of the largest, fixing one width for the whole block.
  const unsigned width = BitLength(all);
  const unsigned rowCount = PackedRows(width);
  out[0] = uint8_t(width);
  for (unsigned k = 0; k < 8; ++k) {
    uint32_t lane[17] = {};
    for (unsigned i = 0; i < 16; ++i) {
      const uint32_t value = delta[8 * i + k];
      const unsigned bit = i * width, word = bit / 32, shift = bit % 32;
      lane[word] |= value << shift;
      if (shift + width > 32) lane[word + 1] |= value >> (32 - shift);
    }
    for (unsigned r = 0; r < rowCount; ++r) StoreU32(out + 1 + 32 * r + 4 * k, lane[r]);
  }
  // Width 0 gives no rows, so only the width byte is written.
  return 1 + 32 * rowCount;
}

#ifdef CORVAN_AVX2_TARGET
// The same, with the eight lanes in the eight elements of a vector: row i of deltas
// is one subtraction, and each field is shifted into its words for all lanes at once.
CORVAN_AVX2_TARGET size_t EncodeBlockAvx2(const uint32_t* v, uint32_t base, uint8_t* out) {
  __m256i delta[16];
  __m256i previous = _mm256_set1_epi32(int(base));
  __m256i all = _mm256_setzero_si256();
  for (unsigned i = 0; i < 16; ++i) {
    const __m256i current = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(v + 8 * i));
    // Row i of the vector form holds ids 8i to 8i+7, so subtracting the previous row yields the
    // same stride-8 deltas as the scalar loop.
    delta[i] = _mm256_sub_epi32(current, previous);
    all = _mm256_or_si256(all, delta[i]);
    previous = current;
  }
  // Folds the OR across the eight elements: upper half onto lower, then 64-bit halves swapped
  // (0x4E), then adjacent elements swapped (0xB1), leaving the OR of all in element 0.
  __m128i any = _mm_or_si128(_mm256_castsi256_si128(all), _mm256_extracti128_si256(all, 1));
  any = _mm_or_si128(any, _mm_shuffle_epi32(any, 0x4E));
  any = _mm_or_si128(any, _mm_shuffle_epi32(any, 0xB1));
  const unsigned width = BitLength(uint32_t(_mm_cvtsi128_si32(any)));
  const unsigned rowCount = PackedRows(width);
  out[0] = uint8_t(width);
  if (width == 0) return 1;
  __m256i rows[17];
  for (__m256i& r : rows) r = _mm256_setzero_si256();
  for (unsigned i = 0; i < 16; ++i) {
    const unsigned bit = i * width, word = bit / 32, shift = bit % 32;
    // The shift count depends on i at run time, so these shifts take their count from a register.
    rows[word] = _mm256_or_si256(rows[word], _mm256_sll_epi32(delta[i], _mm_cvtsi32_si128(int(shift))));
    if (shift + width > 32) {
      rows[word + 1] = _mm256_or_si256(rows[word + 1], _mm256_srl_epi32(delta[i], _mm_cvtsi32_si128(int(32 - shift))));
    }
  }
  for (unsigned r = 0; r < rowCount; ++r) _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 1 + 32 * r), rows[r]);
  return 1 + 32 * rowCount;
}
#endif

using EncodeFn = size_t (*)(const uint32_t* v, uint32_t base, uint8_t* out);

EncodeFn CurrentEncoder() {
#ifdef CORVAN_AVX2_TARGET
  if (UseAvx2()) return EncodeBlockAvx2;
#endif
  return EncodeBlockScalar;
}

}  // namespace

void UnpackBlock(const uint8_t* rows, unsigned width, uint32_t base, uint32_t* out) {
  // The width must be 0 to 32 here, since it indexes the 33-entry table unchecked.
  CurrentUnpackTable()[width](rows, base, out);
}

namespace Scalar {
void UnpackBlock(const uint8_t* rows, unsigned width, uint32_t base, uint32_t* out) {
  // Always the scalar table, whatever the processor, so results can be compared with UnpackBlock.
  kScalarUnpack[width](rows, base, out);
}
}  // namespace Scalar

void EncodePostings(std::span<const uint32_t> ids, std::vector<uint8_t>& out) {
  PutVarint(out, ids.size());
  size_t i = 0;
  uint32_t base = 0;
  // Chosen once per call, so every block of one list uses the same encoder.
  const EncodeFn encode = CurrentEncoder();
  for (; ids.size() - i >= kPostingsBlockIds; i += kPostingsBlockIds) {
    uint8_t block[kMaxBlockBytes];
    const size_t size = encode(ids.data() + i, base, block);
    out.insert(out.end(), block, block + size);
    // The next block's deltas start from this block's last id, which is also what WalkList passes
    // as the next base.
    base = ids[i + kPostingsBlockIds - 1];
  }
  // Most lists are a few ids: write the tail through a pointer, not byte by byte.
  size_t at = out.size();
  // Room for the largest varint per tail id; the final resize trims to the bytes actually written.
  out.resize(at + kMaxVarint32Bytes * (ids.size() - i));
  for (; i < ids.size(); ++i) {
    at += EncodeVarint(out.data() + at, ids[i] - base);
    base = ids[i];
  }
  out.resize(at);
}

bool DecodePostings(Bytes list, std::span<uint64_t> words, size_t bitCount, BlockRows rows) {
  const uint8_t* p = list.data();
  const uint8_t* limit = p + list.size();
  uint32_t count;
  if (!GetVarint32(&p, limit, count)) return false;
  // Clamping bitCount to the words' capacity keeps set inside words whatever bitCount says.
  const uint64_t bits = std::min<uint64_t>(bitCount, uint64_t(words.size()) * 64);
  uint64_t* w = words.data();
  auto set = [&](uint32_t id) {
    if (id < bits) w[id >> 6] |= uint64_t(1) << (id & 63);
  };
  // Unpacks into a local buffer, since only the bits are kept, and returns the last id as the next
  // base.
  auto block = [&](UnpackFn unpack, const uint8_t* rows, uint32_t base) {
    uint32_t ids[kPostingsBlockIds];
    unpack(rows, base, ids);
    for (uint32_t id : ids) set(id);
    return ids[kPostingsBlockIds - 1];
  };
  const uint8_t* end;
  return WalkList(p, limit, count, rows, block, set, &end);
}

size_t DecodePostings(Bytes list, std::vector<uint32_t>& ids, BlockRows rows) {
  ids.clear();
  const uint8_t* p = list.data();
  const uint8_t* limit = p + list.size();
  uint32_t count;
  // Every two ids of a well-formed list cost at least one byte (a block of 128
  // distinct ascending ids needs a width of at least 4, so 65 bytes), so a larger
  // count is damage; checking it first keeps the output bounded by the input.
  if (!GetVarint32(&p, limit, count) || count / 2 > list.size()) return 0;
  // WalkList writes count/128 blocks of 128 plus count%128 singles, exactly count ids, so this
  // size is filled in full.
  ids.resize(count);
  uint32_t* out = ids.data();
  auto block = [&](UnpackFn unpack, const uint8_t* rows, uint32_t base) {
    unpack(rows, base, out);
    out += kPostingsBlockIds;
    // out has moved past the block, so out[-1] is its last id.
    return out[-1];
  };
  auto single = [&](uint32_t id) { *out++ = id; };
  const uint8_t* end;
  if (!WalkList(p, limit, count, rows, block, single, &end)) {
    ids.clear();
    return 0;
  }
  // Counted from the list's start, count varint included and trailing bytes excluded: {3, 9} gives
  // 3.
  return size_t(end - list.data());
}

}  // namespace Corvan::Search
