#include "index/text_store.h"

#include <lz4.h>

#include <climits>
#include <cstring>

#include "index/committed_file.h"

namespace Corvan::Search {

using Platform::IoStatus;

namespace {
// LZ4 turns one input byte into at most 255 output bytes (a match length extension
// byte), so a block claiming more is damaged; the check bounds the allocation.
constexpr uint64_t kMaxExpansion = 255;
}  // namespace

StoreStatus TextStore::Open(Platform::Env& env, std::u16string_view path, uint64_t committedLength) {
  Close();
  StoreStatus s = OpenCommittedFile(env, path, committedLength, &writer_);
  if (s.ok()) s = OpenForReading(env, path, committedLength);
  if (!s.ok()) Close();
  return s;
}

StoreStatus TextStore::OpenForReading(Platform::Env& env, std::u16string_view path, uint64_t committedLength) {
  path_ = path;
  StoreStatus s = OpenCommittedFileForReading(env, path, committedLength, &reader_);
  if (s.ok()) {
    std::lock_guard lock(readMutex_);
    written_ = committedLength;
    length_.store(committedLength, std::memory_order_release);
  }
  return s;
}

// What the buffer holds is past the last commit, so closing may drop it.
void TextStore::Close() {
  std::lock_guard lock(readMutex_);
  writer_.reset();
  reader_.reset();
  length_.store(0, std::memory_order_release);
  written_ = 0;
  buffered_ = 0;
  buffer_.reset();
  large_ = {};
}

StoreStatus TextStore::WriteAt(uint64_t offset, const char* data, size_t n) {
  return StoreStatus::Io(writer_->Write(offset, data, n), path_);
}

// The blocks go to the file first; only then do readers turn to it for them.
StoreStatus TextStore::WriteOut() {
  if (buffered_ == 0) return {};
  if (StoreStatus s = WriteAt(written_, buffer_.get(), buffered_); !s.ok()) return s;
  std::lock_guard lock(readMutex_);
  written_ += buffered_;
  buffered_ = 0;
  return {};
}

StoreStatus TextStore::Append(std::u16string_view text, DocEntry& entry) {
  if (!writer_) return StoreStatus::Io(IoStatus::InvalidArgument, path_);
  const uint64_t offset = Length();
  entry.textOffset = offset;
  entry.compressedLength = 0;
  entry.textLength = 0;
  const uint64_t bytes = uint64_t(text.size()) * 2;
  if (text.empty() || bytes > LZ4_MAX_INPUT_SIZE) return {};
  const size_t bound = size_t(LZ4_compressBound(int(bytes)));
  if (bound > kBufferBytes - buffered_) {
    if (StoreStatus s = WriteOut(); !s.ok()) return s;
  }
  const bool inBuffer = bound <= kBufferBytes;
  if (inBuffer && !buffer_) buffer_.reset(new char[kBufferBytes]);
  if (!inBuffer) large_.resize(bound);
  char* out = inBuffer ? buffer_.get() + buffered_ : large_.data();
  // LZ4 reads bytes; the units go little-endian, which is how x86 holds them.
  const int size = LZ4_compress_default(reinterpret_cast<const char*>(text.data()), out, int(bytes), int(bound));
  if (size < 1) return {};
  if (inBuffer) {
    buffered_ += size_t(size);
  } else if (StoreStatus s = WriteAt(offset, out, size_t(size)); s.ok()) {
    std::lock_guard lock(readMutex_);
    written_ += size_t(size);
  } else {
    return s;
  }
  length_.store(offset + uint64_t(size), std::memory_order_release);
  entry.compressedLength = uint32_t(size);
  entry.textLength = uint32_t(text.size());
  return {};
}

std::u16string TextStore::Read(const DocEntry& entry) const {
  const uint64_t bytes = uint64_t(entry.textLength) * 2;
  if (entry.textLength == 0 || entry.compressedLength == 0 || bytes > INT_MAX || entry.compressedLength > INT_MAX ||
      bytes > uint64_t(entry.compressedLength) * kMaxExpansion || entry.textOffset > Length() ||
      Length() - entry.textOffset < entry.compressedLength) {
    return {};
  }
  std::vector<char> compressed(entry.compressedLength);
  {
    std::lock_guard lock(readMutex_);
    if (entry.textOffset >= written_) {
      // Still in the buffer, whole: the length checked above counts only whole blocks.
      if (!buffer_) return {};
      std::memcpy(compressed.data(), buffer_.get() + (entry.textOffset - written_), compressed.size());
    } else {
      size_t got = 0;
      if (!reader_ || reader_->Read(entry.textOffset, compressed.data(), compressed.size(), &got) != IoStatus::Ok ||
          got != compressed.size()) {
        return {};
      }
    }
  }
  std::u16string text(entry.textLength, u'\0');
  const int decoded =
      LZ4_decompress_safe(compressed.data(), reinterpret_cast<char*>(text.data()), int(compressed.size()), int(bytes));
  if (decoded < 0 || uint64_t(decoded) != bytes) return {};
  return text;
}

StoreStatus TextStore::Sync() {
  if (!writer_) return StoreStatus::Io(IoStatus::InvalidArgument, path_);
  if (StoreStatus s = WriteOut(); !s.ok()) return s;
  return StoreStatus::Io(writer_->Sync(), path_);
}

}  // namespace Corvan::Search
