// The document kind a file's name gives: the office extensions of each format
// family, the text and source extensions, pdf, and None for everything else.
// A pure function of the path string; thread-safe (its table is built once).
#pragma once

#include <string_view>

#include "extract/extract_types.h"

namespace Corvan::Search {

// The kind of the file named by `path` ("\" and "/" both separate folders). Names
// beginning with "~$" (office lock files), names without an extension and
// extensions longer than 12 characters give None; extensions compare ASCII
// case-insensitively.
DocKind KindOf(std::u16string_view path);

}  // namespace Corvan::Search
