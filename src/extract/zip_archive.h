// A ZIP archive held wholly in memory: the central directory (with ZIP64), lookup
// by name, numbered parts in numeric order, and entries stored or deflated.
//
// A ZipArchive points into the caller's buffer and is valid only while that buffer
// lives. It is used by one thread; inflating uses that thread's decompressor.
// Every offset and size comes from outside and is checked before use.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "extract/extract_types.h"

namespace Corvan::Search {

struct ZipEntry {
  std::string_view name;  // the stored bytes, not decoded
  uint16_t flags = 0;     // bit 0: encrypted
  uint16_t method = 0;    // 0 stored, 8 deflated
  uint64_t compressedSize = 0;
  uint64_t uncompressedSize = 0;
  uint64_t localHeaderOffset = 0;
  // Its data shares bytes with an entry stored before it (a hostile archive that
  // makes one small stream count many times); such an entry is never inflated.
  bool overlapping = false;
};

enum class ZipReadResult : uint8_t { Ok = 0, Damaged = 1, TooLarge = 2, Encrypted = 3, Unsupported = 4 };

// What a failed required part means for the document.
ExtractOutcome OutcomeOf(ZipReadResult result);

class ZipArchive {
 public:
  // Opens the archive whose end record lies within the last 65,557 bytes. Records
  // before a damaged one in the central directory are kept; nothing when no record
  // is readable or the end record does not validate.
  static std::optional<ZipArchive> Open(Bytes bytes);

  const std::vector<ZipEntry>& Entries() const { return entries_; }

  // The first entry named `name`, ignoring one leading '/' on either side and the
  // case of ASCII letters; nullptr when there is none.
  const ZipEntry* Find(std::string_view name) const;

  // Entries named prefix + 1 to 9 decimal digits + suffix (ASCII case folded),
  // ordered by that number; equal numbers keep directory order.
  std::vector<const ZipEntry*> ListNumbered(std::string_view prefix, std::string_view suffix) const;

  // Reads an entry into `out`, which holds exactly uncompressedSize bytes on Ok and
  // is empty otherwise. Entries larger than `maximum` are refused before reading.
  ZipReadResult ReadEntry(const ZipEntry& entry, uint64_t maximum, std::vector<uint8_t>& out) const;

 private:
  explicit ZipArchive(Bytes bytes) : bytes_(bytes) {}
  bool ParseCentralDirectory(uint64_t offset, uint64_t size, uint64_t count);
  // Where an entry's data begins, when its local header is sound.
  std::optional<uint64_t> DataOffset(const ZipEntry& entry) const;
  void MarkOverlappingEntries();

  Bytes bytes_;
  std::vector<ZipEntry> entries_;
};

}  // namespace Corvan::Search
