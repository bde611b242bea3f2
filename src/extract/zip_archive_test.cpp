/*
 * Tests ZipArchive against archives that ZipWriter builds in memory. ZipWriter also reports where
 * its local headers, central records, central directory and end record lie, and the tests patch
 * bytes at those offsets to forge damage. The cases cover reading stored and deflated entries, the
 * window searched for the end record, archives that must not open, and directories cut short. They
 * also cover ZIP64 counts and extra fields, name lookup, numbered parts, and the results ReadEntry
 * gives for each kind of bad entry.
 */
#include "extract/zip_archive.h"

#include <gtest/gtest.h>

#include <string>

#include "base/bytes.h"
#include "testing/zip_writer.h"

namespace Corvan::Search {
namespace {

using Testing::ZipBytes;
using Testing::ZipEntrySpec;
using Testing::ZipWriter;

std::string Str(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

// Reads with a 1 MiB limit and fails the test with the entry's name unless the result is Ok; on
// failure `out` stays empty, so the returned string is empty too.
std::string ReadOk(const ZipArchive& zip, const ZipEntry& entry) {
  std::vector<uint8_t> out;
  EXPECT_EQ(zip.ReadEntry(entry, 1 << 20, out), ZipReadResult::Ok) << entry.name;
  return Str(out);
}

// Replaces the end record so that the central directory is [offset, offset + size)
// and claims `count` entries; everything after `keep` bytes is dropped first.
std::vector<uint8_t> WithEndRecord(std::vector<uint8_t> bytes, size_t keep, uint16_t count, uint32_t size,
                                   uint32_t offset) {
  bytes.resize(keep);
  PutU32(bytes, 0x06054B50);
  // The two 16-bit disk numbers, written together as one zero word.
  PutU32(bytes, 0);
  // Entries on this disk and entries in total are given the same count.
  PutU16(bytes, count);
  PutU16(bytes, count);
  PutU32(bytes, size);
  PutU32(bytes, offset);
  // A zero comment length makes these 22 bytes the last ones in the file.
  PutU16(bytes, 0);
  return bytes;
}

TEST(ZipArchive, ReadsStoredAndDeflatedEntries) {
  std::string big(100000, 'x');
  // A third argument of 0 asks for method 0 (stored); the other two entries use the writer's
  // default method, so the deflated path is exercised.
  ZipBytes z =
      ZipWriter().Add("a.txt", "stored text", 0).Add("dir/b.xml", "<b>deflated 한글</b>").Add("big", big).Finish();
  auto zip = ZipArchive::Open(z.bytes);
  ASSERT_TRUE(zip);
  ASSERT_EQ(zip->Entries().size(), 3u);
  EXPECT_EQ(zip->Entries()[1].name, "dir/b.xml");
  EXPECT_EQ(ReadOk(*zip, zip->Entries()[0]), "stored text");
  EXPECT_EQ(ReadOk(*zip, zip->Entries()[1]), "<b>deflated 한글</b>");
  // 100,000 bytes of one letter deflate to a small stream, so this checks output far larger than
  // its input.
  EXPECT_EQ(ReadOk(*zip, zip->Entries()[2]), big);
}

TEST(ZipArchive, EndRecordSearchCoversTheLongestComment) {
  ZipWriter writer;
  // 65,535 is the longest comment a 16-bit length allows, so the end record starts 22 + 65,535 =
  // 65,557 bytes before the end, exactly at the edge of the window Open searches.
  writer.Add("a", "1").Comment(std::string(65535, 'c'));
  std::vector<uint8_t> bytes = writer.Finish().bytes;
  EXPECT_TRUE(ZipArchive::Open(bytes));
  bytes.push_back('!');  // the end record now starts 65,558 bytes before the end
  EXPECT_FALSE(ZipArchive::Open(bytes));
}

TEST(ZipArchive, ThingsThatDoNotOpen) {
  ZipBytes z = ZipWriter().Add("a", "1").Finish();
  // A count of zero leaves no record readable, so Open gives nothing.
  std::vector<uint8_t> noRecords = WithEndRecord(z.bytes, z.endRecord, 0, 0, uint32_t(z.centralDirectory));
  // The directory claims 5,000 bytes, more than are left before the end record.
  std::vector<uint8_t> sizeBeyondFile = WithEndRecord(z.bytes, z.endRecord, 1, 5000, uint32_t(z.centralDirectory));
  // 47 bytes hold only the one record for "a" (46 fixed bytes plus its one-byte name), yet two
  // records are claimed.
  std::vector<uint8_t> tooManyForSize = WithEndRecord(z.bytes, z.endRecord, 2, 47, uint32_t(z.centralDirectory));
  std::vector<uint8_t> badFirstRecord = z.bytes;
  // Spoiling the signature of the first record leaves no readable record at all, unlike damage
  // further in.
  badFirstRecord[z.centralRecords[0]] = 'X';
  // One byte short of the 22-byte end record.
  std::vector<uint8_t> tiny(21, 0);
  for (const auto& bytes : {noRecords, sizeBeyondFile, tooManyForSize, badFirstRecord, tiny}) {
    EXPECT_FALSE(ZipArchive::Open(bytes));
  }
}

TEST(ZipArchive, KeepsTheRecordsBeforeDamage) {
  ZipWriter writer;
  // Names of equal length give every central record the same size, so the offsets of the cut below
  // are predictable.
  for (int i = 0; i < 12; ++i) writer.Add("word/media/image-" + std::to_string(1000 + i) + ".png", "data", 0);
  ZipBytes z = writer.Finish();
  // The directory is cut in the middle of its tenth record.
  size_t cut = z.centralRecords[9] + 20;
  auto cutZip = ZipArchive::Open(
      WithEndRecord(z.bytes, cut, 12, uint32_t(cut - z.centralDirectory), uint32_t(z.centralDirectory)));
  ASSERT_TRUE(cutZip);
  EXPECT_EQ(cutZip->Entries().size(), 9u);
  // A record without its signature ends the directory too.
  std::vector<uint8_t> bad = z.bytes;
  // The fourth record (index 3) loses its signature, so records 0 to 2 survive.
  bad[z.centralRecords[3] + 1] = 0;
  auto badZip = ZipArchive::Open(bad);
  ASSERT_TRUE(badZip);
  EXPECT_EQ(badZip->Entries().size(), 3u);
}

TEST(ZipArchive, Zip64EndRecordAndExtraFields) {
  ZipWriter writer;
  // Has the writer add the ZIP64 end records ahead of the ordinary end record.
  writer.Zip64End();
  writer.Add(ZipEntrySpec{"plain.xml", "<p>one</p>"});
  // Method 8 with flags 0 and no declared size; the last field has the writer put this entry's
  // sizes and offset in a ZIP64 extra field, which the checks of uncompressedSize and
  // localHeaderOffset below read back.
  writer.Add(ZipEntrySpec{"wide.xml", std::string(3000, 'w'), 8, 0, std::nullopt, true});
  ZipBytes z = writer.Finish();
  auto zip = ZipArchive::Open(z.bytes);
  ASSERT_TRUE(zip);
  ASSERT_EQ(zip->Entries().size(), 2u);
  const ZipEntry& wide = zip->Entries()[1];
  EXPECT_EQ(wide.uncompressedSize, 3000u);
  EXPECT_EQ(wide.localHeaderOffset, z.localHeaders[1]);
  EXPECT_EQ(ReadOk(*zip, wide), std::string(3000, 'w'));
}

TEST(ZipArchive, MoreThan65535EntriesThroughZip64) {
  ZipWriter writer;
  writer.Zip64End();
  // 70,000 entries exceed the 65,535 a 16-bit count holds, so only the ZIP64 end record can report
  // all 70,001.
  for (int i = 0; i < 70000; ++i) writer.Add(std::to_string(i), "", 0);
  writer.Add("last.xml", "end", 0);
  ZipBytes z = writer.Finish();
  auto zip = ZipArchive::Open(z.bytes);
  ASSERT_TRUE(zip);
  EXPECT_EQ(zip->Entries().size(), 70001u);
  const ZipEntry* last = zip->Find("last.xml");
  ASSERT_TRUE(last);
  EXPECT_EQ(ReadOk(*zip, *last), "end");
}

TEST(ZipArchive, FindIgnoresOneLeadingSlashAndAsciiCase) {
  // The second name is stored with a leading slash and capitals.
  ZipBytes z = ZipWriter().Add("word/document.xml", "doc").Add("/Word/Styles.xml", "styles").Finish();
  auto zip = ZipArchive::Open(z.bytes);
  ASSERT_TRUE(zip);
  for (const char* name : {"word/document.xml", "/word/document.xml", "WORD/DOCUMENT.XML"}) {
    const ZipEntry* e = zip->Find(name);
    ASSERT_TRUE(e) << name;
    // The stored name comes back as it is, not in the form that was asked for.
    EXPECT_EQ(e->name, "word/document.xml");
  }
  // Matches "/Word/Styles.xml" by dropping its one slash and folding case.
  EXPECT_TRUE(zip->Find("word/styles.xml"));
  // Only one leading slash is ignored, so two do not match.
  EXPECT_FALSE(zip->Find("//word/document.xml"));
  // The whole name is compared; a prefix is no match.
  EXPECT_FALSE(zip->Find("word/document"));
}

TEST(ZipArchive, ListNumberedOrdersByNumber) {
  ZipWriter writer;
  // Left out by ListNumbered: headerA (not a digit), header.xml (no digits), the ten-digit number
  // (over 9 digits), .xml.rels (suffix not at the end) and header-5.
  for (const char* name : {"word/header10.xml", "word/header2.xml", "/word/header1.xml", "word/headerA.xml",
                           "word/header.xml", "word/header1234567890.xml", "word/header01.xml", "word/Header3.XML",
                           "word/header4.xml.rels", "word/header-5.xml"}) {
    writer.Add(name, name, 0);
  }
  ZipBytes z = writer.Finish();
  auto zip = ZipArchive::Open(z.bytes);
  ASSERT_TRUE(zip);
  std::vector<std::string_view> names;
  for (const ZipEntry* e : zip->ListNumbered("word/header", ".xml")) names.push_back(e->name);
  // Equal numbers (1 and 01) keep directory order.
  EXPECT_EQ(names, (std::vector<std::string_view>{"/word/header1.xml", "word/header01.xml", "word/header2.xml",
                                                  "word/Header3.XML", "word/header10.xml"}));
}

TEST(ZipArchive, EntryFailures) {
  ZipWriter writer;
  // Flags 1 sets bit 0, the encrypted bit, with method 8.
  writer.Add(ZipEntrySpec{"encrypted", "secret", 8, 1});
  // Method 12 is neither 0 nor 8, so the entry is Unsupported.
  writer.Add(ZipEntrySpec{"method12", "bzip2 data", 12});
  // "twelve bytes" is 12 bytes but declares 13, so inflating ends one byte short.
  writer.Add(ZipEntrySpec{"oneTooLarge", "twelve bytes", 8, 0, 13});
  // Stored with 3 bytes of data while declaring 4.
  writer.Add(ZipEntrySpec{"storedLying", "abc", 0, 0, 4});
  // Declares 256 MiB + 1, one byte over the maximum passed below, so it is refused as TooLarge
  // before anything is inflated.
  writer.Add(ZipEntrySpec{"bomb", std::string(1 << 20, 'a'), 8, 0, (256u << 20) + 1});
  // Declares 200 MiB, under the limit, but inflates to only 4 bytes.
  writer.Add(ZipEntrySpec{"claimsTooMuch", "tiny", 8, 0, 200u << 20});
  // Declares 1,000 bytes but inflates to 1 MiB.
  writer.Add(ZipEntrySpec{"inflatesTooFar", std::string(1 << 20, 'z'), 8, 0, 1000});
  ZipBytes z = writer.Finish();
  auto zip = ZipArchive::Open(z.bytes);
  ASSERT_TRUE(zip);
  struct Case {
    const char* name;
    ZipReadResult result;
  } cases[] = {
      {"encrypted", ZipReadResult::Encrypted},    {"method12", ZipReadResult::Unsupported},
      {"oneTooLarge", ZipReadResult::Damaged},    {"storedLying", ZipReadResult::Damaged},
      {"bomb", ZipReadResult::TooLarge},          {"claimsTooMuch", ZipReadResult::Damaged},
      {"inflatesTooFar", ZipReadResult::Damaged},
  };
  for (const auto& c : cases) {
    // Starts non-empty to show that a failed read leaves `out` empty rather than untouched.
    std::vector<uint8_t> out = {1, 2, 3};
    EXPECT_EQ(zip->ReadEntry(*zip->Find(c.name), 256u << 20, out), c.result) << c.name;
    EXPECT_TRUE(out.empty()) << c.name;
  }
  EXPECT_EQ(OutcomeOf(ZipReadResult::TooLarge), ExtractOutcome::TooLarge);
  EXPECT_EQ(OutcomeOf(ZipReadResult::Encrypted), ExtractOutcome::Encrypted);
  // Unsupported has no outcome of its own and maps to NotReadable.
  EXPECT_EQ(OutcomeOf(ZipReadResult::Unsupported), ExtractOutcome::NotReadable);
  EXPECT_EQ(OutcomeOf(ZipReadResult::Damaged), ExtractOutcome::Damaged);
}

TEST(ZipArchive, OutOfRangeAndOverlappingEntries) {
  ZipBytes z = ZipWriter().Add("a", std::string(5000, 'a')).Add("b", "bee").Add("c", "sea").Add("d", "dee").Finish();
  std::vector<uint8_t> bytes = z.bytes;
  // Byte 42 of a central record holds the local header offset and byte 20 the compressed size; the
  // trailing comments tell what each patch makes of b, c and d.
  StoreU32(&bytes[z.centralRecords[1] + 42], uint32_t(z.localHeaders[0]));  // b points at a's data
  StoreU32(&bytes[z.centralRecords[2] + 42], uint32_t(bytes.size()));       // c lies past the end
  StoreU32(&bytes[z.centralRecords[3] + 20], 0x7FFFFFFF);                   // d's data runs past the end
  auto zip = ZipArchive::Open(bytes);
  ASSERT_TRUE(zip);
  std::vector<uint8_t> out;
  // Entry a, first in the directory, still reads even though b now points at its data.
  EXPECT_EQ(ReadOk(*zip, zip->Entries()[0]), std::string(5000, 'a'));
  for (size_t i : {1, 2, 3}) EXPECT_EQ(zip->ReadEntry(zip->Entries()[i], 1 << 20, out), ZipReadResult::Damaged) << i;
}

}  // namespace
}  // namespace Corvan::Search
