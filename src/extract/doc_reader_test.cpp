/*
 * Tests ReadDoc by building Word binary documents with the test writers, packing them into
 * compound files and reading them back under chosen limits. Each document is a list of pieces,
 * each a UTF-16 string and a bool marking it as stored in eight bits. Damaged inputs are made by
 * editing the streams that BuildDocStreams returns before PackDoc joins them, so each case changes
 * exactly one field. The tests also cover Word 6.0 and 95 files, the choice of table stream,
 * pieces that lie outside the stream, the cost bound on overlapping pieces and stopping at a full
 * sink.
 */
#include "extract/doc_reader.h"

#include <gtest/gtest.h>

#include <functional>

#include "extract/reader_test_support.h"
#include "testing/cfb_writer.h"
#include "testing/doc_writer.h"

namespace Corvan::Search {
namespace {

using namespace Testing;
using namespace std::string_literals;

// A default-constructed ExtractLimits is used unless a test passes narrower ones.
Extracted ReadDocBytes(const std::vector<uint8_t>& bytes, ExtractLimits limits = {}) {
  return ReadCompound(bytes, ReadDoc, limits);
}

// Fails the test unless the document reads as Read, then returns its text. The first test shows
// that the bool marks eight-bit pieces.
std::u16string TextOf(std::initializer_list<DocPiece> pieces) {
  DocDocument doc;
  doc.pieces = pieces;
  Extracted r = ReadDocBytes(WriteDoc(doc));
  EXPECT_EQ(r.outcome, ExtractOutcome::Read);
  return r.text;
}

TEST(Doc, ReadsEightBitAndUtf16PiecesInOrder) {
  // Eight-bit bytes map to Unicode: 0x93 and 0x94 give curly double quotes, 0x80 gives the euro
  // sign, 0x85 an ellipsis and 0xE9 é. Pieces join with no separator ("둘째" plus " 줄" gives "둘째
  // 줄"), and a final line end is added after "last’" even though that piece has no paragraph mark.
  EXPECT_EQ(TextOf({{u"\x93Quoted\x94 \x80 5\r", true},
                    {u"한국어 문단\r둘째", false},
                    {u" 줄\r", false},
                    {u"\x85 caf\xE9\r\x91last\x92", true}}),
            u"\u201CQuoted\u201D \u20AC 5\n한국어 문단\n둘째 줄\n\u2026 caf\u00E9\n\u2018last\u2019\n");
}

TEST(Doc, CharacterFilter) {
  struct Case {
    std::u16string units;
    std::u16string text;
  };
  // Worked examples. In the nested case the PAGE field sits inside the outer instruction, so even
  // its result "3" is dropped. Of two cell marks in a row, the first becomes a TAB and the second
  // adds nothing. \x0B and \x0C end lines, and "\r\r" gives one line end, not an empty line. \x1E
  // becomes '-', \xA0 a space, and \x1F, \x01, \x08 and \x05 vanish. A trailing TAB stays before
  // the added line end.
  const Case cases[] = {
      // A hyperlink shows its display text, not its instruction.
      {u"See \x13 HYPERLINK \"http://x.test/\" \x14the site\x15 now\r"s, u"See the site now\n"},
      // Nested: the inner field's instruction goes, its result stays.
      {u"\x13 IF \x13 PAGE \x14"
       u"3\x15 = 3 \x14outer \x13 REF a \x14inner\x15 end\x15!"s,
       u"outer inner end!\n"},
      // A field without separator drops everything up to its end.
      {u"a\x13 TOC \\o \x15"
       u"b"s,
       u"ab\n"},
      // Stray separators and ends do no harm.
      {u"\x14"
       u"a\x15"
       u"b"s,
       u"ab\n"},
      // Table: cells separated by TABs, rows run on until a paragraph mark.
      {u"이름\x07나이\x07\x07홍길동\x07"
       u"30\x07\x07"
       u"after\r"s,
       u"이름\t나이\t홍길동\t30\tafter\n"},
      {u"\x07\x07x"s, u"x\n"},
      {u"a\tb\x0B"
       u"c\x0C"
       u"d\r\re"s,
       u"a\tb\nc\nd\ne\n"},
      {u"non\x1E"
       u"breaking\xA0space\x1F\x01\x08\x05!"s,
       u"non-breaking space!\n"},
      {u"ends in a tab\t"s, u"ends in a tab\t\n"},
  };
  // Each case is read as a single UTF-16 piece.
  for (const Case& c : cases) EXPECT_EQ(TextOf({{c.units, false}}), c.text);
  // The field opens in an eight-bit piece and closes in a UTF-16 one, so field state must carry
  // across pieces.
  EXPECT_EQ(TextOf({{u"a\x13 x \x14", true},
                    {u"b\x15"
                     u"c",
                     false}}),
            u"abc\n");  // fields span pieces
}

TEST(Doc, OutcomesOfBrokenOldAndProtectedDocuments) {
  DocDocument good;
  good.pieces = {{u"본문\r", false}};
  // Edits the built streams directly, so offsets can be left inconsistent. The table is packed
  // under `table`, "1Table" unless a case names another.
  auto build = [&](auto change, std::u16string_view table = u"1Table") {
    return [=] {
      DocStreams s = BuildDocStreams(good);
      change(s);
      return PackDoc(s, table);
    };
  };
  // Edits the document description before writing, so the writer keeps every offset consistent
  // with the change.
  auto withDoc = [&](auto change) {
    return [=] {
      DocDocument d = good;
      change(d);
      return WriteDoc(d);
    };
  };
  struct Case {
    const char* what;
    std::function<std::vector<uint8_t>()> make;
    ExtractOutcome outcome;
  };
  // Each withDoc case changes one header value (version, flags, Prc prefix). Each build case
  // corrupts one structure: the main stream's start or length, a count field, the Clx position or
  // length, its block type, or the piece table's declared size. "table stream missing" packs the
  // table under the name the header does not select.
  const Case cases[] = {
      {"sound", withDoc([](DocDocument&) {}), ExtractOutcome::Read},
      {"Word 95", withDoc([](DocDocument& d) { d.nFib = 192; }), ExtractOutcome::NotReadable},
      {"encrypted", withDoc([](DocDocument& d) { d.flags |= 0x0100; }), ExtractOutcome::Encrypted},
      {"obfuscated", withDoc([](DocDocument& d) { d.flags |= 0x8000; }), ExtractOutcome::Encrypted},
      {"0Table", withDoc([](DocDocument& d) { d.flags = 0; }), ExtractOutcome::Read},
      {"no Prc block", withDoc([](DocDocument& d) { d.clxPrefix.clear(); }), ExtractOutcome::Read},
      {"wrong ident", build([](DocStreams& s) { s.wordDocument[0] = 0xED; }), ExtractOutcome::Damaged},
      {"short stream", build([](DocStreams& s) { s.wordDocument.resize(511); }), ExtractOutcome::Damaged},
      {"FIB ends before fcClx", build([](DocStreams& s) { s.wordDocument.resize(s.fcClxOffset - 264 + 271); }),
       ExtractOutcome::Damaged},
      {"too few pairs", build([](DocStreams& s) { s.wordDocument[s.fcClxOffset - 266] = 33; }),
       ExtractOutcome::Damaged},
      {"huge csw", build([](DocStreams& s) { s.wordDocument[32] = 0xFF, s.wordDocument[33] = 0xFF; }),
       ExtractOutcome::Damaged},
      {"table stream missing", build([](DocStreams&) {}, u"0Table"), ExtractOutcome::Damaged},
      {"empty Clx", build([](DocStreams& s) { StoreU32(s.wordDocument.data() + s.fcClxOffset + 4, 0); }),
       ExtractOutcome::Damaged},
      {"Clx past the table",
       build([](DocStreams& s) { StoreU32(s.wordDocument.data() + s.fcClxOffset, uint32_t(s.table.size())); }),
       ExtractOutcome::Damaged},
      {"unknown Clx block", build([](DocStreams& s) { s.table[64] = 3; }), ExtractOutcome::Damaged},
      {"Prc past the Clx", build([](DocStreams& s) { s.table[65] = 0xFF; }), ExtractOutcome::Damaged},
      {"piece table size not 4 + 12n", build([](DocStreams& s) { StoreU32(s.table.data() + s.pcdtOffset + 1, 17); }),
       ExtractOutcome::Damaged},
      {"piece table of 4 bytes", build([](DocStreams& s) { StoreU32(s.table.data() + s.pcdtOffset + 1, 4); }),
       ExtractOutcome::Damaged},
      {"piece table past the Clx", build([](DocStreams& s) { StoreU32(s.table.data() + s.pcdtOffset + 1, 28); }),
       ExtractOutcome::Damaged},
  };
  // Case names appear in the failure message.
  for (const Case& c : cases) EXPECT_EQ(ReadDocBytes(c.make()).outcome, c.outcome) << c.what;

  // A table stream alone, with no WordDocument stream, is Damaged.
  CfbWriter noWord;
  noWord.AddStream(u"1Table", std::vector<uint8_t>(100, 0));
  EXPECT_EQ(ReadDocBytes(noWord.Finish()).outcome, ExtractOutcome::Damaged);
  ExtractLimits small;
  // A 1000-byte part limit is below the streams that WriteDoc produces for this one-paragraph
  // document, so the result is TooLarge rather than Damaged.
  small.maxPartBytes = 1000;
  EXPECT_EQ(ReadDocBytes(WriteDoc(good), small).outcome, ExtractOutcome::TooLarge);
}

// Word 6.0 and Word 95 keep the piece table in the main stream and their text in
// the code page of the document's language.
TEST(Doc, Word6And95DocumentsAreReadInTheirCodePage) {
  struct Case {
    const char* what;
    Word6Document doc;
    std::u16string text;
  };
  // The Korean case carries an extra header value and expects Korean text decoded from double-byte
  // input. The full-saved case passes false for its last member and is still read from the main
  // stream.
  const Case cases[] = {
      {"western",
       {{"Hello ", "w\xF6rld \x93quoted\x94\r",
         "second\x07"
         "cell\x07\x07\r"}},
       u"Hello w\u00F6rld \u201Cquoted\u201D\nsecond\tcell\n"},
      {"korean", {{"\xBA\xCE\xB5\xBF\xBB\xEA ", "\xBA\xB8\xB0\xED\xBC\xAD\r"}, 0x0412}, u"부동산 보고서\n"},
      {"a field", {{"See \x13 HYPERLINK \"x\" \x14the site\x15.\r"}}, u"See the site.\n"},
      {"full-saved", {{"no piece table\r"}, 0x0409, 0, false}, u"no piece table\n"},
  };
  for (const Case& c : cases) {
    Extracted r = ReadDocBytes(WriteWord6Doc(c.doc));
    EXPECT_EQ(r.outcome, ExtractOutcome::Read) << c.what;
    EXPECT_EQ(r.text, c.text) << c.what;
  }
}

TEST(Doc, Word6And95DocumentsThatCannotBeReadAreNotCalledDamaged) {
  Word6Document good{{"text\r"}};
  // Word 6.0 and 95 keep everything in WordDocument, so a lone corrupted stream is enough for each
  // case.
  auto broken = [&](auto change) {
    Word6Stream s = BuildWord6Stream(good);
    change(s);
    CfbWriter cfb;
    cfb.AddStream(u"WordDocument", s.wordDocument);
    return ReadDocBytes(cfb.Finish()).outcome;
  };
  Word6Document encrypted = good;
  encrypted.flags = 0x0100;
  EXPECT_EQ(ReadDocBytes(WriteWord6Doc(encrypted)).outcome, ExtractOutcome::Encrypted);
  // In turn the Clx offset is moved far past the stream, the Clx's first byte is overwritten, the
  // stream is cut to 0x100 bytes, and an empty Clx is combined with an out-of-range fcMac. Each
  // case must give NotReadable, never Damaged.
  EXPECT_EQ(broken([](Word6Stream& s) { StoreU32(s.wordDocument.data() + s.fcClxOffset, 0x7FFFFFF0); }),
            ExtractOutcome::NotReadable);
  EXPECT_EQ(broken([](Word6Stream& s) { s.wordDocument[LoadU32(s.wordDocument.data() + s.fcClxOffset)] = 9; }),
            ExtractOutcome::NotReadable);
  EXPECT_EQ(broken([](Word6Stream& s) { s.wordDocument.resize(0x100); }), ExtractOutcome::NotReadable);
  EXPECT_EQ(broken([](Word6Stream& s) {
              StoreU32(s.wordDocument.data() + s.fcClxOffset + 4, 0);
              StoreU32(s.wordDocument.data() + 0x1C, 0xFFFFFFF0);  // fcMac past the stream
            }),
            ExtractOutcome::NotReadable);
}

TEST(Doc, TheFlagChoosesTheTableStream) {
  DocDocument doc;
  doc.pieces = {{u"본문\r", false}};
  doc.flags = 0;
  DocStreams s = BuildDocStreams(doc);
  CfbWriter cfb;
  cfb.AddStream(u"WordDocument", s.wordDocument);
  // With the flag clear, 0Table is read. The 1Table filled with 0x55 would not parse.
  cfb.AddStream(u"0Table", s.table);
  cfb.AddStream(u"1Table", std::vector<uint8_t>(s.table.size(), 0x55));
  Extracted r = ReadDocBytes(cfb.Finish());
  EXPECT_EQ(r.outcome, ExtractOutcome::Read);
  EXPECT_EQ(r.text, u"본문\n");
  // Setting bit 0x02 of byte 11 makes the reader take the filler stream. That it then reports
  // Damaged proves the flag alone decides the stream.
  s.wordDocument[11] |= 0x02;  // fWhichTblStm: now the garbage "1Table" is used
  CfbWriter other;
  other.AddStream(u"WordDocument", s.wordDocument);
  other.AddStream(u"0Table", s.table);
  other.AddStream(u"1Table", std::vector<uint8_t>(s.table.size(), 0x55));
  EXPECT_EQ(ReadDocBytes(other.Finish()).outcome, ExtractOutcome::Damaged);
}

TEST(Doc, PiecesOutsideTheStreamAreSkipped) {
  DocDocument doc;
  doc.pieces = {{u"first\r", false}, {u"lost\r", true}, {u"third\r", false}};
  DocStreams s = BuildDocStreams(doc);
  // The second descriptor's fc points far past the end of the stream.
  size_t pcds = s.pcdtOffset + 5 + 4 * 4;
  StoreU32(s.table.data() + pcds + 8 + 2, 0x40000000 | 0x00FFFFFE);
  Extracted r = ReadDocBytes(PackDoc(s));
  EXPECT_EQ(r.outcome, ExtractOutcome::Read);
  EXPECT_EQ(r.text, u"first\nthird\n");
}

TEST(Doc, OverlappingPiecesCostAtMostTwoPassesOverTheStream) {
  // 50,000 pieces all naming the same 100,000 dropped characters would be five
  // billion characters to filter; the reader stops once the stream is used up twice.
  DocDocument doc;
  doc.pieces = {{std::u16string(100000, u'\x01') + u"x", true}};
  DocStreams s = BuildDocStreams(doc);
  // A hand-built Clx: the piece-table block type, then the size 4 * 50001 + 8 * 50000 = 600004,
  // then 50001 positions 100001 apart, so each piece spans 100,000 dropped \x01 units plus 'x'.
  std::vector<uint8_t> clx = {2};
  const uint32_t n = 50000;
  PutU32(clx, 4 * (n + 1) + 8 * n);
  for (uint32_t i = 0; i <= n; ++i) PutU32(clx, i * 100001);
  // The written piece's fc is read from pcdtOffset + 5 (block header) + 8 (its two positions) + 2
  // (into the descriptor). Every one of the 50,000 descriptors reuses it.
  uint32_t fc = LoadU32(s.table.data() + s.pcdtOffset + 5 + 8 + 2);
  for (uint32_t i = 0; i < n; ++i) {
    PutU16(clx, 0);
    PutU32(clx, fc);
    PutU16(clx, 0);
  }
  s.table = clx;
  // The Clx now fills the whole table stream from offset 0.
  StoreU32(s.wordDocument.data() + s.fcClxOffset, 0);
  StoreU32(s.wordDocument.data() + s.fcClxOffset + 4, uint32_t(clx.size()));
  Extracted r = ReadDocBytes(PackDoc(s));
  EXPECT_EQ(r.outcome, ExtractOutcome::Read);
  // Only the 'x' of the first few pieces can appear before the two-pass limit stops reading.
  EXPECT_LE(r.text.size(), 20u);
}

TEST(Doc, StopsWhenTheSinkIsFull) {
  DocDocument doc;
  doc.pieces = {{u"abc\rdef\r", false}, {u"ghi\r", true}};
  ExtractLimits limits;
  // Six units hold "abc\n" (four) and "de". The rest of the first piece and all of the eight-bit
  // piece are cut off, yet the outcome stays Read.
  limits.maxTextUnits = 6;
  Extracted r = ReadDocBytes(WriteDoc(doc), limits);
  EXPECT_EQ(r.outcome, ExtractOutcome::Read);
  EXPECT_EQ(r.text, u"abc\nde");
}

}  // namespace
}  // namespace Corvan::Search
