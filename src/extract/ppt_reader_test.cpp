/*
 * Checks ReadPpt on record streams built by the test-side writer: text order and line breaks, how
 * record lengths are clamped, the container depth bound, the encryption signals, and the short,
 * missing and oversized stream outcomes.
 */
#include "extract/ppt_reader.h"

#include <gtest/gtest.h>

#include "extract/reader_test_support.h"
#include "testing/ppt_writer.h"

namespace Corvan::Search {
namespace {

using namespace Testing;
using namespace std::string_literals;

Extracted ReadPptBytes(const std::vector<uint8_t>& bytes, ExtractLimits limits = {}) {
  return ReadCompound(bytes, ReadPpt, limits);
}

// Wraps a bare record stream in a compound file with default limits.
Extracted ReadStream(const std::vector<uint8_t>& stream) { return ReadPptBytes(WritePpt(stream)); }

std::vector<uint8_t> Concat(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The stream is walked from depth 0, so 32 wrappings put the inner record at depth 32, the deepest
// that is still entered.
std::vector<uint8_t> Nested(int levels, std::vector<uint8_t> inner) {
  for (int i = 0; i < levels; ++i) inner = PptContainer(PptType::kSlide, {inner});
  return inner;
}

// \r and \x0B end lines, tab stays, and \x01 is dropped. Text-bytes atoms read each byte as one
// unit, so E9 gives é and 80 gives U+0080. Header atoms and type 0x0FBA add nothing. No blank line
// appears for the double \r or the empty atom.
TEST(Ppt, ReadsEveryTextAtomOfTheTreeInStoredOrder) {
  std::vector<uint8_t> header = PptRecord(0, PptType::kTextHeaderAtom, std::vector<uint8_t>{0, 0, 0, 0});
  auto stream = PptContainer(PptType::kDocument,
                             {PptContainer(PptType::kSlideListWithText,
                                           {header, PptTextChars(u"제목 슬라이드"), header,
                                            PptTextChars(u"첫 문단\r둘째 문단\r\r세로\x0B탭\t끝\x01"s)}),
                              PptContainer(PptType::kSlide, {PptTextBytes("caf\xE9 \x80"), PptTextChars(u"")}),
                              PptRecord(0, 0x0FBA, std::vector<uint8_t>(6, 'x'))});
  Extracted r = ReadStream(stream);
  EXPECT_EQ(r.outcome, ExtractOutcome::Read);
  EXPECT_EQ(r.text, u"제목 슬라이드\n첫 문단\n둘째 문단\n세로\n탭\t끝\ncafé \u0080\n");
}

// At the top level, the lying atom takes the following record's header as text. Its bytes 00 00 A0
// 0F give units 0 (dropped) and 0x0FA0 (kept). Its length 08 00 00 00 gives units 8 and 0, both
// dropped.
TEST(Ppt, OddLengthsAndLyingLengthsAreCut) {
  std::vector<uint8_t> odd = PptRecord(0, PptType::kTextCharsAtom, std::vector<uint8_t>{'a', 0, 'b', 0, 'c'});
  // The atom claims 1,000 bytes inside a container that holds 4 of them.
  std::vector<uint8_t> lying = PptRecord(0, PptType::kTextCharsAtom, std::vector<uint8_t>{'x', 0, 'y', 0}, 1000);
  auto stream = Concat({odd, PptContainer(PptType::kSlide, {lying}), PptTextChars(u"after")});
  // "ab" comes from the odd atom, and its trailing 'c' is dropped. The lying length inside the
  // container is clamped to 4.
  EXPECT_EQ(ReadStream(stream).text, u"ab\nxy\nafter\n");
  // At the top level a lying length swallows the rest of the stream, headers included.
  EXPECT_EQ(ReadStream(Concat({lying, PptTextChars(u"next")})).text, u"xy\u0FA0next\n");
}

TEST(Ppt, ContainersAreEnteredDownToDepth32) {
  EXPECT_EQ(ReadStream(Nested(32, PptTextChars(u"deep"))).text, u"deep\n");
  EXPECT_EQ(ReadStream(Nested(33, PptTextChars(u"too deep"))).text, u"");
}

TEST(Ppt, EncryptionOutcomes) {
  auto crypt = PptContainer(PptType::kCryptSession10Container, {PptRecord(0, 0x2F15, std::vector<uint8_t>(8, 0))});
  EXPECT_EQ(ReadPptBytes(WritePpt(PptTextChars(u"text"), true)).outcome, ExtractOutcome::Encrypted);
  EXPECT_EQ(ReadStream(Concat({PptTextChars(u"text"), Nested(3, crypt)})).outcome, ExtractOutcome::Encrypted);
  EXPECT_EQ(ReadStream(Nested(32, crypt)).outcome, ExtractOutcome::Encrypted);
  // At 33 wrappings the crypt container lies at depth 32, which is not entered, so its session
  // record goes unseen.
  EXPECT_EQ(ReadStream(Nested(33, crypt)).outcome, ExtractOutcome::Read);
  // An atom (not a container) with the session record's type counts too.
  EXPECT_EQ(ReadStream(PptRecord(0, PptType::kCryptSession10Container, {})).outcome, ExtractOutcome::Encrypted);
}

TEST(Ppt, ShortMissingAndOversizedStreams) {
  // Four bytes are shorter than one header, so nothing is read.
  Extracted r = ReadStream({0x0F, 0x00, 0xE8, 0x03});
  EXPECT_EQ(r.outcome, ExtractOutcome::Read);
  EXPECT_EQ(r.text, u"");
  // A file whose document stream is missing reads as Damaged.
  EXPECT_EQ(ReadPptBytes(WritePpt({}, false, false)).outcome, ExtractOutcome::Damaged);
  ExtractLimits small;
  small.maxPartBytes = 10;
  EXPECT_EQ(ReadPptBytes(WritePpt(PptTextChars(u"long enough")), small).outcome, ExtractOutcome::TooLarge);
}

}  // namespace
}  // namespace Corvan::Search
