#include "index/manifest.h"

#include <cstring>

namespace Corvan::Search {

std::vector<uint8_t> EncodeManifest(const Manifest& m) {
  std::vector<uint8_t> out(kManifestMagic, kManifestMagic + 4);
  out.reserve(kManifestHeaderBytes + 4 * m.segments.size());
  PutU32(out, m.version);
  PutU32(out, m.documentsInSegments);
  PutU32(out, m.nextSegment);
  PutU64(out, m.logLength);
  PutU64(out, m.textLength);
  PutU32(out, uint32_t(m.segments.size()));
  for (uint32_t n : m.segments) PutU32(out, n);
  return out;
}

std::optional<Manifest> DecodeManifest(Bytes bytes) {
  if (bytes.size() < kManifestHeaderBytes || std::memcmp(bytes.data(), kManifestMagic, 4) != 0) return std::nullopt;
  const uint8_t* p = bytes.data();
  Manifest m;
  m.version = LoadU32(p + 4);
  m.documentsInSegments = LoadU32(p + 8);
  m.nextSegment = LoadU32(p + 12);
  m.logLength = LoadU64(p + 16);
  m.textLength = LoadU64(p + 24);
  const uint32_t count = LoadU32(p + 32);
  if ((bytes.size() - kManifestHeaderBytes) / 4 < count) return std::nullopt;
  m.segments.resize(count);
  for (uint32_t i = 0; i < count; ++i) m.segments[i] = LoadU32(p + kManifestHeaderBytes + 4 * i);
  return m;
}

}  // namespace Corvan::Search
