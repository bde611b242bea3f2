// docs.log, which made the document table durable before the table had files of its
// own (docs.dat, paths.dat): an add record per stored version and a delete record per
// removal, appended in order, no header. Still read to open an index of that form,
// which its first writer then converts. The record functions and the replay are pure.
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

// Reads the first `committedLength` bytes of the log at `path` without changing the
// file. Damaged when it is missing or shorter; the platform's status when it cannot
// be read now.
StoreStatus ReadCommittedLog(Platform::Env& env, std::u16string_view path, uint64_t committedLength,
                             std::string* committed);

}  // namespace Corvan::Search
