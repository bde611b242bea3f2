// TextStore: text.dat, the extracted text of every stored document version, each an
// LZ4 block of its UTF-16LE units, concatenated without header or padding. A
// document's entry locates its block (text offset, compressed length, text length).
//
// The writer thread appends through the write handle, gathering blocks in a buffer
// that is written out when full and before every sync, so a document costs no system
// call of its own; bytes past the last commit are cut off at the next open anyway.
// Any thread reads, from the buffer or through the one read handle, serialised by the
// text mutex. A block that cannot be read or decompressed reads as empty text.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "index/document.h"
#include "index/store_status.h"
#include "platform/env.h"

namespace Corvan::Search {

class TextStore {
 public:
  // Opens the file cut back to `committedLength`, and its read handle.
  StoreStatus Open(Platform::Env& env, std::u16string_view path, uint64_t committedLength);
  // Opens only the read handle, leaving the file as it is; Append then fails.
  StoreStatus OpenForReading(Platform::Env& env, std::u16string_view path, uint64_t committedLength);
  void Close();
  bool IsOpen() const { return writer_ != nullptr; }
  uint64_t Length() const { return length_.load(std::memory_order_acquire); }

  // Compresses `text` and appends it; sets the text fields of `entry`. Empty text
  // stores nothing (offset = length, both lengths 0). Not ok when a write failed;
  // then nothing has changed.
  StoreStatus Append(std::u16string_view text, DocEntry& entry);
  std::u16string Read(const DocEntry& entry) const;
  // Writes out the buffer and syncs the file.
  StoreStatus Sync();

  static constexpr size_t kBufferBytes = 0x100000;

 private:
  StoreStatus WriteOut();
  StoreStatus WriteAt(uint64_t offset, const char* data, size_t n);

  std::u16string path_;
  std::unique_ptr<Platform::File> writer_;
  std::unique_ptr<Platform::File> reader_;
  std::atomic<uint64_t> length_{0};  // written_ + what the buffer holds
  mutable std::mutex readMutex_;
  // The blocks after written_. Its memory never moves, so the writer may compress into
  // the part past what it holds while a reader copies from the part before.
  std::unique_ptr<char[]> buffer_;
  size_t buffered_ = 0;
  uint64_t written_ = 0;     // changed under readMutex_
  std::vector<char> large_;  // a block that does not fit the buffer, reused
};

}  // namespace Corvan::Search
