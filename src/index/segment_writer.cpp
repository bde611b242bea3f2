#include "index/segment_writer.h"

#include "base/bytes.h"
#include "index/postings.h"
#include "index/segment.h"

namespace Corvan::Search {

using Platform::IoStatus;

SegmentWriter::SegmentWriter(Platform::Env& env, std::u16string finalPath)
    : env_(env), finalPath_(std::move(finalPath)) {}

SegmentWriter::~SegmentWriter() = default;

bool SegmentWriter::Create() {
  Platform::OpenOptions options{Platform::Access::Write, Platform::Disposition::CreateAlways, Platform::Share::None,
                                true};
  if (env_.OpenFile(TempPath(), options, &file_) != IoStatus::Ok) return Fail();
  pending_.reserve(kSegmentWriteBytes + 4096);
  return true;
}

bool SegmentWriter::Fail() {
  failed_ = true;
  file_.reset();
  return false;
}

bool SegmentWriter::WriteAt(uint64_t offset, const std::vector<uint8_t>& bytes) {
  if (bytes.empty()) return true;
  return file_->Write(offset, bytes.data(), bytes.size()) == IoStatus::Ok || Fail();
}

bool SegmentWriter::Add(std::string_view term, std::span<const uint32_t> ids) {
  if (failed_ || !file_) return false;
  const size_t before = pending_.size();
  EncodePostings(ids, pending_);
  const uint32_t encoded = uint32_t(pending_.size() - before);
  PutU64(table_, dataOffset_);
  PutU32(table_, encoded);
  PutU32(table_, uint32_t(strings_.size()));
  PutU32(table_, uint32_t(term.size()));
  PutU32(table_, uint32_t(ids.size()));
  strings_.insert(strings_.end(), term.begin(), term.end());
  dataOffset_ += encoded;
  ++termCount_;
  if (pending_.size() >= kSegmentWriteBytes) {
    if (!WriteAt(dataOffset_ - pending_.size(), pending_)) return false;
    pending_.clear();
  }
  return true;
}

bool SegmentWriter::Finish() {
  if (failed_ || !file_) return false;
  if (!WriteAt(dataOffset_ - pending_.size(), pending_)) return false;
  if (!WriteAt(dataOffset_, strings_)) return false;
  const uint64_t tableOffset = dataOffset_ + strings_.size();
  if (!WriteAt(tableOffset, table_)) return false;
  std::vector<uint8_t> header(kSegmentMagic, kSegmentMagic + 4);
  PutU32(header, kSegmentVersion);
  PutU32(header, termCount_);
  PutU32(header, 0);
  PutU64(header, tableOffset);
  PutU64(header, dataOffset_);
  if (!WriteAt(0, header)) return false;
  if (file_->Sync() != IoStatus::Ok) return Fail();
  file_.reset();
  if (env_.Move(TempPath(), finalPath_, true) != IoStatus::Ok) return Fail();
  return true;
}

}  // namespace Corvan::Search
