// docs.log, which makes the document table durable: an add record per stored
// version and a delete record per removal, appended in order, no header. The record
// functions and the replay that rebuilds a table at open are pure; DocumentLogFile
// is the store's open log.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "index/document_table.h"
#include "index/store_status.h"
#include "platform/env.h"

namespace Corvan::Search {

constexpr uint8_t kLogAddRecord = 1;
constexpr uint8_t kLogDeleteRecord = 2;
constexpr size_t kLogAddRecordFixedBytes = 41;  // followed by the path, UTF-16LE

// `path` is the stored (cut) path of the entry.
void AppendAddRecord(std::vector<uint8_t>& out, uint32_t id, const DocEntry& entry, std::u16string_view path);
void AppendDeleteRecord(std::vector<uint8_t>& out, uint32_t id);

// Appends the log's entries to `table` (which starts empty) and marks its deletions.
// False on an unknown record type, a record cut short, an add whose id is not the
// next one, or a delete of an id not yet added.
bool ReplayLog(Bytes log, DocumentTable& table);

// The open docs.log of a store. Records are appended at the log's length, which
// advances with every record; they are gathered in memory and written in batches
// of about 64 KiB and before every sync (nothing beyond the committed length counts
// until a manifest names it). A write that fails keeps its bytes and is retried with
// the next batch and before every sync, so a lost write never leaves a hole in the
// log that a manifest could commit. Writer thread only.
class DocumentLogFile {
 public:
  // Opens the log cut back to `committedLength` and reads those bytes into `committed`.
  StoreStatus Open(Platform::Env& env, std::u16string_view path, uint64_t committedLength, std::string* committed);
  // Reads the committed bytes without cutting or writing the file; the log then only
  // serves as "open" and takes no appends.
  StoreStatus OpenForReading(Platform::Env& env, std::u16string_view path, uint64_t committedLength,
                             std::string* committed);
  void Close();
  bool IsOpen() const { return file_ != nullptr; }
  uint64_t Length() const { return length_; }

  void Append(const std::vector<uint8_t>& record);
  // Writes any bytes whose write failed, then makes the log durable. Not ok when some
  // bytes are still unwritten or the sync failed.
  StoreStatus Sync();

 private:
  StoreStatus ReadCommitted(uint64_t committedLength, std::string* committed);
  Platform::IoStatus WriteUnwritten();

  std::u16string path_;
  std::unique_ptr<Platform::File> file_;
  uint64_t length_ = 0;
  std::vector<uint8_t> unwritten_;  // bytes from offset length_ - unwritten_.size()
};

}  // namespace Corvan::Search
