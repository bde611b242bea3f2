/*
 * Converts a Manifest to and from bytes. EncodeManifest always writes today's form: the magic, the
 * fixed fields, the segment numbers, then the deleted bits packed one byte per eight documents,
 * taken low byte first from each 64-bit word. DecodeManifest picks the legacy reader by its magic,
 * checks every length before reading, and rebuilds the deleted words trimmed of trailing empty
 * ones.
 */
#include "index/manifest.h"

#include <algorithm>
#include <cstring>

namespace Corvan::Search {

namespace {

// One bit per document, rounded up to whole bytes: 10 documents take 2 bytes.
size_t DeletedBytes(uint32_t documents) { return (size_t(documents) + 7) / 8; }

std::optional<Manifest> DecodeLegacy(Bytes bytes) {
  if (bytes.size() < kLegacyManifestHeaderBytes) return std::nullopt;
  const uint8_t* p = bytes.data();
  Manifest m;
  m.legacy = true;
  m.version = LoadU32(p + 4);
  m.documentsInSegments = LoadU32(p + 8);
  m.nextSegment = LoadU32(p + 12);
  m.logLength = LoadU64(p + 16);
  m.textLength = LoadU64(p + 24);
  const uint32_t count = LoadU32(p + 32);
  // Dividing instead of multiplying keeps a huge count from overflowing, so 0xFFFFFFFF with few
  // bytes is refused.
  if ((bytes.size() - kLegacyManifestHeaderBytes) / 4 < count) return std::nullopt;
  m.segments.resize(count);
  for (uint32_t i = 0; i < count; ++i) m.segments[i] = LoadU32(p + kLegacyManifestHeaderBytes + 4 * i);
  return m;
}

}  // namespace

std::vector<uint8_t> EncodeManifest(const Manifest& m) {
  const size_t deletedBytes = DeletedBytes(m.documentsInSegments);
  std::vector<uint8_t> out(kManifestMagic, kManifestMagic + 4);
  out.reserve(kManifestHeaderBytes + 4 * m.segments.size() + deletedBytes);
  PutU32(out, m.version);
  PutU32(out, m.documentsInSegments);
  PutU32(out, m.nextSegment);
  PutU64(out, m.pathsLength);
  PutU64(out, m.textLength);
  PutU64(out, m.deadBytes);
  PutU32(out, uint32_t(m.segments.size()));
  for (uint32_t n : m.segments) PutU32(out, n);
  for (size_t i = 0; i < deletedBytes; ++i) {
    const size_t word = i / 8;
    // Byte i comes from word i / 8, shifted by 8 * (i % 8); bytes beyond the stored words are
    // written as zero.
    PutU8(out, word < m.deleted.size() ? uint8_t(m.deleted[word] >> (8 * (i % 8))) : 0);
  }
  return out;
}

std::optional<Manifest> DecodeManifest(Bytes bytes) {
  if (bytes.size() >= 4 && std::memcmp(bytes.data(), kLegacyManifestMagic, 4) == 0) return DecodeLegacy(bytes);
  if (bytes.size() < kManifestHeaderBytes || std::memcmp(bytes.data(), kManifestMagic, 4) != 0) return std::nullopt;
  const uint8_t* p = bytes.data();
  Manifest m;
  m.version = LoadU32(p + 4);
  m.documentsInSegments = LoadU32(p + 8);
  m.nextSegment = LoadU32(p + 12);
  m.pathsLength = LoadU64(p + 16);
  m.textLength = LoadU64(p + 24);
  m.deadBytes = LoadU64(p + 32);
  const uint32_t count = LoadU32(p + 40);
  const size_t deletedBytes = DeletedBytes(m.documentsInSegments);
  const size_t rest = bytes.size() - kManifestHeaderBytes;
  // The division check comes first so the subtraction cannot wrap; what remains after the segments
  // must still hold every deleted byte.
  if (rest / 4 < count || rest - 4 * size_t(count) < deletedBytes) return std::nullopt;
  m.segments.resize(count);
  for (uint32_t i = 0; i < count; ++i) m.segments[i] = LoadU32(p + kManifestHeaderBytes + 4 * i);
  std::vector<uint8_t> bits(p + kManifestHeaderBytes + 4 * size_t(count),
                            p + kManifestHeaderBytes + 4 * size_t(count) + deletedBytes);
  // Clears bits past the last document: with 3 documents the mask 0b111 keeps only bits 0 to 2.
  if (m.documentsInSegments % 8 != 0) bits.back() &= uint8_t((1u << (m.documentsInSegments % 8)) - 1);
  // Words that hold no deletion are left off, so that equal states compare equal.
  size_t words = (deletedBytes + 7) / 8;
  // Drops trailing words whose bytes are all zero, so {0xFF, 0} with 3 documents decodes as
  // {0b111}.
  while (words > 0) {
    bool any = false;
    for (size_t i = (words - 1) * 8; i < std::min(words * 8, deletedBytes); ++i) any = any || bits[i] != 0;
    if (any) break;
    --words;
  }
  m.deleted.assign(words, 0);
  for (size_t i = 0; i < std::min(words * 8, deletedBytes); ++i) m.deleted[i / 8] |= uint64_t(bits[i]) << (8 * (i % 8));
  return m;
}

}  // namespace Corvan::Search
