#include "index/text_store.h"

#include <lz4.h>

#include <climits>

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
  if (s.ok()) length_.store(committedLength, std::memory_order_release);
  return s;
}

void TextStore::Close() {
  std::lock_guard lock(readMutex_);
  writer_.reset();
  reader_.reset();
  length_.store(0, std::memory_order_release);
  compressed_ = {};
}

StoreStatus TextStore::Append(std::u16string_view text, DocEntry& entry) {
  if (!writer_) return StoreStatus::Io(IoStatus::InvalidArgument, path_);
  const uint64_t offset = Length();
  entry.textOffset = offset;
  entry.compressedLength = 0;
  entry.textLength = 0;
  const uint64_t bytes = uint64_t(text.size()) * 2;
  if (text.empty() || bytes > LZ4_MAX_INPUT_SIZE) return {};
  // LZ4 reads bytes; the units go little-endian, which is how x86 holds them.
  compressed_.resize(size_t(LZ4_compressBound(int(bytes))));
  const int size = LZ4_compress_default(reinterpret_cast<const char*>(text.data()), compressed_.data(), int(bytes),
                                        int(compressed_.size()));
  if (size < 1) return {};
  if (IoStatus s = writer_->Write(offset, compressed_.data(), size_t(size)); s != IoStatus::Ok) {
    return StoreStatus::Io(s, path_);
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
    size_t got = 0;
    if (!reader_ || reader_->Read(entry.textOffset, compressed.data(), compressed.size(), &got) != IoStatus::Ok ||
        got != compressed.size()) {
      return {};
    }
  }
  std::u16string text(entry.textLength, u'\0');
  const int decoded =
      LZ4_decompress_safe(compressed.data(), reinterpret_cast<char*>(text.data()), int(compressed.size()), int(bytes));
  if (decoded < 0 || uint64_t(decoded) != bytes) return {};
  return text;
}

StoreStatus TextStore::Sync() { return StoreStatus::Io(writer_ ? writer_->Sync() : IoStatus::InvalidArgument, path_); }

}  // namespace Corvan::Search
