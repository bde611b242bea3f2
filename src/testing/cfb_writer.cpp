/*
 * Builds a compound file in memory for tests. AddStream and AddStorage grow a tree of named nodes
 * under the root, and Finish lays the tree out in a single pass. Finish turns each node's child
 * list into a balanced binary tree of siblings. It packs streams under 4,096 bytes into 64-byte
 * mini sectors, places the directory, mini FAT, mini stream and larger streams in consecutive
 * sectors, and then appends the FAT and any DIFAT sectors. Finish also stores the directory start,
 * the FAT and DIFAT sector numbers and each node's start, so the offset helpers and StartSector
 * describe only the file Finish produced last.
 */
#include "testing/cfb_writer.h"

#include <algorithm>
#include <stdexcept>

namespace Corvan::Testing {
namespace {

// Markers stored in FAT and mini FAT entries in place of a next-sector number: unused, last sector
// of a chain, a sector of the FAT itself, and a DIFAT sector.
constexpr uint32_t kFree = 0xFFFFFFFF;
constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kFatSector = 0xFFFFFFFD;
constexpr uint32_t kDifatSector = 0xFFFFFFFC;
// Streams shorter than this go to the mini stream; the same value is written into the header so a
// reader makes the same split.
constexpr uint32_t kMiniCutoff = 4096;

// Only ASCII letters are folded; every other unit compares by its raw value.
char16_t AsciiUpper(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - 32) : c; }

// Directory order of siblings: shorter names first, then by upper-cased units.
bool SiblingLess(const std::u16string& a, const std::u16string& b) {
  // Length decides first, so "AB" sorts before "abc"; "ab" and "AB" compare equal.
  if (a.size() != b.size()) return a.size() < b.size();
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return AsciiUpper(a[i]) < AsciiUpper(b[i]);
  }
  return false;
}

// Rounds the size up to the next multiple and zero-fills the new bytes; with a multiple of 64, 70
// bytes become 128, while 128 bytes stay as they are.
void PadTo(std::vector<uint8_t>& v, size_t multiple) { v.resize((v.size() + multiple - 1) / multiple * multiple, 0); }

}  // namespace

// Walks the path one name at a time from the root (index 0), reusing a child with exactly that
// name or appending a new node. Every name before the last becomes a storage, and only the last
// takes `storage`. An existing node keeps the kind it was created with. An empty path returns the
// root. A trailing slash, as in "A/", ends the walk after "A" and makes it a storage.
uint32_t CfbWriter::Ensure(std::u16string_view path, bool storage) {
  uint32_t current = 0;
  while (!path.empty()) {
    size_t slash = path.find(u'/');
    std::u16string name(path.substr(0, slash));
    bool last = slash == std::u16string_view::npos;
    uint32_t found = kFree;
    for (uint32_t c : nodes_[current].children) {
      if (nodes_[c].name == name) found = c;
    }
    if (found == kFree) {
      found = uint32_t(nodes_.size());
      // New nodes take their links and their kEndOfChain start from the Node defaults until Finish
      // sets them.
      nodes_.push_back(Node{name, last ? storage : true});
      nodes_[current].children.push_back(found);
    }
    current = found;
    path = last ? std::u16string_view() : path.substr(slash + 1);
  }
  return current;
}

void CfbWriter::AddStream(std::u16string_view path, Bytes data) {
  Node& node = nodes_[Ensure(path, false)];
  // Adding the same path again replaces the earlier data.
  node.data.assign(data.begin(), data.end());
}

void CfbWriter::AddStorage(std::u16string_view path) { Ensure(path, true); }

// Makes the middle of the sorted range the subtree root and recurses on each half; an empty range
// yields kFree. With children [a, b, c], b becomes the root, with a on its left and c on its
// right.
uint32_t CfbWriter::BuildTree(std::vector<uint32_t>& sorted, size_t begin, size_t end) {
  if (begin >= end) return kFree;
  size_t middle = begin + (end - begin) / 2;
  Node& node = nodes_[sorted[middle]];
  node.left = BuildTree(sorted, begin, middle);
  node.right = BuildTree(sorted, middle + 1, end);
  return sorted[middle];
}

std::vector<uint8_t> CfbWriter::Finish() {
  const uint32_t ss = SectorSize();
  const uint32_t perSector = ss / 4;
  // Links are reset here so that a second Finish rebuilds them instead of keeping stale ones.
  for (Node& node : nodes_) node.left = node.right = node.child = kFree;
  for (size_t i = 0; i < nodes_.size(); ++i) {
    // Sorting a copy leaves `children` in insertion order for Ensure and EntryIndex.
    std::vector<uint32_t> sorted = nodes_[i].children;
    std::sort(sorted.begin(), sorted.end(),
              [&](uint32_t a, uint32_t b) { return SiblingLess(nodes_[a].name, nodes_[b].name); });
    nodes_[i].child = BuildTree(sorted, 0, sorted.size());
  }

  std::vector<uint8_t> mini;
  std::vector<uint32_t> miniFat;
  for (Node& node : nodes_) {
    // Storages (the root among them) are skipped, and so are empty streams, which keep start
    // kEndOfChain; streams at or above the cutoff get regular sectors below.
    if (node.storage || node.data.empty() || node.data.size() >= kMiniCutoff) continue;
    // Each stream's mini sectors are contiguous, and `mini` is padded to 64 bytes per stream, so
    // the mini FAT index is also the stream's mini sector number. A 100-byte stream takes 2
    // entries: start, which points to start+1, and start+1, which ends the chain.
    node.start = uint32_t(miniFat.size());
    size_t count = (node.data.size() + 63) / 64;
    for (size_t i = 0; i < count; ++i) miniFat.push_back(i + 1 < count ? node.start + uint32_t(i) + 1 : kEndOfChain);
    mini.insert(mini.end(), node.data.begin(), node.data.end());
    PadTo(mini, 64);
  }

  // Directory first, then the mini FAT and the mini stream, then the regular streams,
  // so a test that cuts the FAT short still finds the directory.
  std::vector<uint8_t> body;
  std::vector<uint32_t> fat;
  // Reserves ceil(bytes/ss) contiguous sectors, chains each one to the next and the last to
  // kEndOfChain, and returns the first. With ss 512, 1,300 bytes take 3 sectors. Zero bytes
  // reserve nothing. Sector numbers equal FAT indices because the body starts right after the
  // one-sector header.
  auto place = [&](size_t bytes) -> uint32_t {
    if (bytes == 0) return kEndOfChain;
    uint32_t start = uint32_t(fat.size());
    size_t count = (bytes + ss - 1) / ss;
    for (size_t i = 0; i < count; ++i) fat.push_back(i + 1 < count ? start + uint32_t(i) + 1 : kEndOfChain);
    body.resize(body.size() + count * ss, 0);
    return start;
  };
  auto fill = [&](uint32_t start, const std::vector<uint8_t>& data) {
    std::copy(data.begin(), data.end(), body.begin() + size_t(start) * ss);
  };
  // Directory records are 128 bytes each, 4 per 512-byte sector; with 5 nodes, 640 bytes round up
  // to 1,024.
  const size_t directoryBytes = (nodes_.size() * 128 + ss - 1) / ss * ss;
  // The directory is placed first, so it starts at sector 0.
  directoryStart_ = place(directoryBytes);
  std::vector<uint8_t> miniFatBytes;
  for (uint32_t v : miniFat) PutU32(miniFatBytes, v);
  uint32_t miniFatStart = place(miniFatBytes.size());
  fill(miniFatStart, miniFatBytes);
  // This count is zero when there are no small streams, and the header then stores kEndOfChain as
  // the mini FAT start.
  uint32_t miniFatSectors = uint32_t((miniFatBytes.size() + ss - 1) / ss);
  // The root entry's start and size describe the mini stream itself.
  nodes_[0].start = place(mini.size());
  fill(nodes_[0].start, mini);
  for (Node& node : nodes_) {
    if (node.storage || node.data.size() < kMiniCutoff) continue;
    node.start = place(node.data.size());
    fill(node.start, node.data);
  }

  std::vector<uint8_t> directory;
  for (size_t i = 0; i < nodes_.size(); ++i) {
    const Node& node = nodes_[i];
    if (node.name.size() > 31) throw std::invalid_argument("compound file names hold at most 31 units");
    size_t base = directory.size();
    directory.resize(base + 128, 0);
    uint8_t* r = directory.data() + base;
    for (size_t k = 0; k < node.name.size(); ++k) {
      // The name is written UTF-16LE; the zero fill supplies the terminating null.
      r[2 * k] = uint8_t(node.name[k]);
      r[2 * k + 1] = uint8_t(node.name[k] >> 8);
    }
    // The length is in bytes and includes the null: "Root Entry" has 10 units, giving 22.
    r[64] = uint8_t((node.name.size() + 1) * 2);
    // Type 5 marks the root, 1 a storage and 2 a stream; every entry is then marked black.
    r[66] = i == 0 ? 5 : node.storage ? 1 : 2;
    r[67] = 1;
    StoreU32(r + 68, node.left);
    StoreU32(r + 72, node.right);
    StoreU32(r + 76, node.child);
    uint64_t size = i == 0 ? mini.size() : node.data.size();
    // Storages other than the root store start 0; streams store their mini or regular start
    // sector.
    StoreU32(r + 116, i == 0 || !node.storage ? node.start : 0);
    StoreU64(r + 120, size);
  }
  // The last directory sector is filled with unused records whose three links are kFree.
  while (directory.size() < directoryBytes) {
    size_t base = directory.size();
    directory.resize(base + 128, 0);
    StoreU32(directory.data() + base + 68, kFree);
    StoreU32(directory.data() + base + 72, kFree);
    StoreU32(directory.data() + base + 76, kFree);
  }
  fill(directoryStart_, directory);

  // The FAT must also cover its own sectors and the DIFAT sectors.
  const uint32_t dataSectors = uint32_t(fat.size());
  // The FAT has to cover its own sectors and the DIFAT sectors, so the counts are iterated until
  // they stop changing. Each DIFAT sector holds perSector-1 FAT numbers beyond the header's 109.
  // With version 3 and 300 data sectors: 301 total sectors give 3 FAT sectors, then 303 total
  // sectors still give 3, so the loop stops.
  uint32_t fatCount = 1, difatCount = 0;
  for (;;) {
    uint32_t total = dataSectors + fatCount + difatCount;
    uint32_t f = (total + perSector - 1) / perSector;
    uint32_t d = f > 109 ? (f - 109 + perSector - 2) / (perSector - 1) : 0;
    if (f == fatCount && d == difatCount) break;
    fatCount = f;
    difatCount = d;
  }
  fatSectors_.clear();
  difatSectors_.clear();
  // FAT sectors follow the data sectors, and DIFAT sectors follow them; each one gets its own
  // marker in the FAT.
  for (uint32_t i = 0; i < fatCount; ++i) {
    fatSectors_.push_back(dataSectors + i);
    fat.push_back(kFatSector);
  }
  for (uint32_t i = 0; i < difatCount; ++i) {
    difatSectors_.push_back(dataSectors + fatCount + i);
    fat.push_back(kDifatSector);
  }
  // Pads the FAT to whole sectors with free entries.
  fat.resize(size_t(fatCount) * perSector, kFree);

  // The header takes one whole sector, which is why SectorOffset adds one.
  std::vector<uint8_t> out(ss, 0);
  const uint8_t signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  std::copy(signature, signature + 8, out.begin());
  uint8_t* h = out.data();
  h[24] = 0x3E;
  h[26] = uint8_t(majorVersion_);
  h[28] = 0xFE;
  h[29] = 0xFF;
  // Sector shift 12 gives 4,096-byte sectors and 9 gives 512; the mini sector shift of 6 gives 64
  // bytes.
  h[30] = majorVersion_ == 4 ? 12 : 9;
  h[32] = 6;
  // Only version 4 records the directory sector count; version 3 leaves it zero.
  if (majorVersion_ == 4) StoreU32(h + 40, uint32_t(directoryBytes / ss));
  StoreU32(h + 44, fatCount);
  StoreU32(h + 48, directoryStart_);
  StoreU32(h + 56, kMiniCutoff);
  StoreU32(h + 60, miniFatSectors ? miniFatStart : kEndOfChain);
  StoreU32(h + 64, miniFatSectors);
  StoreU32(h + 68, difatCount ? difatSectors_[0] : kEndOfChain);
  StoreU32(h + 72, difatCount);
  // The header holds the first 109 FAT sector numbers; unused slots are free.
  for (uint32_t i = 0; i < 109; ++i) StoreU32(h + 76 + 4 * i, i < fatCount ? fatSectors_[i] : kFree);

  out.insert(out.end(), body.begin(), body.end());
  for (uint32_t v : fat) PutU32(out, v);
  size_t next = 109;
  for (uint32_t i = 0; i < difatCount; ++i) {
    // Each DIFAT sector continues the list from the 110th FAT sector, and its last slot links to
    // the next DIFAT sector or ends the chain.
    for (uint32_t k = 0; k + 1 < perSector; ++k, ++next) PutU32(out, next < fatCount ? fatSectors_[next] : kFree);
    PutU32(out, i + 1 < difatCount ? difatSectors_[i + 1] : kEndOfChain);
  }
  return out;
}

// The FAT sector holding the entry is sector/perSector. With version 3, sector 300 uses
// fatSectors_[2], entry 44. `at` throws past the last FAT sector.
size_t CfbWriter::FatEntryOffset(uint32_t sector) const {
  uint32_t perSector = SectorSize() / 4;
  return SectorOffset(fatSectors_.at(sector / perSector)) + 4 * (sector % perSector);
}

// Uses the same walk as Ensure but never creates nodes, and throws on a missing name.
uint32_t CfbWriter::EntryIndex(std::u16string_view path) const {
  uint32_t current = 0;
  while (!path.empty()) {
    size_t slash = path.find(u'/');
    std::u16string_view name = path.substr(0, slash);
    uint32_t found = kFree;
    for (uint32_t c : nodes_[current].children) {
      if (nodes_[c].name == name) found = c;
    }
    if (found == kFree) throw std::invalid_argument("no such compound file entry");
    current = found;
    path = slash == std::u16string_view::npos ? std::u16string_view() : path.substr(slash + 1);
  }
  return current;
}

size_t CfbWriter::DirectoryRecordOffset(uint32_t index) const {
  uint32_t perSector = SectorSize() / 128;
  // Relies on the directory being contiguous from directoryStart_. With version 3, index 5 is in
  // sector directoryStart_+1, 128 bytes in.
  return SectorOffset(directoryStart_ + index / perSector) + 128 * (index % perSector);
}

// For a small stream this is a mini sector number, not a regular sector.
uint32_t CfbWriter::StartSector(std::u16string_view path) const { return nodes_[EntryIndex(path)].start; }

}  // namespace Corvan::Testing
