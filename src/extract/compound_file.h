// A read-only view of a compound file (a small file system of storages and streams
// in fixed-size sectors, chained through an allocation table) held in memory.
//
// The object refers into the caller's buffer and is valid only while that buffer
// lives. Every sector is checked against the buffer and every chain walk is bounded,
// so a damaged or hostile file costs time and memory linear in its size: damaged
// tables shorten streams instead of failing the file. An opened file is not changed
// again; its const methods may be called from any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"

namespace Corvan::Search {

enum class CfbReadResult : uint8_t {
  Ok = 0,
  NotFound = 1,  // no such entry, or the entry is not a stream
  Empty = 2,     // the entry declares a size but nothing could be read
  TooLarge = 3,  // the declared size is above the caller's maximum; nothing was read
};

enum class CfbEntryType : uint8_t {
  Absent = 0,  // unused, lock bytes, property or anything unrecognised
  Storage = 1,
  Stream = 2,
  Root = 5,
};

struct CfbEntry {
  std::u16string name;
  CfbEntryType type = CfbEntryType::Absent;
  uint32_t left = 0xFFFFFFFF;
  uint32_t right = 0xFFFFFFFF;
  uint32_t child = 0xFFFFFFFF;
  uint32_t startSector = 0;
  uint64_t size = 0;
};

class CompoundFile {
 public:
  // Empty when the header is wrong, the FAT is empty, the directory holds no
  // complete record or its first record is not the root.
  static std::optional<CompoundFile> Open(Bytes bytes);

  uint32_t SectorSize() const { return sectorSize_; }
  uint32_t MiniCutoff() const { return miniCutoff_; }
  // The directory in stored order; index 0 is the root.
  const std::vector<CfbEntry>& Entries() const { return entries_; }

  // The children of `entry` in the order of its sibling tree (left, node, right).
  // Absent entries are walked through but not listed; each entry is listed once
  // even when the tree is cyclic.
  std::vector<uint32_t> Children(uint32_t entry) const;

  // The entry at a '/'-separated path below the root, names compared ordinally
  // without regard to case; -1 when there is none.
  int32_t Find(std::u16string_view path) const;

  // Copies a stream into `out` (emptied first). A broken chain gives a shorter
  // stream with `Ok`.
  CfbReadResult ReadStream(uint32_t entry, uint64_t maximum, std::vector<uint8_t>& out) const;
  CfbReadResult ReadStream(std::u16string_view path, uint64_t maximum, std::vector<uint8_t>& out) const;

 private:
  explicit CompoundFile(Bytes bytes) : bytes_(bytes) {}

  bool ReadHeader();
  bool ReadFat();
  bool ReadDirectory();
  void ReadMiniStream();
  void ReadChain(uint32_t start, uint64_t length, std::vector<uint8_t>& out) const;
  void ReadMiniChain(uint32_t start, uint64_t length, std::vector<uint8_t>& out) const;
  bool SectorInside(uint32_t sector) const;

  Bytes bytes_;
  uint32_t sectorSize_ = 512;
  uint16_t majorVersion_ = 3;
  uint32_t miniCutoff_ = 4096;
  uint32_t fatSectorCount_ = 0;
  uint32_t firstDirectorySector_ = 0;
  uint32_t firstMiniFatSector_ = 0;
  uint32_t miniFatSectorCount_ = 0;
  uint32_t firstDifatSector_ = 0;
  uint32_t difatSectorCount_ = 0;
  std::vector<uint32_t> fat_;
  std::vector<uint32_t> miniFat_;
  std::vector<CfbEntry> entries_;
  std::vector<uint8_t> miniStream_;
};

}  // namespace Corvan::Search
