/*
 * Reads a ZIP archive held whole in memory. Open finds the end-of-central-directory record,
 * follows the ZIP64 locator when a field holds its all-ones marker, and parses the central
 * directory into ZipEntry values whose names are views into the archive's bytes. Open then flags
 * entries whose local data overlaps an earlier entry's data, and ReadEntry refuses those. Find and
 * ListNumbered look entries up by name, ignoring ASCII case and a leading slash. ReadEntry checks
 * flags, the size limit and the method before copying stored data or inflating DEFLATE data into
 * the caller's vector.
 */
#include "extract/zip_archive.h"

#include <algorithm>
#include <numeric>

#include "base/ascii.h"
#include "extract/inflate.h"

namespace Corvan::Search {
namespace {

// kMaxCommentSize is the largest comment a 16-bit length allows, so it bounds the backward search
// for the end record.
constexpr size_t kEndRecordSize = 22;
constexpr size_t kMaxCommentSize = 65535;
constexpr size_t kCentralRecordSize = 46;
constexpr size_t kLocalHeaderSize = 30;
constexpr size_t kZip64LocatorSize = 20;
constexpr size_t kZip64EndRecordSize = 56;
constexpr uint32_t kEndSignature = 0x06054B50;
constexpr uint32_t kZip64LocatorSignature = 0x07064B50;
constexpr uint32_t kZip64EndSignature = 0x06064B50;
constexpr uint32_t kCentralSignature = 0x02014B50;
constexpr uint32_t kLocalSignature = 0x04034B50;
constexpr uint16_t kZip64ExtraId = 0x0001;
constexpr uint16_t kFlagEncrypted = 0x0001;
// DEFLATE cannot expand a stream by more than about 1032 times; an entry claiming
// more is damaged, and is refused before its output buffer is allocated.
constexpr uint64_t kMaxDeflateRatio = 1040;

bool HasSignature(Bytes bytes, uint64_t offset, uint32_t signature) {
  uint32_t value;
  // The offset is compared with the size before it is narrowed to size_t, so a 64-bit offset read
  // from the file cannot be truncated into range.
  return offset <= bytes.size() && ReadU32At(bytes, size_t(offset), value) && value == signature;
}

bool EqualsFolded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

std::string_view WithoutLeadingSlash(std::string_view name) { return name.starts_with('/') ? name.substr(1) : name; }

// The ZIP64 values of one central record, each present only when its 32-bit field
// holds the all-ones marker.
void ApplyZip64Extra(Bytes extra, ZipEntry& entry) {
  // Walks the extra field's blocks, each a 2-byte id and a 2-byte size; a block claiming more
  // bytes than remain stops the walk.
  size_t pos = 0;
  while (pos + 4 <= extra.size()) {
    uint16_t id = LoadU16(extra.data() + pos);
    size_t size = LoadU16(extra.data() + pos + 2);
    if (size > extra.size() - pos - 4) return;
    if (id == kZip64ExtraId) {
      ByteReader block(extra.subspan(pos + 4, size));
      // The ZIP64 block holds only the marked fields, in this fixed order. If only compressedSize
      // is marked, the block's first 8 bytes replace it. A block too short leaves the remaining
      // fields unchanged.
      for (uint64_t* field : {&entry.uncompressedSize, &entry.compressedSize, &entry.localHeaderOffset}) {
        if (*field != 0xFFFFFFFF) continue;
        if (block.Remaining() < 8) break;
        *field = block.U64();
      }
    }
    pos += 4 + size;
  }
}

}  // namespace

ExtractOutcome OutcomeOf(ZipReadResult result) {
  switch (result) {
    case ZipReadResult::Ok: return ExtractOutcome::Read;
    case ZipReadResult::TooLarge: return ExtractOutcome::TooLarge;
    case ZipReadResult::Encrypted: return ExtractOutcome::Encrypted;
    case ZipReadResult::Unsupported: return ExtractOutcome::NotReadable;
    // Damaged, like any value not listed, reaches the return after the switch.
    case ZipReadResult::Damaged: break;
  }
  return ExtractOutcome::Damaged;
}

std::optional<ZipArchive> ZipArchive::Open(Bytes bytes) {
  size_t n = bytes.size();
  if (n < kEndRecordSize) return std::nullopt;
  // The end record lies within the last 22 + 65535 bytes. For a 100-byte file the search runs from
  // offset 78 down to 0 and takes the record nearest the end.
  size_t lowest = n > kEndRecordSize + kMaxCommentSize ? n - kEndRecordSize - kMaxCommentSize : 0;
  size_t end = n - kEndRecordSize;
  while (!HasSignature(bytes, end, kEndSignature)) {
    if (end == lowest) return std::nullopt;
    --end;
  }
  uint64_t count = LoadU16(bytes.data() + end + 10);
  uint64_t size = LoadU32(bytes.data() + end + 12);
  uint64_t offset = LoadU32(bytes.data() + end + 16);
  if ((count == 0xFFFF || size == 0xFFFFFFFF || offset == 0xFFFFFFFF) && end >= kZip64LocatorSize &&
      HasSignature(bytes, end - kZip64LocatorSize, kZip64LocatorSignature)) {
    // The locator holds the ZIP64 end record's offset at +8. Its values are used only when the
    // whole 56-byte record fits and carries its signature; otherwise the 32-bit values stand.
    uint64_t record = LoadU64(bytes.data() + end - kZip64LocatorSize + 8);
    if (record <= n && n - record >= kZip64EndRecordSize && HasSignature(bytes, record, kZip64EndSignature)) {
      count = LoadU64(bytes.data() + record + 32);
      size = LoadU64(bytes.data() + record + 40);
      offset = LoadU64(bytes.data() + record + 48);
    }
  }
  // Every central record takes at least 46 bytes, so a count above size / 46 is refused. This also
  // keeps the reserve in ParseCentralDirectory bounded by the file size.
  if (offset > n || size > n - offset || size / kCentralRecordSize < count) return std::nullopt;
  ZipArchive archive(bytes);
  if (!archive.ParseCentralDirectory(offset, size, count)) return std::nullopt;
  archive.MarkOverlappingEntries();
  return archive;
}

bool ZipArchive::ParseCentralDirectory(uint64_t offset, uint64_t size, uint64_t count) {
  size_t n = bytes_.size();
  // Open has checked offset + size <= n, so these conversions and directoryEnd - pos stay in
  // range.
  size_t pos = size_t(offset), directoryEnd = size_t(offset + size);
  entries_.reserve(size_t(count));
  for (uint64_t i = 0; i < count; ++i) {
    // A truncated or unsigned record ends the parse but keeps the entries read so far; only an
    // empty result fails.
    if (directoryEnd - pos < kCentralRecordSize || !HasSignature(bytes_, pos, kCentralSignature)) break;
    const uint8_t* r = bytes_.data() + pos;
    size_t nameLength = LoadU16(r + 28), extraLength = LoadU16(r + 30), commentLength = LoadU16(r + 32);
    size_t recordSize = kCentralRecordSize + nameLength + extraLength + commentLength;
    if (recordSize > n - pos) break;
    ZipEntry entry;
    entry.flags = LoadU16(r + 8);
    entry.method = LoadU16(r + 10);
    entry.compressedSize = LoadU32(r + 20);
    entry.uncompressedSize = LoadU32(r + 24);
    entry.localHeaderOffset = LoadU32(r + 42);
    entry.name = std::string_view(reinterpret_cast<const char*>(r + kCentralRecordSize), nameLength);
    ApplyZip64Extra(bytes_.subspan(pos + kCentralRecordSize + nameLength, extraLength), entry);
    entries_.push_back(entry);
    // A record may run past the directory's end into the file; the next must not start there.
    if (recordSize > directoryEnd - pos) break;
    pos += recordSize;
  }
  return !entries_.empty();
}

std::optional<uint64_t> ZipArchive::DataOffset(const ZipEntry& entry) const {
  uint64_t header = entry.localHeaderOffset;
  if (header > bytes_.size() || bytes_.size() - header < kLocalHeaderSize) return std::nullopt;
  if (!HasSignature(bytes_, header, kLocalSignature)) return std::nullopt;
  const uint8_t* h = bytes_.data() + header;
  // Data follows the local header and its own name and extra fields, whose lengths may differ from
  // the central record's. The check below keeps the compressed data inside the buffer.
  uint64_t data = header + kLocalHeaderSize + LoadU16(h + 26) + LoadU16(h + 28);
  if (data > bytes_.size() || entry.compressedSize > bytes_.size() - data) return std::nullopt;
  return data;
}

void ZipArchive::MarkOverlappingEntries() {
  std::vector<size_t> order(entries_.size());
  std::iota(order.begin(), order.end(), size_t(0));
  // Sorting by header offset, stably, keeps directory order for equal offsets, and the later of
  // such entries is the one flagged.
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return entries_[a].localHeaderOffset < entries_[b].localHeaderOffset; });
  uint64_t reached = 0;  // the end of the furthest data seen so far
  for (size_t i : order) {
    ZipEntry& entry = entries_[i];
    std::optional<uint64_t> data = DataOffset(entry);
    if (!data) continue;
    // For example, if A's header is at 0 and its data ends at 130, B's header at 100 is flagged
    // while A is not. An entry without valid data is skipped and claims nothing.
    if (entry.localHeaderOffset < reached) entry.overlapping = true;
    reached = std::max(reached, *data + entry.compressedSize);
  }
}

const ZipEntry* ZipArchive::Find(std::string_view name) const {
  name = WithoutLeadingSlash(name);
  for (const ZipEntry& entry : entries_) {
    // Returns the first match in directory order.
    if (EqualsFolded(WithoutLeadingSlash(entry.name), name)) return &entry;
  }
  return nullptr;
}

std::vector<const ZipEntry*> ZipArchive::ListNumbered(std::string_view prefix, std::string_view suffix) const {
  std::vector<std::pair<uint32_t, const ZipEntry*>> numbered;
  for (const ZipEntry& entry : entries_) {
    std::string_view name = WithoutLeadingSlash(entry.name);
    // At least one character must sit between prefix and suffix.
    if (name.size() <= prefix.size() + suffix.size()) continue;
    if (!EqualsFolded(name.substr(0, prefix.size()), prefix)) continue;
    if (!EqualsFolded(name.substr(name.size() - suffix.size()), suffix)) continue;
    std::string_view digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    // Nine digits at most keep the number within uint32_t.
    if (digits.size() > 9) continue;
    uint32_t number = 0;
    bool allDigits = true;
    for (char c : digits) {
      allDigits = allDigits && c >= '0' && c <= '9';
      // The number is built even from non-digits, but it is kept only if allDigits holds.
      number = number * 10 + uint32_t(c - '0');
    }
    if (allDigits) numbered.push_back({number, &entry});
  }
  // Numeric order puts 2 before 10. Equal numbers, such as from "1" and "01", keep directory
  // order.
  std::stable_sort(numbered.begin(), numbered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<const ZipEntry*> result;
  result.reserve(numbered.size());
  for (const auto& [number, entry] : numbered) result.push_back(entry);
  return result;
}

ZipReadResult ZipArchive::ReadEntry(const ZipEntry& entry, uint64_t maximum, std::vector<uint8_t>& out) const {
  // Emptied first, so no bytes from an earlier read remain in out.
  out.clear();
  if (entry.flags & kFlagEncrypted) return ZipReadResult::Encrypted;
  // The declared size is checked against the limit before anything is copied or inflated.
  if (entry.uncompressedSize > maximum) return ZipReadResult::TooLarge;
  std::optional<uint64_t> data = DataOffset(entry);
  if (!data || entry.overlapping) return ZipReadResult::Damaged;
  Bytes compressed = bytes_.subspan(size_t(*data), size_t(entry.compressedSize));
  size_t size = size_t(entry.uncompressedSize);
  switch (entry.method) {
    case 0:
      if (entry.compressedSize != entry.uncompressedSize) return ZipReadResult::Damaged;
      out.assign(compressed.begin(), compressed.end());
      return ZipReadResult::Ok;
    case 8:
      // For example, 1,040,000 bytes claimed from 999 compressed bytes gives 1000 > 999 and is
      // refused.
      if (entry.uncompressedSize / kMaxDeflateRatio > entry.compressedSize) return ZipReadResult::Damaged;
      return InflateExact(compressed, size, out) == InflateStatus::Ok ? ZipReadResult::Ok : ZipReadResult::Damaged;
    // Methods other than stored (0) and DEFLATE (8) are reported as Unsupported.
    default: return ZipReadResult::Unsupported;
  }
}

}  // namespace Corvan::Search
