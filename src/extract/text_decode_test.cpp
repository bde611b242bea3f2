/*
 * Tests text decoding through a sink with a chosen limit. The cases cover marked and unmarked
 * encodings, line-break and control-character handling, characters cut at the end, binary
 * detection and the UTF-16 guess. They also cover the ANSI fallback, Korean and Japanese code
 * pages, chunk boundaries beyond 1 MiB, and the text limit. ANSI results are checked against the
 * platform converter itself, because they depend on the system code page.
 */
#include "extract/text_decode.h"

#include <gtest/gtest.h>

#include <string>

#include "base/utf.h"
#include "platform/text.h"

namespace Corvan::Search {
namespace {

constexpr std::string_view kKoreanCp949 = "\xC7\xD1\xB1\xB9\xBE\xEE\x20\xC5\xD8\xBD\xBA\xC6\xAE";  // 한국어 텍스트
constexpr std::string_view kUhcCp949 = "\x8C\x63\xB9\xE6\xB0\xA2\xC7\xCF";  // 똠방각하: 똠 ends in 'c'
constexpr std::string_view kJapaneseShiftJis = "\x93\xFA\x96\x7B\x8C\xEA\x83\x65\x83\x4C\x83\x58\x83\x67";

// Writes each UTF-16 unit as two bytes in the requested order, with no mark.
std::string Utf16Bytes(std::u16string_view text, bool bigEndian) {
  std::string out;
  for (char16_t u : text) {
    char lo = char(u & 0xFF), hi = char(u >> 8);
    out += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
  }
  return out;
}

struct Decoded {
  ExtractOutcome outcome;
  std::u16string text;
};

// The default limit of 1 << 24 units is far above any case that uses it; StopsAtTheTextLimit
// passes smaller limits explicitly.
Decoded Decode(std::string_view bytes, uint64_t limit = 1 << 24) {
  Decoded d;
  TextSink sink(d.text, limit);
  ExtractLimits limits;
  ExtractContext context{limits, sink};
  d.outcome = DecodeText(AsBytes(bytes), context);
  return d;
}

TEST(DecodeText, EncodingsMarksAndLineBreaks) {
  using namespace std::string_literals;
  struct Case {
    std::string bytes;
    std::u16string text;
  } cases[] = {
      {"", u""},
      {"plain\r\nlines\rand\ttabs\x0c\x01 end\n\n", u"plain\nlines\nand\ttabs end\n\n"},
      {"\xEF\xBB\xBF한국어 日本語 😀", u"한국어 日本語 😀"},
      {"\xEF\xBB\xBF"
       "ok\xFF\xFEok",
       u"ok\uFFFD\uFFFDok"},  // a mark, then invalid bytes
      {"\xFF\xFE"s + Utf16Bytes(u"한글 😀\r\n둘", false), u"한글 😀\n둘"},
      {"\xFE\xFF"s + Utf16Bytes(u"日本語\r", true), u"日本語\n"},
      {"\xFF\xFE"s + Utf16Bytes(u"odd", false) + "x", u"odd"},
      {Utf16Bytes(u"Hello", false), u"Hello"},  // 10 bytes, no mark
      {Utf16Bytes(u"Hello", true), u"Hello"},
      {Utf16Bytes(u"\xD800 lone surrogate", false), u"\xD800 lone surrogate"},
      {"가나\xEB", u"가나"},  // the last character was cut after its first byte
      {"가나\xEB\x8B", u"가나"},
      {"ab\xF0\x9F\x98", u"ab"},
      {"\xE3", u""},
      {"\x80\x80", u""},  // all continuation bytes: tested whole, as ANSI
  };
  // Every case, the empty input included, must come out Read.
  for (const auto& c : cases) {
    Decoded d = Decode(c.bytes);
    EXPECT_EQ(d.outcome, ExtractOutcome::Read) << c.bytes;
    if (c.bytes == "\x80\x80") continue;  // depends on the ANSI code page
    EXPECT_EQ(d.text, c.text) << c.bytes;
  }
}

TEST(DecodeText, ZeroBytesMeanBinary) {
  // Seven bytes are fewer than the eight a UTF-16 guess needs, so the zero byte marks the input as
  // binary.
  EXPECT_EQ(Decode(std::string("abc\0def", 7)).outcome, ExtractOutcome::NotReadable);  // too short to guess
  EXPECT_TRUE(LooksBinary(AsBytes(std::string("abc\0def", 7))));
  std::string elf =
      "\x7F"
      "ELF\x02\x01\x01" +
      std::string(200, '\0') + std::string(300, 'x');
  // The 200 zero bytes fall about evenly on the even and odd sides, roughly 100 each out of 253
  // units. That is short of the 60% a UTF-16 guess needs, so the input stays binary.
  EXPECT_TRUE(LooksBinary(AsBytes(elf)));
  EXPECT_EQ(Decode(elf).outcome, ExtractOutcome::NotReadable);
  // A zero byte past the first 64 KiB is not looked for.
  std::string late = std::string(65536, 'a') + std::string(1, '\0');
  EXPECT_FALSE(LooksBinary(AsBytes(late)));
  // A byte-order mark wins even over zero bytes.
  EXPECT_FALSE(LooksBinary(AsBytes(std::string("\xFF\xFE\0\0\0\0", 6))));
  // Big-endian ASCII has a zero in every even byte, so it is guessed as UTF-16 rather than taken
  // as binary.
  EXPECT_FALSE(LooksBinary(AsBytes(Utf16Bytes(u"text text", true))));
}

TEST(DecodeText, GuessUtf16) {
  EXPECT_EQ(GuessUtf16(AsBytes(Utf16Bytes(u"Hello", false))), Utf16Guess::LittleEndian);
  EXPECT_EQ(GuessUtf16(AsBytes(Utf16Bytes(u"Hello", true))), Utf16Guess::BigEndian);
  EXPECT_EQ(GuessUtf16(AsBytes(Utf16Bytes(u"Hel", false))), Utf16Guess::None);  // 6 bytes
  // All zeros pass the 60% test on both sides, but the other side is never under 10%, so the guess
  // is None.
  EXPECT_EQ(GuessUtf16(AsBytes(std::string(16, '\0'))), Utf16Guess::None);
  EXPECT_EQ(GuessUtf16(AsBytes("plain ascii text")), Utf16Guess::None);
  // Korean UTF-16 has no zero bytes; with a third of ASCII it is still found.
  EXPECT_EQ(GuessUtf16(AsBytes(Utf16Bytes(u"한국 text, 한국 text, 한국 text", false))), Utf16Guess::LittleEndian);
}

TEST(DecodeText, InvalidUtf8FallsBackToTheAnsiCodePage) {
  std::string latin = "caf\xE9 cr\xE8me";
  std::u16string expected;
  // The expected text is whatever the platform's ANSI code page makes of the same bytes.
  ASSERT_TRUE(Platform::MultiByteToUtf16(Platform::AnsiCodePage(), AsBytes(latin), expected));
  Decoded d = Decode(latin);
  EXPECT_EQ(d.outcome, ExtractOutcome::Read);
  EXPECT_EQ(d.text, expected);
}

TEST(DecodeMultiByte, KoreanAndJapaneseCodePages) {
  struct Case {
    uint32_t codePage;
    std::string_view bytes;
    std::u16string_view text;
  } cases[] = {
      {Platform::kCodePageKorean, kKoreanCp949, u"한국어 텍스트"},
      {Platform::kCodePageKorean, kUhcCp949, u"똠방각하"},
      {Platform::kCodePageJapanese, kJapaneseShiftJis, u"日本語テキスト"},
  };
  for (const auto& c : cases) {
    std::u16string text;
    TextSink sink(text, 1000);
    EXPECT_TRUE(DecodeMultiByte(c.codePage, AsBytes(c.bytes), sink));
    EXPECT_EQ(text, c.text);
  }
  std::u16string text;
  TextSink sink(text, 1000);
  // Empty input converts nothing and still succeeds, because the chunk loop never runs.
  EXPECT_TRUE(DecodeMultiByte(Platform::kCodePageKorean, {}, sink));
  EXPECT_EQ(text, u"");
}

// Over 1 MiB, with the chunk boundary falling inside a character unless it is moved.
TEST(DecodeMultiByte, ChunksNeverSplitACharacter) {
  struct Case {
    uint32_t codePage;
    std::string unit;
  } cases[] = {
      {Platform::kCodePageUtf8, "가"},
      {Platform::kCodePageKorean, std::string(kUhcCp949)},
      {Platform::kCodePageJapanese, std::string(kJapaneseShiftJis)},
  };
  for (const auto& c : cases) {
    // The one-byte lead shifts every multi-byte unit, so a fixed 1 MiB cut would land inside a
    // character.
    std::string bytes = "a";
    while (bytes.size() < (3u << 20)) bytes += c.unit;
    std::u16string whole, chunked;
    ASSERT_TRUE(Platform::MultiByteToUtf16(c.codePage, AsBytes(bytes), whole));
    TextSink sink(chunked, 1 << 24);
    ASSERT_TRUE(DecodeMultiByte(c.codePage, AsBytes(bytes), sink));
    EXPECT_EQ(chunked.size(), whole.size()) << c.codePage;
    EXPECT_TRUE(chunked == whole) << c.codePage;
    // A split character would show up as a U+FFFD replacement.
    EXPECT_EQ(chunked.find(u'\uFFFD'), chunked.npos) << c.codePage;
  }
}

TEST(DecodeText, StopsAtTheTextLimit) {
  std::string many(5u << 20, 'x');
  Decoded d = Decode(many, 1000);
  EXPECT_EQ(d.outcome, ExtractOutcome::Read);
  // 5 MiB of ASCII is cut to exactly the 1000-unit limit, and the outcome stays Read.
  EXPECT_EQ(d.text.size(), 1000u);
  // UTF-16 with a mark is cut the same way, here past the first 65536-unit block.
  Decoded wide = Decode("\xFF\xFE" + Utf16Bytes(std::u16string(200000, u'y'), false), 70000);
  EXPECT_EQ(wide.text.size(), 70000u);
}

}  // namespace
}  // namespace Corvan::Search
