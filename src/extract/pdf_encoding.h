// The character encodings of simple PDF fonts: the three base encodings a font
// dictionary can name (StandardEncoding, WinAnsiEncoding, MacRomanEncoding) and the
// glyph names a Differences array uses. Pure functions over constant tables.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Corvan::Search {

enum class BaseEncoding : uint8_t { Standard, WinAnsi, MacRoman };

// The character `code` stands for in `encoding`, or 0 when the code is unused.
char16_t BaseEncodingChar(BaseEncoding encoding, uint8_t code);

// Appends the text a glyph name stands for: a known name ("eacute"), the
// "uniXXXX" and "uXXXX[XX]" forms, ligatures joined by "_" ("f_i"), with any suffix
// after a "." left off ("a.sc"). False, and nothing appended, for an unknown name.
bool AppendGlyphNameText(std::string_view name, std::u16string& out);

}  // namespace Corvan::Search
