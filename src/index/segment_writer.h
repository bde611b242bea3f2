// SegmentWriter: writes one segment file from terms given in ascending term order.
//
// The file is written under its final name with ".tmp" appended and moved into place
// by Finish, so a segment file is complete whenever it exists under its final name.
// Encoded postings are held up to 4 MiB before they are written; the strings and the
// term table are held until Finish. On failure the caller removes both names.
// Lives for one flush or merge on the writer thread.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/env.h"

namespace Corvan::Search {

constexpr size_t kSegmentWriteBytes = 0x400000;

class SegmentWriter {
 public:
  SegmentWriter(Platform::Env& env, std::u16string finalPath);
  ~SegmentWriter();
  SegmentWriter(const SegmentWriter&) = delete;
  SegmentWriter& operator=(const SegmentWriter&) = delete;

  bool Create();
  // Adds a term (greater than the previous one) with its non-empty ascending ids.
  // False once any write has failed; the caller then stops adding.
  bool Add(std::string_view term, std::span<const uint32_t> ids);
  // Writes the rest, syncs, closes and moves the file to its final name.
  bool Finish();

  const std::u16string& finalPath() const { return finalPath_; }
  std::u16string TempPath() const { return finalPath_ + u".tmp"; }

 private:
  bool WriteAt(uint64_t offset, const std::vector<uint8_t>& bytes);
  bool Fail();

  Platform::Env& env_;
  std::u16string finalPath_;
  std::unique_ptr<Platform::File> file_;
  uint64_t dataOffset_ = 32;
  uint32_t termCount_ = 0;
  std::vector<uint8_t> pending_;
  std::vector<uint8_t> strings_;
  std::vector<uint8_t> table_;
  bool failed_ = false;
};

}  // namespace Corvan::Search
