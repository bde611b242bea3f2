// docs.dat and paths.dat, which make the document table durable: one fixed-size
// record per stored version, and the paths those records point into. Both only grow;
// the manifest commits how much of each counts. Opening maps the committed part into
// a DocumentTable without reading it; the writer appends what the table gained since
// and syncs before each manifest. Writer thread only (the mapped views belong to the
// table).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "index/document_table.h"
#include "index/store_status.h"
#include "platform/env.h"

namespace Corvan::Search {

// Maps the first `count` records of `entriesPath` and `pathBytes` of `pathsPath` into
// `table` together with the manifest's deletions. Damaged when a file is missing or
// shorter than committed (or `pathBytes` is odd); the platform's status when a file
// cannot be mapped now. Nothing is written.
StoreStatus MapCommittedTable(Platform::Env& env, std::u16string_view entriesPath, std::u16string_view pathsPath,
                              uint32_t count, uint64_t pathBytes, std::vector<uint64_t> deleted, uint64_t deadBytes,
                              DocumentTable& table);

class DocumentFiles {
 public:
  // Opens (creating) both files for writing at the committed lengths; bytes beyond
  // them are overwritten by later appends and never cut, so a reader that maps the
  // files meanwhile is not disturbed. Damaged when a file is shorter than committed.
  StoreStatus Open(Platform::Env& env, std::u16string_view entriesPath, std::u16string_view pathsPath, uint32_t count,
                   uint64_t pathBytes);
  void Close();
  bool IsOpen() const { return entries_ != nullptr; }

  // Writes the records and path units `table` holds beyond the written ones, then
  // syncs both files. Not ok (nothing counted as written) when a write or sync failed;
  // the next call writes the same bytes again.
  StoreStatus Sync(const DocumentTable& table);
  uint32_t WrittenCount() const { return writtenCount_; }
  uint64_t WrittenPathBytes() const { return 2 * writtenUnits_; }

 private:
  std::u16string entriesPath_, pathsPath_;
  std::unique_ptr<Platform::File> entries_, paths_;
  uint32_t writtenCount_ = 0;
  uint64_t writtenUnits_ = 0;
};

}  // namespace Corvan::Search
