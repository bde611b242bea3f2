// The extraction entry: turns one document file into its text and an outcome.
//
// ExtractText is called concurrently from the indexer's reader threads; each call
// owns its buffers, sink and result. The container is decided by the file's first
// bytes, never by its extension: the extension only chooses the format family, and
// the result carries the kind the content shows.
#pragma once

#include <string_view>

#include "base/bytes.h"
#include "extract/extract_types.h"
#include "platform/env.h"

namespace Corvan::Search {

// Reads the file at `path` (opened through `env`, which applies the long-path form)
// within `limits`. Every failure is an outcome; the text is empty unless Read.
ExtractResult ExtractText(std::u16string_view path, const ExtractLimits& limits = {},
                          Platform::Env& env = *Platform::Env::Default());

// The dispatcher on a file already in memory: `*kind` is the kind its name gives
// and is corrected within its family by the content.
ExtractOutcome ExtractFromBytes(Bytes bytes, DocKind* kind, ExtractContext& context);

}  // namespace Corvan::Search
