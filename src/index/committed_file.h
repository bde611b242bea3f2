// Opening an append-only store file at its committed length: bytes written after the
// last manifest are not part of the index and are cut off.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/env.h"

namespace Corvan::Search {

// Opens `path` for reading and writing (created when missing). False when it cannot
// be opened, is shorter than `committedLength`, or cannot be cut back to it.
bool OpenCommittedFile(Platform::Env& env, std::u16string_view path, uint64_t committedLength,
                       std::unique_ptr<Platform::File>* file);

// Opens an existing `path` for reading only, leaving it as it is (another process may
// be appending). False when it cannot be opened or is shorter than `committedLength`.
bool OpenCommittedFileForReading(Platform::Env& env, std::u16string_view path, uint64_t committedLength,
                                 std::unique_ptr<Platform::File>* file);

}  // namespace Corvan::Search
