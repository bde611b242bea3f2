/*
 * Writes a segment file in one pass over ascending terms. Encoded postings gather in pending_ and
 * are written at their file offset once 4 MiB are held, while each term's 12-byte entry and string
 * bytes go to two Spill buffers that overflow into scratch files. Finish writes the last postings
 * and copies the strings, then the table, behind them. It writes the header last, once the offsets
 * and count are known, then syncs and moves the temporary file into place. After the first failure
 * the file is dropped and later calls return false.
 */
#include "index/segment_writer.h"

#include <algorithm>
#include <cstring>

#include "base/bytes.h"
#include "index/postings.h"
#include "index/segment.h"

namespace Corvan::Search {

using Platform::IoStatus;

SegmentWriter::Spill::~Spill() {
  // Only a spill that opened its scratch file has one to remove; the handle is released before the
  // removal.
  if (file_) {
    file_.reset();
    env_.RemoveFile(path_);
  }
}

// Opens the scratch file when it is first needed and writes out what is held.
StoreStatus SegmentWriter::Spill::WriteOut() {
  // ReadWrite because CopyTo reads the file back; CreateAlways discards any earlier scratch file
  // of the same name.
  if (!file_) {
    Platform::OpenOptions options{Platform::Access::ReadWrite, Platform::Disposition::CreateAlways,
                                  Platform::Share::None, true};
    if (IoStatus s = env_.OpenFile(path_, options, &file_); s != IoStatus::Ok) return StoreStatus::Io(s, path_);
  }
  // Returning only after the open matters, because AppendLarge writes through file_ even when
  // nothing was held.
  if (used_ == 0) return {};
  // Each write lands at spilled_, so the scratch file keeps the bytes in the order they were
  // appended.
  if (IoStatus s = file_->Write(spilled_, buffer_.get(), used_); s != IoStatus::Ok) return StoreStatus::Io(s, path_);
  spilled_ += used_;
  used_ = 0;
  return {};
}

// Bytes that do not fit beside what is held (only a damaged input's term can be that
// long): what is held goes out first, then they are written as they are.
StoreStatus SegmentWriter::Spill::AppendLarge(const void* data, size_t n) {
  if (StoreStatus s = WriteOut(); !s.ok()) return s;
  if (IoStatus s = file_->Write(spilled_, data, n); s != IoStatus::Ok) return StoreStatus::Io(s, path_);
  spilled_ += n;
  return {};
}

StoreStatus SegmentWriter::Spill::CopyTo(Platform::File& target, std::u16string_view targetPath, uint64_t offset) {
  std::vector<uint8_t> piece;
  for (uint64_t done = 0; done < spilled_;) {
    // E.g. 5 MiB spilled is copied as a 4 MiB piece and then a 1 MiB piece.
    piece.resize(size_t(std::min<uint64_t>(kSegmentWriteBytes, spilled_ - done)));
    size_t got = 0;
    if (IoStatus s = file_->Read(done, piece.data(), piece.size(), &got); s != IoStatus::Ok) {
      return StoreStatus::Io(s, path_);
    }
    // A short read of the scratch file counts as damage rather than an I/O error.
    if (got != piece.size()) return StoreStatus::Damaged(path_);
    if (IoStatus s = target.Write(offset + done, piece.data(), piece.size()); s != IoStatus::Ok) {
      return StoreStatus::Io(s, targetPath);
    }
    done += piece.size();
  }
  if (used_ == 0) return {};
  // The held bytes were appended last, so they go after everything that was spilled.
  return StoreStatus::Io(target.Write(offset + spilled_, buffer_.get(), used_), targetPath);
}

SegmentWriter::SegmentWriter(Platform::Env& env, std::u16string finalPath)
    : env_(env),
      finalPath_(std::move(finalPath)),
      strings_(env, finalPath_ + u".strings.tmp"),
      table_(env, finalPath_ + u".table.tmp") {}

SegmentWriter::~SegmentWriter() = default;

bool SegmentWriter::Create() {
  Platform::OpenOptions options{Platform::Access::Write, Platform::Disposition::CreateAlways, Platform::Share::None,
                                true};
  if (IoStatus s = env_.OpenFile(TempPath(), options, &file_); s != IoStatus::Ok) {
    return Fail(StoreStatus::Io(s, TempPath()));
  }
  // Capacity for one full piece and a little more, since pending_ is written out only after it
  // reaches 4 MiB.
  pending_.reserve(kSegmentWriteBytes + 4096);
  return true;
}

bool SegmentWriter::Fail(StoreStatus why) {
  // Keeps only the first failure; dropping file_ makes every later Add and Finish return false.
  if (failure_.ok()) failure_ = std::move(why);
  file_.reset();
  return false;
}

bool SegmentWriter::WriteAt(uint64_t offset, const std::vector<uint8_t>& bytes) {
  if (bytes.empty()) return true;
  IoStatus s = file_->Write(offset, bytes.data(), bytes.size());
  return s == IoStatus::Ok || Fail(StoreStatus::Io(s, TempPath()));
}

bool SegmentWriter::Add(std::string_view term, std::span<const uint32_t> ids) {
  if (!failure_.ok() || !file_) return false;
  const size_t before = pending_.size();
  EncodePostings(ids, pending_);
  return AddEntry(term, before);
}

bool SegmentWriter::AddEncoded(std::string_view term, Bytes list) {
  if (!failure_.ok() || !file_) return false;
  const size_t before = pending_.size();
  pending_.insert(pending_.end(), list.begin(), list.end());
  return AddEntry(term, before);
}

bool SegmentWriter::AddEntry(std::string_view term, size_t before) {
  const size_t encoded = pending_.size() - before;
  uint8_t entry[kSegmentEntryBytes];
  // The list's file offset, known now because dataOffset_ counts every byte added so far; its end
  // is implied by the next entry's start, or by the strings offset for the last entry.
  StoreU64(entry, dataOffset_);
  // The offset counts from the start of the strings area, which is how Term reads it.
  StoreU32(entry + 8, uint32_t(strings_.size()));
  if (StoreStatus s = table_.Append(entry, sizeof entry); !s.ok()) return Fail(s);
  if (StoreStatus s = strings_.Append(term.data(), term.size()); !s.ok()) return Fail(s);
  dataOffset_ += encoded;
  ++termCount_;
  if (pending_.size() >= kSegmentWriteBytes) {
    // dataOffset_ minus what is held gives the file offset of the first held byte: starting at 32
    // and adding 4,194,400 bytes, they are written at 32.
    if (!WriteAt(dataOffset_ - pending_.size(), pending_)) return false;
    pending_.clear();
  }
  return true;
}

bool SegmentWriter::Finish() {
  if (!failure_.ok() || !file_) return false;
  // The remaining postings end at dataOffset_, which then becomes the strings offset.
  if (!WriteAt(dataOffset_ - pending_.size(), pending_)) return false;
  const uint64_t tableOffset = dataOffset_ + strings_.size();
  if (StoreStatus s = strings_.CopyTo(*file_, TempPath(), dataOffset_); !s.ok()) return Fail(s);
  if (StoreStatus s = table_.CopyTo(*file_, TempPath(), tableOffset); !s.ok()) return Fail(s);
  // The header goes last because the count and the offsets are known only now; its fields sit
  // where Open reads them.
  std::vector<uint8_t> header(kSegmentMagic, kSegmentMagic + 4);
  PutU32(header, kSegmentVersion);
  PutU32(header, termCount_);
  PutU32(header, 0);
  PutU64(header, tableOffset);
  PutU64(header, dataOffset_);
  if (!WriteAt(0, header)) return false;
  // The file is synced and closed before the move, so the final name only ever refers to complete
  // data.
  if (IoStatus s = file_->Sync(); s != IoStatus::Ok) return Fail(StoreStatus::Io(s, TempPath()));
  file_.reset();
  if (IoStatus s = env_.Move(TempPath(), finalPath_, true); s != IoStatus::Ok) {
    return Fail(StoreStatus::Io(s, finalPath_));
  }
  return true;
}

}  // namespace Corvan::Search
