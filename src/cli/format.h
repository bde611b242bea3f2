// How the command-line tool shows dates, sizes, kinds and outcomes, and JSON strings.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/doc_types.h"

namespace Corvan::Cli {

// "2024-03-10 15:04" in local time; "-" for 0.
std::string FormatDate(uint64_t fileTime);
// ISO 8601 in UTC ("2024-03-10T06:04:05Z"), for JSON.
std::string FormatIsoDate(uint64_t fileTime);
// "0 B", "999 B", "1.2 KB", "34 MB", "1.5 GB" (1 KB = 1024 bytes).
std::string FormatSize(uint64_t bytes);
// "1,234,567".
std::string FormatCount(uint64_t n);

// Short names: "hwp", "docx", ..., "text", "file" for None.
std::string_view KindName(Search::DocKind kind);
// "read", "not readable", "encrypted", "damaged", "too large", "open failed", "cloud only".
std::string_view OutcomeName(Search::ExtractOutcome outcome);
// Why a document is found by name only, in a sentence; empty for Read.
std::string_view OutcomeExplanation(Search::ExtractOutcome outcome);

// A JSON string literal, quotes included.
std::string JsonString(std::string_view utf8);

// A path as the tool prints it: UTF-8, and on Linux the bytes of a name that are not
// UTF-8 as they are (base/utf.h), so the printed path names the file.
std::string PathText(std::u16string_view path);
// A path as a JSON string literal: a byte of a name that is not UTF-8 (the unit
// U+DC80-U+DCFF standing alone) is written as that unit's \u escape, the way a
// reader's surrogate escapes carry such bytes.
std::string JsonPath(std::u16string_view path);

}  // namespace Corvan::Cli
