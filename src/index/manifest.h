// manifest.dat, the single commit point of the index: how many documents the
// segments cover, the next segment number, the committed lengths of docs.log and
// text.dat, and the live segments oldest first. Whatever lies beyond those lengths,
// and any segment file it does not list, is not part of the index. Pure functions.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "base/bytes.h"

namespace Corvan::Search {

constexpr size_t kManifestHeaderBytes = 36;
// The rules the segments' terms were collected by. 1: before a word joined to CJK
// text by an underscore gave its own part. An index of an older version answers as
// it always did; the next compaction collects its terms anew from the stored texts.
constexpr uint32_t kManifestVersion = 2;
inline constexpr char kManifestMagic[4] = {'C', 'S', 'M', 'F'};

struct Manifest {
  uint32_t documentsInSegments = 0;
  uint32_t nextSegment = 1;
  uint64_t logLength = 0;
  uint64_t textLength = 0;
  std::vector<uint32_t> segments;
  uint32_t version = kManifestVersion;
  bool operator==(const Manifest&) const = default;
};

std::vector<uint8_t> EncodeManifest(const Manifest& manifest);
// Nothing when the bytes are too short for the header or the segment list, or the
// magic differs. Bytes after the segment list are ignored.
std::optional<Manifest> DecodeManifest(Bytes bytes);

}  // namespace Corvan::Search
