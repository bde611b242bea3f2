// The disk use of a folder, as the settings dialog and the command-line tool report it.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/env.h"

namespace Corvan::Platform {

// The bytes of the files in `folder`; with `subfolders`, of every file below it too
// (links to folders are not followed). 0 when it cannot be listed.
uint64_t FolderBytes(Env& env, std::u16string_view folder, bool subfolders);

}  // namespace Corvan::Platform
