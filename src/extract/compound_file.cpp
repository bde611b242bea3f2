/*
 * Parses a compound file held in memory and reads its streams. Open runs the steps in the order
 * each needs: ReadHeader sets the sector size and table positions, and ReadFat builds the sector
 * table from the header's and DIFAT sectors' lists. ReadDirectory then follows the directory's
 * chain through that table, and ReadMiniStream loads the small-stream table and the root entry's
 * stream. Sector n lies at (n + 1) * sectorSize_, past a header slot one sector long. Children and
 * Find walk the directory's left, child and right links, and ReadStream picks the mini stream or
 * the sector chain by the stream's size.
 */
#include "extract/compound_file.h"

#include <algorithm>

#include "platform/text.h"

namespace Corvan::Search {
namespace {

constexpr uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr uint32_t kLastDataSector = 0xFFFFFFFA;  // above it: free, end of chain, FAT, DIFAT
constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kHeaderDifatCount = 109;
constexpr size_t kHeaderDifatOffset = 76;
constexpr size_t kDirectoryRecordSize = 128;
constexpr size_t kMiniSectorSize = 64;

bool IsMarker(uint32_t sector) { return sector > kLastDataSector; }

CfbEntryType EntryTypeOf(uint8_t stored) {
  switch (stored) {
    case 1: return CfbEntryType::Storage;
    case 2: return CfbEntryType::Stream;
    case 5: return CfbEntryType::Root;
    default: return CfbEntryType::Absent;
  }
}

// Copies one 128-byte directory record; the sibling and child links stay as raw indexes, which
// Children checks against the entry count.
CfbEntry ParseEntry(const uint8_t* record, bool fullSize) {
  CfbEntry e;
  // The stored name length counts bytes including the terminator and is capped at 64: 10 bytes
  // give 10 / 2 - 1 = 4 UTF-16 units, and less than 2 gives an empty name.
  size_t nameBytes = std::min<size_t>(LoadU16(record + 64), 64);
  size_t units = nameBytes < 2 ? 0 : nameBytes / 2 - 1;
  e.name.resize(units);
  for (size_t i = 0; i < units; ++i) e.name[i] = char16_t(LoadU16(record + 2 * i));
  e.type = EntryTypeOf(record[66]);
  e.left = LoadU32(record + 68);
  e.right = LoadU32(record + 72);
  e.child = LoadU32(record + 76);
  e.startSector = LoadU32(record + 116);
  // Only version 4 reads the size as 64 bits; version 3 uses the low 32.
  e.size = fullSize ? LoadU64(record + 120) : LoadU32(record + 120);
  return e;
}

}  // namespace

std::optional<CompoundFile> CompoundFile::Open(Bytes bytes) {
  CompoundFile file(bytes);
  if (!file.ReadHeader() || !file.ReadFat() || !file.ReadDirectory()) return std::nullopt;
  // A missing mini stream does not fail Open; streams below the cutoff then read as Empty.
  file.ReadMiniStream();
  return file;
}

bool CompoundFile::ReadHeader() {
  if (bytes_.size() < 512 || !std::equal(kSignature, kSignature + 8, bytes_.data())) return false;
  const uint8_t* h = bytes_.data();
  if (LoadU16(h + 28) != 0xFFFE) return false;
  majorVersion_ = LoadU16(h + 26);
  uint16_t shift = LoadU16(h + 30);
  // The shift must match the version: 2^9 = 512 for version 3, 2^12 = 4096 for version 4. Any
  // other pair is refused.
  if (majorVersion_ == 3 && shift == 9) {
    sectorSize_ = 512;
  } else if (majorVersion_ == 4 && shift == 12) {
    sectorSize_ = 4096;
  } else {
    return false;
  }
  fatSectorCount_ = LoadU32(h + 44);
  firstDirectorySector_ = LoadU32(h + 48);
  uint32_t cutoff = LoadU32(h + 56);
  // A cutoff of 0 or above 1048576 falls back to 4096.
  miniCutoff_ = cutoff >= 1 && cutoff <= 1048576 ? cutoff : 4096;
  firstMiniFatSector_ = LoadU32(h + 60);
  miniFatSectorCount_ = LoadU32(h + 64);
  firstDifatSector_ = LoadU32(h + 68);
  difatSectorCount_ = LoadU32(h + 72);
  // A count above the file's sector count is refused: an 8192-byte file with 512-byte sectors
  // allows at most 8192 / 512 + 1 = 17.
  uint64_t sectorsInFile = bytes_.size() / sectorSize_ + 1;
  return fatSectorCount_ <= sectorsInFile && difatSectorCount_ <= sectorsInFile;
}

bool CompoundFile::SectorInside(uint32_t sector) const {
  if (IsMarker(sector)) return false;
  uint64_t start = (uint64_t(sector) + 1) * sectorSize_;
  // The whole sector must fit: with 512-byte sectors in a 2048-byte file, sector 2 starts at 1536
  // and fits, while sector 3 starts at 2048 and does not.
  return start <= bytes_.size() && bytes_.size() - start >= sectorSize_;
}

bool CompoundFile::ReadFat() {
  std::vector<uint32_t> fatSectors;
  fatSectors.reserve(fatSectorCount_);
  // The header holds up to 109 FAT sector numbers from byte 76, and only as many as
  // fatSectorCount_ are taken.
  for (uint32_t i = 0; i < kHeaderDifatCount && fatSectors.size() < fatSectorCount_; ++i) {
    fatSectors.push_back(LoadU32(bytes_.data() + kHeaderDifatOffset + 4 * i));
  }
  const uint32_t perSector = sectorSize_ / 4;
  uint32_t difat = firstDifatSector_;
  for (uint32_t walked = 0; fatSectors.size() < fatSectorCount_ && walked < difatSectorCount_; ++walked) {
    if (!SectorInside(difat)) break;
    const uint8_t* p = bytes_.data() + (uint64_t(difat) + 1) * sectorSize_;
    // Each DIFAT sector holds perSector - 1 numbers, with the next DIFAT sector in its last slot:
    // 127 numbers plus the link with 512-byte sectors. The walk stops at either count or at a
    // sector outside the file.
    for (uint32_t i = 0; i + 1 < perSector && fatSectors.size() < fatSectorCount_; ++i) {
      fatSectors.push_back(LoadU32(p + 4 * i));
    }
    difat = LoadU32(p + 4 * (perSector - 1));
  }
  fat_.reserve(size_t(fatSectors.size()) * perSector);
  for (uint32_t sector : fatSectors) {
    // A FAT sector outside the file still adds perSector end-of-chain entries, so fat_[i] keeps
    // describing sector i for the sectors after it.
    if (!SectorInside(sector)) {
      fat_.insert(fat_.end(), perSector, kEndOfChain);
      continue;
    }
    const uint8_t* p = bytes_.data() + (uint64_t(sector) + 1) * sectorSize_;
    for (uint32_t i = 0; i < perSector; ++i) fat_.push_back(LoadU32(p + 4 * i));
  }
  return !fat_.empty();
}

bool CompoundFile::ReadDirectory() {
  std::vector<uint8_t> directory;
  // The length bound is every sector the table covers; the chain's end and ReadChain's visit limit
  // stop it sooner.
  ReadChain(firstDirectorySector_, uint64_t(fat_.size()) * sectorSize_, directory);
  // Trailing bytes short of a full record are dropped. Entry 0 must be the root, which Find and
  // ReadMiniStream start from.
  size_t count = directory.size() / kDirectoryRecordSize;
  if (count == 0) return false;
  entries_.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    entries_.push_back(ParseEntry(directory.data() + i * kDirectoryRecordSize, majorVersion_ == 4));
  }
  return entries_[0].type == CfbEntryType::Root;
}

void CompoundFile::ReadMiniStream() {
  if (miniFatSectorCount_ == 0 || IsMarker(firstMiniFatSector_)) return;
  std::vector<uint8_t> table;
  ReadChain(firstMiniFatSector_, uint64_t(miniFatSectorCount_) * sectorSize_, table);
  miniFat_.resize(table.size() / 4);
  for (size_t i = 0; i < miniFat_.size(); ++i) miniFat_[i] = LoadU32(table.data() + 4 * i);
  // The mini stream is the root entry's stream, cut to what the mini FAT can address: 3 table
  // entries allow at most 192 bytes.
  uint64_t length = std::min<uint64_t>(entries_[0].size, uint64_t(miniFat_.size()) * kMiniSectorSize);
  ReadChain(entries_[0].startSector, length, miniStream_);
}

// Besides the table's length, a chain can visit no more sectors than the file holds
// without repeating one, so a cycle never yields more bytes than the file has.
void CompoundFile::ReadChain(uint32_t start, uint64_t length, std::vector<uint8_t>& out) const {
  out.clear();
  out.reserve(size_t(std::min<uint64_t>(length, bytes_.size())));
  // The visit limit is the smaller of the table size and the file's sector count rounded up.
  const uint64_t maxVisits = std::min<uint64_t>(fat_.size(), (bytes_.size() + sectorSize_ - 1) / sectorSize_);
  uint64_t visits = 0;
  for (uint32_t sector = start; out.size() < length; sector = fat_[sector]) {
    if (sector == kEndOfChain || sector >= fat_.size() || visits++ >= maxVisits || IsMarker(sector)) break;
    uint64_t offset = (uint64_t(sector) + 1) * sectorSize_;
    if (offset >= bytes_.size()) break;
    uint64_t want = std::min<uint64_t>(length - out.size(), sectorSize_);
    uint64_t take = std::min<uint64_t>(want, bytes_.size() - offset);
    out.insert(out.end(), bytes_.data() + offset, bytes_.data() + offset + take);
    // A last sector cut short by the file's end is taken in part and ends the chain.
    if (take < want) break;
  }
}

void CompoundFile::ReadMiniChain(uint32_t start, uint64_t length, std::vector<uint8_t>& out) const {
  out.clear();
  out.reserve(size_t(std::min<uint64_t>(length, miniStream_.size())));
  // Mini sectors are 64-byte slices of miniStream_ at sector * 64, with no header slot; the visit
  // limit bounds cycles as in ReadChain.
  const uint64_t maxVisits = std::min<uint64_t>(miniFat_.size(), miniStream_.size() / kMiniSectorSize + 1);
  uint64_t visits = 0;
  for (uint32_t sector = start; out.size() < length; sector = miniFat_[sector]) {
    if (sector == kEndOfChain || sector >= miniFat_.size() || visits++ >= maxVisits) break;
    uint64_t offset = uint64_t(sector) * kMiniSectorSize;
    uint64_t take = std::min<uint64_t>(length - out.size(), kMiniSectorSize);
    // Unlike ReadChain, a mini sector that does not fully fit ends the read without taking its
    // part.
    if (offset > miniStream_.size() || miniStream_.size() - offset < take) break;
    out.insert(out.end(), miniStream_.data() + offset, miniStream_.data() + offset + take);
  }
}

std::vector<uint32_t> CompoundFile::Children(uint32_t entry) const {
  std::vector<uint32_t> children;
  const size_t n = entries_.size();
  if (entry >= n) return children;
  std::vector<bool> seen(n);
  std::vector<uint32_t> pending;
  uint32_t node = entries_[entry].child;
  for (;;) {
    // An in-order walk with an explicit stack follows left links down first, then emits the node
    // and takes its right link. `seen` lets each index be visited once, so a cycle in the links
    // ends the walk, and any index at or above the entry count ends a branch.
    while (node < n && !seen[node]) {
      seen[node] = true;
      pending.push_back(node);
      node = entries_[node].left;
    }
    if (pending.empty()) break;
    node = pending.back();
    pending.pop_back();
    // Absent entries are left out of the result, but their right links are still followed.
    if (entries_[node].type != CfbEntryType::Absent) children.push_back(node);
    node = entries_[node].right;
  }
  return children;
}

int32_t CompoundFile::Find(std::u16string_view path) const {
  // Paths resolve from the root entry, one slash-separated name per level, comparing names
  // ordinally without case: "a/b" finds a among the root's children, then b among a's.
  uint32_t current = 0;
  for (;;) {
    size_t slash = path.find(u'/');
    std::u16string_view name = path.substr(0, slash);
    bool found = false;
    for (uint32_t child : Children(current)) {
      if (Platform::CompareOrdinalIgnoreCase(entries_[child].name, name) == 0) {
        current = child;
        found = true;
        break;
      }
    }
    if (!found) return -1;
    if (slash == std::u16string_view::npos) return int32_t(current);
    path.remove_prefix(slash + 1);
  }
}

CfbReadResult CompoundFile::ReadStream(uint32_t entry, uint64_t maximum, std::vector<uint8_t>& out) const {
  out.clear();
  if (entry >= entries_.size() || entries_[entry].type != CfbEntryType::Stream) return CfbReadResult::NotFound;
  const CfbEntry& e = entries_[entry];
  // The declared size is checked before reading, so a stream over `maximum` reads nothing.
  if (e.size > maximum) return CfbReadResult::TooLarge;
  if (e.size < miniCutoff_) {
    ReadMiniChain(e.startSector, e.size, out);
  } else {
    ReadChain(e.startSector, e.size, out);
  }
  // Empty means a non-empty stream gave no bytes; a chain cut short but not empty still returns Ok
  // with fewer bytes than e.size.
  return out.empty() && e.size != 0 ? CfbReadResult::Empty : CfbReadResult::Ok;
}

CfbReadResult CompoundFile::ReadStream(std::u16string_view path, uint64_t maximum, std::vector<uint8_t>& out) const {
  int32_t entry = Find(path);
  if (entry < 0) {
    out.clear();
    return CfbReadResult::NotFound;
  }
  return ReadStream(uint32_t(entry), maximum, out);
}

}  // namespace Corvan::Search
