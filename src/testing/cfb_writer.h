// Test-side writer of compound files: storages and streams laid out in version 3
// (512-byte sectors) or version 4 (4,096-byte sectors), small streams in the mini
// stream, the FAT continued through DIFAT sectors when the header's 109 slots are not
// enough. The layout of the last file written is kept so tests can damage exactly
// the field they mean (a FAT entry, a sibling pointer, a start sector).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"

namespace Corvan::Testing {

class CfbWriter {
 public:
  explicit CfbWriter(uint16_t majorVersion = 3) : majorVersion_(majorVersion) {}

  // Storages on the way to `path` ('/'-separated, below the root) are created.
  void AddStream(std::u16string_view path, Bytes data);
  void AddStorage(std::u16string_view path);

  std::vector<uint8_t> Finish();

  // Layout of the file Finish returned last.
  uint32_t SectorSize() const { return majorVersion_ == 4 ? 4096 : 512; }
  size_t SectorOffset(uint32_t sector) const { return (size_t(sector) + 1) * SectorSize(); }
  // Byte offset of the FAT entry that holds the successor of `sector`.
  size_t FatEntryOffset(uint32_t sector) const;
  // Directory index of the entry at `path` ("" is the root).
  uint32_t EntryIndex(std::u16string_view path) const;
  size_t DirectoryRecordOffset(uint32_t index) const;
  uint32_t StartSector(std::u16string_view path) const;
  const std::vector<uint32_t>& FatSectors() const { return fatSectors_; }
  const std::vector<uint32_t>& DifatSectors() const { return difatSectors_; }

 private:
  struct Node {
    std::u16string name;
    bool storage = false;
    std::vector<uint8_t> data;
    std::vector<uint32_t> children;
    uint32_t left = 0xFFFFFFFF, right = 0xFFFFFFFF, child = 0xFFFFFFFF;
    uint32_t start = 0xFFFFFFFE;
  };

  uint32_t Ensure(std::u16string_view path, bool storage);
  uint32_t BuildTree(std::vector<uint32_t>& sorted, size_t begin, size_t end);

  uint16_t majorVersion_;
  std::vector<Node> nodes_{Node{u"Root Entry", true}};
  std::vector<uint32_t> fatSectors_;
  std::vector<uint32_t> difatSectors_;
  uint32_t directoryStart_ = 0;
};

}  // namespace Corvan::Testing
