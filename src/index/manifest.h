// manifest.dat, the single commit point of the index: how many documents the table
// and the segments hold, the next segment number, the committed lengths of paths.dat
// and text.dat, the live segments oldest first, and which documents are deleted.
// Whatever lies beyond those lengths, and any segment file it does not list, is not
// part of the index. An index written before the table had its own files names a
// docs.log instead (a legacy manifest); it is read as it was and rewritten in today's
// form by the first writer. Pure functions.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "base/bytes.h"

namespace Corvan::Search {

constexpr size_t kManifestHeaderBytes = 44;
constexpr size_t kLegacyManifestHeaderBytes = 36;
// The rules the segments' terms were collected by. 1: before a word joined to CJK
// text by an underscore gave its own part. An index of an older version answers as
// it always did; the next compaction collects its terms anew from the stored texts.
constexpr uint32_t kManifestVersion = 2;
inline constexpr char kManifestMagic[4] = {'C', 'S', 'M', '2'};
inline constexpr char kLegacyManifestMagic[4] = {'C', 'S', 'M', 'F'};

struct Manifest {
  uint32_t documentsInSegments = 0;  // table entries, all of them with their terms in segments
  uint32_t nextSegment = 1;
  uint64_t logLength = 0;  // legacy only: the committed length of docs.log
  uint64_t textLength = 0;
  std::vector<uint32_t> segments;
  uint32_t version = kManifestVersion;
  uint64_t pathsLength = 0;       // committed bytes of paths.dat
  uint64_t deadBytes = 0;         // compressed text bytes of the deleted documents
  std::vector<uint64_t> deleted;  // bit i set when document i is deleted; no longer than needed
  bool legacy = false;            // decoded from a manifest that names docs.log
  bool operator==(const Manifest&) const = default;
};

// Always today's form; `legacy` and `logLength` are not written.
std::vector<uint8_t> EncodeManifest(const Manifest& manifest);
// Either form. Nothing when the bytes are too short for the header, the segment list
// or the deleted bits, or the magic is neither. Bytes after those are ignored.
std::optional<Manifest> DecodeManifest(Bytes bytes);

}  // namespace Corvan::Search
