// Opening an append-only store file at its committed length: bytes written after the
// last manifest are not part of the index and are cut off.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "index/store_status.h"
#include "platform/env.h"

namespace Corvan::Search {

// Opens `path` for reading and writing (created when missing). Damaged when it is
// shorter than `committedLength`; the platform's status when it cannot be opened,
// sized or cut back to that length.
StoreStatus OpenCommittedFile(Platform::Env& env, std::u16string_view path, uint64_t committedLength,
                              std::unique_ptr<Platform::File>* file);

// Opens an existing `path` for reading only, leaving it as it is (another process may
// be appending). Damaged when it is shorter than `committedLength`.
StoreStatus OpenCommittedFileForReading(Platform::Env& env, std::u16string_view path, uint64_t committedLength,
                                        std::unique_ptr<Platform::File>* file);

}  // namespace Corvan::Search
