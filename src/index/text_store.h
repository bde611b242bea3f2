// TextStore: text.dat, the extracted text of every stored document version, each an
// LZ4 block of its UTF-16LE units, concatenated without header or padding. A
// document's entry locates its block (text offset, compressed length, text length).
//
// The writer thread appends through the write handle; any thread reads through the
// one read handle, serialised by the store's text mutex. A block that cannot be read
// or decompressed reads as empty text.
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
  // stores nothing (offset = length, both lengths 0). Not ok when the write failed;
  // then nothing has changed.
  StoreStatus Append(std::u16string_view text, DocEntry& entry);
  std::u16string Read(const DocEntry& entry) const;
  StoreStatus Sync();

 private:
  std::u16string path_;
  std::unique_ptr<Platform::File> writer_;
  std::unique_ptr<Platform::File> reader_;
  std::atomic<uint64_t> length_{0};
  mutable std::mutex readMutex_;
  std::vector<char> compressed_;  // writer's buffer, reused
};

}  // namespace Corvan::Search
