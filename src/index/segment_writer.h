// SegmentWriter: writes one segment file from terms given in ascending term order.
//
// The file is written under its final name with ".tmp" appended and moved into place
// by Finish, so a segment file is complete whenever it exists under its final name.
// Memory stays flat however many terms a segment gets: encoded postings are written
// in pieces of 4 MiB, and the strings and the term table, which follow the postings
// in the file, are spilled in pieces of 4 MiB to two scratch files beside it
// (".strings.tmp", ".table.tmp") and copied into place by Finish. The scratch files
// go with the writer; on failure the caller removes the final and ".tmp" names.
// Lives for one flush or merge on the writer thread.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "index/store_status.h"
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
  // Adds a term with a list already encoded (as EncodePostings would), not empty.
  bool AddEncoded(std::string_view term, Bytes list);
  // Writes the rest, syncs, closes and moves the file to its final name.
  bool Finish();
  // Why the writer failed (the first failure), ok while it has not.
  const StoreStatus& Failure() const { return failure_; }

 private:
  // Bytes held up to 4 MiB, then written to a scratch file.
  class Spill {
   public:
    Spill(Platform::Env& env, std::u16string path) : env_(env), path_(std::move(path)) {}
    ~Spill();
    // Called for every term with a few bytes, so the common case is a copy in line;
    // not ok when a full buffer could not be written.
    StoreStatus Append(const void* data, size_t n) {
      if (n > kSpillRoom - used_) return AppendLarge(data, n);
      std::memcpy(buffer_.get() + used_, data, n);
      used_ += n;
      return used_ < kSegmentWriteBytes ? StoreStatus() : WriteOut();
    }
    uint64_t size() const { return spilled_ + used_; }
    // Writes everything held at `offset` of `target` (the file at `targetPath`).
    StoreStatus CopyTo(Platform::File& target, std::u16string_view targetPath, uint64_t offset);

   private:
    // Room for a full buffer and one more term's bytes; allocated untouched, so only
    // what is written takes memory.
    static constexpr size_t kSpillRoom = kSegmentWriteBytes + 0x10000;
    StoreStatus WriteOut();
    StoreStatus AppendLarge(const void* data, size_t n);

    Platform::Env& env_;
    std::u16string path_;
    std::unique_ptr<Platform::File> file_;
    std::unique_ptr<uint8_t[]> buffer_{new uint8_t[kSpillRoom]};
    size_t used_ = 0;
    uint64_t spilled_ = 0;
  };

  std::u16string TempPath() const { return finalPath_ + u".tmp"; }
  bool WriteAt(uint64_t offset, const std::vector<uint8_t>& bytes);
  // Records the term whose list was appended to pending_ from `before` on.
  bool AddEntry(std::string_view term, size_t before);
  bool Fail(StoreStatus why);

  Platform::Env& env_;
  std::u16string finalPath_;
  std::unique_ptr<Platform::File> file_;
  uint64_t dataOffset_ = 32;
  uint32_t termCount_ = 0;
  std::vector<uint8_t> pending_;
  Spill strings_;
  Spill table_;
  StoreStatus failure_;
};

}  // namespace Corvan::Search
