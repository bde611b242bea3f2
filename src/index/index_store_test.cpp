/*
 * Tests IndexStore against MemEnv, an in-memory environment that can fail opens, reads and
 * mutations, cap its capacity or free space, and drop uncommitted writes on a simulated crash; two
 * last tests repeat the main paths on the real file system. The fixture opens a fresh store on
 * /index before each test. Tests add, remove, flush and reopen, then check the raw files
 * (manifest, table, text store, segments) and search results through the test-support helpers.
 * Damage and failure cases change files between a Close and an Open, separating damage, which
 * yields a new empty index, from a passing I/O failure, which leaves every file as it was and
 * fails the Open.
 */
#include "index/index_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

#include "base/utf.h"
#include "index/index_test_support.h"
#include "index/manifest.h"
#include "index/postings.h"
#include "index/segment_writer.h"
#include "platform/mem_env.h"
#include "testing/temp_folder.h"

#ifndef _WIN32
#include <unistd.h>

#include "platform/posix/native_path.h"
#endif

namespace Corvan::Search {
namespace {

using Platform::IoStatus;
using Platform::MemEnv;
using Platform::PathStyle;
using namespace Testing;

constexpr std::u16string_view kFolder = u"/index";

// The status of GetFileContents is not checked: tests that expect a file compare its bytes, and
// tests that expect none use Exists.
std::string FileBytes(const MemEnv& env, std::u16string_view path) {
  std::string bytes;
  env.GetFileContents(path, &bytes);
  return bytes;
}

Manifest ReadManifest(const MemEnv& env, std::u16string_view folder = kFolder) {
  std::string bytes = FileBytes(env, std::u16string(folder) + u"/manifest.dat");
  // A manifest that does not decode, missing or damaged, comes back as a sentinel whose first
  // field is all ones, so an equality check fails visibly instead of reading an empty optional.
  return DecodeManifest(AsBytes(bytes)).value_or(Manifest{0xFFFFFFFF});
}

// Text that LZ4 cannot shrink much: units from a fixed pseudo-random sequence.
std::u16string IncompressibleText(size_t bytes) {
  // Each char16_t is two bytes, so the unit count is half the byte count;
  // IncompressibleText(0x30000) holds 0x18000 units.
  std::u16string text(bytes / 2, u'\0');
  // A fixed seed gives the same text on every call, so capacity and buffer sizes in the tests come
  // out the same each run.
  uint32_t x = 12345;
  for (char16_t& u : text) {
    // A 32-bit linear congruential step; its wrap-around modulo 2^32 is intended.
    x = x * 1103515245u + 12345u;
    // The high 16 bits are used, since the low bits of such a step repeat with short periods; %
    // 0x5000 keeps every unit in 0x4E00..0x9DFF, outside the surrogate range, so the text is valid
    // UTF-16.
    u = char16_t(0x4E00 + (x >> 16) % 0x5000);
  }
  return text;
}

// For example At(u"docs.dat") is u"/index/docs.dat".
std::u16string At(std::u16string_view name) { return std::u16string(kFolder) + u"/" + std::u16string(name); }

class IndexStoreTest : public ::testing::Test {
 protected:
  // Every test starts with an open store over an empty in-memory folder, so the first Open has
  // already committed a new index.
  void SetUp() override { ASSERT_TRUE(store_.Open(kFolder)); }

  // Returns the new id, or kNoDocument when the store refused the document.
  uint32_t Add(std::u16string path, std::u16string_view text) { return store_.AddDocument(Record(path), text); }
  void Reopen() {
    // Close flushes, so after Reopen everything added before it is back, not only what an explicit
    // Flush committed.
    store_.Close();
    ASSERT_TRUE(store_.Open(kFolder));
  }

  // Declared before store_ so it is built first and destroyed last: the store keeps this pointer
  // and must not outlive it.
  MemEnv env_{PathStyle::Posix};
  IndexStore store_{&env_, PathStyle::Posix};
};

TEST_F(IndexStoreTest, AnEmptyFolderGetsANewIndex) {
  std::string manifest = FileBytes(env_, At(u"manifest.dat"));
  // A manifest with no segments and no deleted words is 44 bytes; the damage cases below cut
  // manifests shorter than this.
  EXPECT_EQ(manifest.size(), 44u);
  EXPECT_EQ(manifest.substr(0, 4), "CSM2");
  // The same value every newly created or rebuilt index commits; the damage cases compare against
  // it.
  EXPECT_EQ(ReadManifest(env_), (Manifest{0, 1, 0, 0, {}}));
  EXPECT_EQ(FileBytes(env_, At(u"docs.dat")), "");
  EXPECT_EQ(FileBytes(env_, At(u"paths.dat")), "");
  EXPECT_FALSE(env_.Exists(At(u"docs.log")));
  EXPECT_EQ(FileBytes(env_, At(u"text.dat")), "");
  EXPECT_EQ(store_.LiveCount(), 0);
}

TEST_F(IndexStoreTest, StoresLooksUpEnumeratesAndReadsDocuments) {
  DocRecord record{u"/docs/a.hwp", 1234, 5678, DocKind::Hwp, ExtractOutcome::Read};
  // Ids are handed out in order of addition, starting at 0.
  EXPECT_EQ(store_.AddDocument(record, u"annual report 2024"), 0u);
  EXPECT_EQ(Add(u"/docs/b.txt", u"memo"), 1u);
  EXPECT_EQ(Add(u"/docs/c.txt", u"memo memo"), 2u);
  EXPECT_TRUE(store_.RemovePath(u"/docs/b.txt"));
  // The first removal left no live version of the path, so the second finds nothing.
  EXPECT_FALSE(store_.RemovePath(u"/docs/b.txt"));

  std::optional<Hit> hit = store_.LookupPath(u"/docs/a.hwp");
  ASSERT_TRUE(hit);
  // textLength counts UTF-16 units: "annual" 6 + space 1 + "report" 6 + space 1 + "2024" 4 = 18.
  EXPECT_EQ(*hit, (Hit{0, u"/docs/a.hwp", 1234, 5678, DocKind::Hwp, ExtractOutcome::Read, 18}));
  EXPECT_FALSE(store_.LookupPath(u"/docs/b.txt"));
  EXPECT_EQ(store_.GetText(0), u"annual report 2024");
  EXPECT_EQ(store_.GetText(1), u"memo");  // deleted versions keep their text
  // Id 3 was never handed out.
  EXPECT_EQ(store_.GetText(3), u"");

  std::vector<uint32_t> ids;
  store_.ForEachDocument([&](const Hit& h) { ids.push_back(h.id); });
  // Id 1 was removed, so enumeration skips it and keeps ascending order.
  EXPECT_EQ(ids, (std::vector<uint32_t>{0, 2}));
  EXPECT_EQ(store_.LiveCount(), 2);
  EXPECT_EQ(store_.DeadCount(), 1u);
  EXPECT_EQ(FileBytes(env_, At(u"text.dat")), "");  // the texts wait in memory for the flush
  store_.Flush();
  EXPECT_EQ(store_.GetText(0), u"annual report 2024");
  // After the flush the buffered texts are in text.dat, and TextBytes reports exactly the file's
  // length.
  const uint64_t textBytes = FileBytes(env_, At(u"text.dat")).size();
  EXPECT_EQ(store_.TextBytes(), textBytes);
  IndexStore::View view(store_);
  EXPECT_EQ(store_.DeadBytes(), view.Entry(1).compressedLength);
}

TEST_F(IndexStoreTest, EmptyTextStoresNothingInTheTextFile) {
  // An empty text still gets an id and an entry; it adds no bytes to the text store.
  EXPECT_EQ(Add(u"/a/empty.txt", u""), 0u);
  EXPECT_EQ(store_.TextBytes(), 0u);
  EXPECT_EQ(store_.LookupPath(u"/a/empty.txt")->textLength, 0u);
  EXPECT_EQ(store_.GetText(0), u"");
  // The document is still found by the term taken from its file name.
  EXPECT_EQ(FindPaths(store_, "empty"), (std::set<std::u16string>{u"/a/empty.txt"}));
}

TEST_F(IndexStoreTest, TermsComeFromTheTextTheFileNameAndTheFolderName) {
  // Conjoining jamo are composed before terms are taken and before the text is stored.
  Add(u"/home/me/Quarterly/Budget-Plan.txt", u"\u1112\u1161\u11AB\uAE00 notes");
  // The stored text holds the composed form, not the jamo sequence that was passed in.
  EXPECT_EQ(store_.GetText(0), u"\uD55C\uAE00 notes");
  for (const char* term : {"notes", "\xED\x95\x9C\xEA\xB8\x80", "budget", "plan", "quarterly"}) {
    EXPECT_EQ(FindPaths(store_, term).size(), 1u) << term;
  }
  // "me" names a folder two levels up from the file; only the folder holding the file gives terms.
  EXPECT_TRUE(FindPaths(store_, "me").empty());  // only the nearest folder
  // Moves the postings from memory into segment 1, so the next lookup reads a segment instead of
  // the pending postings.
  store_.Flush();
  // "quarter" is only the start of "quarterly", so this finds the document through the lookup's
  // extra true argument.
  EXPECT_EQ(FindPaths(store_, "quarter", true).size(), 1u);  // and through a segment
}

TEST(IndexStorePathStyle, WindowsPathsIgnoreCaseAndSplitAtBackslashes) {
  MemEnv env(PathStyle::Windows);
  IndexStore store(&env, PathStyle::Windows);
  ASSERT_TRUE(store.Open(u"C:\\Index"));
  EXPECT_EQ(store.AddDocument(Record(u"C:\\Work\\Plans\\a.txt"), u"x"), 0u);
  // Differs from the first path only in letter case, which the Windows style ignores, so this
  // replaces id 0 and leaves one live document.
  EXPECT_EQ(store.AddDocument(Record(u"c:\\WORK\\plans\\A.TXT"), u"y"), 1u);  // the same file
  EXPECT_EQ(store.LiveCount(), 1);
  EXPECT_EQ(store.DeadCount(), 1u);
  // Lookups also ignore case: any spelling finds the live version, id 1.
  EXPECT_EQ(store.LookupPath(u"C:\\work\\PLANS\\a.txt")->id, 1u);
  // Hits carry the spelling of the latest version, not the first one.
  EXPECT_EQ(FindPaths(store, "plans"), (std::set<std::u16string>{u"c:\\WORK\\plans\\A.TXT"}));

  store.AddDocument(Record(u"C:\\Work\\a.txt"), u"");
  store.AddDocument(Record(u"C:\\Work\\sub\\b.txt"), u"");
  store.AddDocument(Record(u"C:\\Workshop\\c.txt"), u"");
  // Neither an empty folder nor a bare separator names a folder below which anything is removed.
  EXPECT_EQ(store.RemoveFolder(u""), 0u);
  EXPECT_EQ(store.RemoveFolder(u"\\"), 0u);
  // Removes c:\WORK\plans\A.TXT, C:\Work\a.txt and C:\Work\sub\b.txt; C:\Workshop shares the first
  // characters but is not below C:\Work, so it stays.
  EXPECT_EQ(store.RemoveFolder(u"C:\\Work\\"), 3u);
  EXPECT_TRUE(store.LookupPath(u"C:\\Workshop\\c.txt"));
  EXPECT_EQ(store.LiveCount(), 1);
}

TEST(IndexStorePathStyle, PosixPathsAreExactAndKeepBackslashesInNames) {
  MemEnv env(PathStyle::Posix);
  IndexStore store(&env, PathStyle::Posix);
  ASSERT_TRUE(store.Open(u"/index"));
  store.AddDocument(Record(u"/work/a.txt"), u"x");
  store.AddDocument(Record(u"/work/A.txt"), u"y");
  // Posix paths compare exactly, so a.txt and A.txt are two documents.
  EXPECT_EQ(store.LiveCount(), 2);
  EXPECT_FALSE(store.LookupPath(u"/WORK/a.txt"));
  store.AddDocument(Record(u"/work/odd\\name.txt"), u"");
  // The backslash belongs to the file name, so "odd" is no folder, and all three documents get
  // "work" from the folder that holds them.
  EXPECT_EQ(FindPaths(store, "work").size(), 3u);  // the folder name, not "odd"
  // Nothing lies below "/work/odd", which exists only inside a file name.
  EXPECT_EQ(store.RemoveFolder(u"/work/odd"), 0u);
  // A doubled trailing separator still names /work, removing all three documents.
  EXPECT_EQ(store.RemoveFolder(u"/work//"), 3u);
}

TEST_F(IndexStoreTest, ReopeningKeepsTheCommittedStateOnly) {
  Add(u"/a/1.txt", u"alpha");
  Add(u"/a/2.txt", u"beta");
  store_.Flush();
  // The state a crash must fall back to: two documents.
  const Manifest committed = ReadManifest(env_);
  Add(u"/a/3.txt", u"gamma");
  store_.RemovePath(u"/a/1.txt");
  // Crash and Restart drop what the environment holds beyond the last commit, so the third add and
  // the removal are lost.
  env_.Crash();  // the last two changes were never committed
  env_.Restart();
  IndexStore reopened(&env_, PathStyle::Posix);
  ASSERT_TRUE(reopened.Open(kFolder));
  // Both committed documents are live again, including /a/1.txt whose removal was never committed.
  EXPECT_EQ(reopened.LiveCount(), 2);
  EXPECT_EQ(reopened.GetText(1), u"beta");
  EXPECT_EQ(FindPaths(reopened, "alpha"), (std::set<std::u16string>{u"/a/1.txt"}));
  // text.dat ends at the committed textLength, so the lost document's text is not in the file.
  EXPECT_EQ(FileBytes(env_, At(u"text.dat")).size(), committed.textLength);
}

// The table files are never cut (a reader may have them mapped): what lies beyond the
// committed part is overwritten by the next appends.
TEST_F(IndexStoreTest, BytesAfterTheCommittedLengthsDoNotCount) {
  Add(u"/a/1.txt", u"alpha");
  store_.Close();
  const Manifest m = ReadManifest(env_);
  // Paths are stored as UTF-16, two bytes per unit: "/a/1.txt" is 8 units, so pathsLength is 16.
  EXPECT_EQ(m.pathsLength, 2 * std::u16string(u"/a/1.txt").size());
  for (auto name : {u"docs.dat", u"paths.dat"})
    env_.PutFile(At(name), FileBytes(env_, At(name)) + std::string(100, 'j'));
  env_.PutFile(At(u"text.dat"), FileBytes(env_, At(u"text.dat")) + "more junk");
  ASSERT_TRUE(store_.Open(kFolder));
  EXPECT_EQ(store_.LiveCount(), 1);
  // text.dat, unlike the table files, is back at its committed length after Open.
  EXPECT_EQ(FileBytes(env_, At(u"text.dat")).size(), m.textLength);
  // The junk is not counted as a document: the next id is still 1, and its entry and path
  // overwrite the junk.
  EXPECT_EQ(Add(u"/a/2.txt", u"beta"), 1u);
  Reopen();
  EXPECT_EQ(store_.GetText(1), u"beta");
  EXPECT_EQ(store_.LookupPath(u"/a/2.txt")->path, u"/a/2.txt");
  // The committed document and its postings are untouched by the junk and the overwrite.
  EXPECT_EQ(FindPaths(store_, "alpha"), (std::set<std::u16string>{u"/a/1.txt"}));
}

// Entries are read in place and not checked at open; one that points outside the paths
// or the text reads as an empty path or an empty text, never out of bounds.
TEST_F(IndexStoreTest, ADamagedEntryReadsAsEmptyPathAndText) {
  Add(u"/a/1.txt", u"alpha");
  Add(u"/a/2.txt", u"beta");
  store_.Close();
  std::string entries = FileBytes(env_, At(u"docs.dat"));
  uint8_t* first = reinterpret_cast<uint8_t*>(entries.data());
  // Byte offsets inside the first 40-byte... entry as the inline notes give them; 1 << 40 lies far
  // past the end of text.dat.
  StoreU64(first + 16, 1ull << 40);  // text offset
  // With the 16-byte path "/a/1.txt", this offset plus the length reaches exactly 2^32, one past
  // what 32 bits can hold.
  StoreU32(first + 32, 0xFFFFFFF0);  // path offset
  env_.PutFile(At(u"docs.dat"), entries);
  ASSERT_TRUE(store_.Open(kFolder));
  // The damaged offsets read as an empty path; the View reads the table in place.
  EXPECT_EQ(IndexStore::View(store_).PathOf(0), u"");
  EXPECT_EQ(store_.GetText(0), u"");
  // With its path read as empty, the first document no longer matches its own path.
  EXPECT_FALSE(store_.LookupPath(u"/a/1.txt"));
  // Only the damaged entry is affected; the second one reads and looks up as before.
  EXPECT_EQ(store_.LookupPath(u"/a/2.txt")->id, 1u);
  EXPECT_EQ(store_.GetText(1), u"beta");
}

TEST_F(IndexStoreTest, DamagedIndexFilesGiveANewEmptyIndex) {
  Add(u"/a/1.txt", u"alpha");
  // Segment 1 holds alpha; the Close below flushes beta into segment 2, so the folder has two
  // segments.
  store_.Flush();
  Add(u"/a/2.txt", u"beta");
  store_.Close();
  // A file that is not an index file; the rebuild must leave it in place.
  env_.PutFile(At(u"notes.txt"), "not ours");
  const std::string manifest = FileBytes(env_, At(u"manifest.dat"));
  const std::string entries = FileBytes(env_, At(u"docs.dat"));
  const Manifest m = ReadManifest(env_);
  // Re-encodes a changed copy of the committed manifest, so each case differs from the real one in
  // one field only.
  auto manifestWith = [&](Manifest changed) {
    std::vector<uint8_t> bytes = EncodeManifest(changed);
    return std::string(bytes.begin(), bytes.end());
  };
  Manifest missingSegment = m, oddPaths = m, longPaths = m, moreDocuments = m, longText = m;
  missingSegment.segments.push_back(9);
  // An odd byte length cannot end on a whole UTF-16 unit.
  oddPaths.pathsLength -= 1;
  // Claims two more path bytes than paths.dat holds.
  longPaths.pathsLength += 2;
  // Claims one more document than docs.dat holds entries for.
  moreDocuments.documentsInSegments += 1;
  longText.textLength += 1;
  std::string badTable = FileBytes(env_, At(u"seg-1.dat"));
  // Offset 8 holds the term count, as AsVersion1Segment below reads it; 1000 terms claim a table
  // far larger than the file.
  StoreU32(reinterpret_cast<uint8_t*>(badTable.data()) + 8, 1000);
  struct Case {
    const char* name;
    std::u16string file;
    std::string bytes;
  } cases[] = {
      {"manifest of 35 bytes", u"manifest.dat", manifest.substr(0, 35)},
      {"manifest with another magic", u"manifest.dat", "CSMX" + manifest.substr(4)},
      {"manifest listing a missing segment", u"manifest.dat", manifestWith(missingSegment)},
      {"manifest without its deleted bits", u"manifest.dat", manifest.substr(0, manifest.size() - 1)},
      {"paths length cutting a unit", u"manifest.dat", manifestWith(oddPaths)},
      {"paths shorter than committed", u"manifest.dat", manifestWith(longPaths)},
      {"entries shorter than committed", u"manifest.dat", manifestWith(moreDocuments)},
      {"entries file cut short", u"docs.dat", entries.substr(0, entries.size() - 1)},
      {"text shorter than committed", u"manifest.dat", manifestWith(longText)},
      {"segment with a bad table", u"seg-1.dat", badTable},
  };
  // Each case gets its own environment with copies of every file and one file replaced, so the
  // cases cannot affect each other.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemEnv env(PathStyle::Posix);
    env.CreateFolder(kFolder);
    for (auto name :
         {u"manifest.dat", u"docs.dat", u"paths.dat", u"text.dat", u"seg-1.dat", u"seg-2.dat", u"notes.txt"}) {
      env.PutFile(At(name), FileBytes(env_, At(name)));
    }
    env.PutFile(At(c.file), c.bytes);
    IndexStore store(&env, PathStyle::Posix);
    // Damage is not a failure to open: Open succeeds with a new index.
    ASSERT_TRUE(store.Open(kFolder));
    EXPECT_EQ(store.LiveCount(), 0);
    EXPECT_EQ(ReadManifest(env), (Manifest{0, 1, 0, 0, {}}));
    // The old segments are deleted, while notes.txt, not an index file, stays.
    EXPECT_FALSE(env.Exists(At(u"seg-1.dat")));
    EXPECT_FALSE(env.Exists(At(u"seg-2.dat")));
    EXPECT_TRUE(env.Exists(At(u"notes.txt")));
    EXPECT_EQ(store.AddDocument(Record(u"/a/3.txt"), u"gamma"), 0u);
    store.Flush();
    // The rebuilt index numbers its segments from 1 again.
    EXPECT_EQ(ReadManifest(env).segments, std::vector<uint32_t>{1});  // numbering starts again
  }
}

// A file that cannot be opened or read right now (in use, access refused, an I/O
// error) is not a damaged index: the open fails, nothing is deleted, and a later open
// finds every document.
TEST_F(IndexStoreTest, AnOpenThatFailsOnceKeepsTheIndex) {
  Add(u"/a/1.txt", u"alpha");
  store_.Flush();
  Add(u"/a/2.txt", u"beta");
  store_.Close();
  std::map<std::u16string, std::string> files;
  // Keeps every file's bytes so each case can check that a failed Open changed none of them.
  env_.ListFolder(kFolder, [&](const Platform::DirEntry& e) {
    files[e.name] = FileBytes(env_, At(e.name));
    return true;
  });
  enum Step { Open, Read };
  struct Case {
    const char* name;
    std::u16string file;
    Step step;
    IoStatus status;
  } cases[] = {
      {"manifest in use", u"manifest.dat", Open, IoStatus::SharingViolation},
      {"manifest unreadable", u"manifest.dat", Read, IoStatus::IoError},
      {"table in use", u"docs.dat", Open, IoStatus::SharingViolation},
      {"paths access denied", u"paths.dat", Open, IoStatus::AccessDenied},
      {"text store in use", u"text.dat", Open, IoStatus::SharingViolation},
      {"segment cannot be mapped", u"seg-1.dat", Open, IoStatus::IoError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.step == Open) {
      // Each injected failure affects only the next attempt: the second Open below succeeds
      // without clearing it.
      env_.FailOpens(At(c.file), c.status);
    } else {
      env_.FailReads(At(c.file), c.status);
    }
    EXPECT_FALSE(store_.Open(kFolder));
    EXPECT_FALSE(store_.IsOpen());
    EXPECT_EQ(store_.OpenFailure().io(), c.status);
    // A passing I/O failure is reported as such, not as damage, so the index is neither deleted
    // nor rebuilt.
    EXPECT_FALSE(store_.OpenFailure().damaged());
    // The failure names the file that could not be opened or read.
    EXPECT_EQ(store_.OpenFailure().file(), At(c.file));
    // Every file of the index is byte for byte what it was before the failed Open.
    for (const auto& [name, bytes] : files) EXPECT_EQ(FileBytes(env_, At(name)), bytes) << Utf16ToUtf8(name);
    ASSERT_TRUE(store_.Open(kFolder));
    EXPECT_TRUE(store_.OpenFailure().ok());
    EXPECT_EQ(store_.LiveCount(), 2);
    EXPECT_EQ(FindPaths(store_, "beta").size(), 1u);
    store_.Close();
  }
}

// The reason and the file of the last failed save stay beside the flag, so a message
// can say what went wrong where.
TEST_F(IndexStoreTest, AFailedSaveKeepsItsReasonAndFile) {
  Add(u"/a/1.txt", u"alpha");
  // The first mutation after this call is the creation of segment 1's temporary file, and it is
  // refused.
  env_.FailMutation(1, IoStatus::AccessDenied);  // creating seg-1.dat.tmp
  store_.Flush();
  EXPECT_TRUE(store_.SaveFailed());
  EXPECT_EQ(store_.LastSaveError().io(), IoStatus::AccessDenied);
  // The error names the temporary file that failed.
  EXPECT_EQ(store_.LastSaveError().file(), At(u"seg-1.dat.tmp"));
  EXPECT_EQ(store_.LastSaveError().ToString(), "access denied: " + Utf16ToUtf8(At(u"seg-1.dat.tmp")));
  // A later flush that succeeds clears both the flag and the stored error.
  store_.Flush();
  EXPECT_FALSE(store_.SaveFailed());
  EXPECT_TRUE(store_.LastSaveError().ok());

  // No room at all for anything written from here on.
  env_.SetCapacity(0);
  // A text too large for the write buffer goes to the file at once.
  EXPECT_EQ(Add(u"/a/2.txt", IncompressibleText(TextStore::kBufferBytes)), kNoDocument);
  EXPECT_EQ(store_.LastSaveError().io(), IoStatus::DiskFull);
  EXPECT_EQ(store_.LastSaveError().file(), At(u"text.dat"));
  env_.SetCapacity(UINT64_MAX);
  Add(u"/a/3.txt", u"gamma");
  // Fails only the manifest's temporary file, after the segment has been written.
  env_.FailOpens(At(u"manifest.dat.tmp"), IoStatus::DiskFull);  // the segment is written, the manifest is not
  store_.Flush();
  EXPECT_TRUE(store_.SaveFailed());
  EXPECT_EQ(store_.LastSaveError().io(), IoStatus::DiskFull);
  // The error names manifest.dat, not its temporary file, unlike the segment case above.
  EXPECT_EQ(store_.LastSaveError().file(), At(u"manifest.dat"));
}

TEST_F(IndexStoreTest, ATextThatDoesNotDecompressReadsAsEmpty) {
  const std::u16string text(500, u'a');
  Add(u"/a/1.txt", text);
  Add(u"/a/2.txt", u"second text");
  store_.Close();
  std::string bytes = FileBytes(env_, At(u"text.dat"));
  // Damages the start of text.dat, where the first document's compressed text begins.
  bytes[0] = char(0xFF);  // the first block's token now promises more than there is
  env_.PutFile(At(u"text.dat"), bytes);
  ASSERT_TRUE(store_.Open(kFolder));
  // A text that fails to decompress reads as empty rather than failing; the second document's text
  // is intact.
  EXPECT_EQ(store_.GetText(0), u"");
  EXPECT_EQ(store_.GetText(1), u"second text");
  // Terms live in the segment and not in text.dat, so the document is still found although its
  // text is lost.
  EXPECT_EQ(FindPaths(store_, "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa").size(), 1u);  // terms are in the segment
}

TEST_F(IndexStoreTest, AFlushWithOnlyRemovalsWritesOnlyTheManifest) {
  Add(u"/a/1.txt", u"alpha");
  store_.Flush();
  const Manifest before = ReadManifest(env_);
  store_.RemovePath(u"/a/1.txt");
  // No document was added, so no segment is written: segments, nextSegment and pathsLength stay
  // the same.
  store_.Flush();
  const Manifest after = ReadManifest(env_);
  EXPECT_EQ(after.segments, before.segments);
  EXPECT_EQ(after.nextSegment, before.nextSegment);
  EXPECT_EQ(after.pathsLength, before.pathsLength);
  // The one deleted word has bit 0 set: document 0 is deleted.
  EXPECT_EQ(after.deleted, std::vector<uint64_t>{1});
  Reopen();
  EXPECT_EQ(store_.LiveCount(), 0);
  // After reopening, the deleted bit keeps the removed document out of searches, although its
  // postings remain in segment 1.
  EXPECT_TRUE(FindPaths(store_, "alpha").empty());
}

TEST_F(IndexStoreTest, The4000thAdditionFlushes) {
  // 3999 additions do not yet flush.
  for (uint32_t i = 0; i < 3999; ++i) Add(u"/a/" + Word16(i), u"");
  EXPECT_TRUE(ReadManifest(env_).segments.empty());
  // The 4000th addition flushes by itself, without a call to Flush.
  Add(u"/a/last", u"");
  EXPECT_EQ(ReadManifest(env_).segments, std::vector<uint32_t>{1});
  EXPECT_EQ(ReadManifest(env_).documentsInSegments, 4000u);
  IndexStore::View view(store_);
  // The automatic flush emptied the pending postings into segment 1.
  EXPECT_EQ(view.Pending().TermCount(), 0u);
}

TEST_F(IndexStoreTest, AfterResetTheNextSegmentIsNumberOne) {
  Add(u"/a/1.txt", u"alpha");
  store_.Flush();
  Add(u"/a/2.txt", u"beta");
  store_.Flush();
  // Reset deletes the segment files and the manifest and leaves the store closed.
  store_.Reset();
  EXPECT_FALSE(env_.Exists(At(u"seg-1.dat")));
  EXPECT_FALSE(env_.Exists(At(u"manifest.dat")));
  store_.Close();
  ASSERT_TRUE(store_.Open(kFolder));
  Add(u"/a/3.txt", u"gamma");
  store_.Flush();
  // Numbering restarts at 1 after a reset, instead of continuing at 3.
  EXPECT_EQ(ReadManifest(env_).segments, std::vector<uint32_t>{1});
}

TEST_F(IndexStoreTest, EightSegmentsAreMergedWithoutDeletedIds) {
  for (uint32_t i = 0; i < 8; ++i) {
    // Terms shared by every segment, of up to eight bytes and longer, and one of each
    // document's own that sorts between them.
    Add(u"/a/" + Word16(i), u"common commonwealth commonwealths " + Word16(i) + u" commonplace" + Word16(i));
    // At i == 2 document 1 is removed, so seven of the eight documents stay live.
    if (i == 2) store_.RemovePath(u"/a/" + Word16(1));
    // Each pass commits one segment; the eighth flush finds eight segments and merges them.
    store_.Flush();
  }
  const Manifest m = ReadManifest(env_);
  // Segments 1 to 8 are merged into one, numbered 9, and nextSegment moves on to 10.
  ASSERT_EQ(m.segments, std::vector<uint32_t>{9});  // equal small segments: all merged
  EXPECT_EQ(m.nextSegment, 10u);
  // The merged inputs' files are deleted once a manifest without them is committed.
  for (char16_t n = u'1'; n <= u'8'; ++n) EXPECT_FALSE(env_.Exists(At(u"seg-" + std::u16string(1, n) + u".dat")));
  EXPECT_EQ(FindPaths(store_, "common").size(), 7u);
  EXPECT_EQ(FindPaths(store_, "commonwealth").size(), 7u);
  EXPECT_EQ(FindPaths(store_, "commonwealths").size(), 7u);
  EXPECT_EQ(FindPaths(store_, "commonplace" + Word(3)).size(), 1u);
  EXPECT_EQ(FindPaths(store_, Word(5)), (std::set<std::u16string>{u"/a/" + Word16(5)}));
  IndexStore::View view(store_);
  ASSERT_EQ(view.Segments().size(), 1u);
  // The merged terms are strictly ascending, so a term found in several inputs appears once.
  for (uint32_t i = 1; i < view.Segments()[0]->TermCount(); ++i) {
    ASSERT_LT(CompareTerms(view.Segments()[0]->Term(i - 1), view.Segments()[0]->Term(i)), 0) << i;
  }
  const Segment& merged = *view.Segments()[0];
  uint32_t entry = merged.LowerBound("common");
  // Seven inputs share "common", and all seven of their documents are live.
  EXPECT_EQ(merged.DocumentFrequency(entry), 7u);
  // LowerBound lands on another term: the removed document's own term is gone from the merged
  // segment.
  EXPECT_NE(merged.Term(merged.LowerBound(Word(1))), Word(1));  // only the removed document had it
}

// Rewrites a segment file of today's form in the older one, whose entries also hold
// both lengths and the document frequency. Lists of fewer than 128 ids, which have no
// blocks, are the same in both.
std::string AsVersion1Segment(const std::string& today) {
  // The header holds the version at offset 4, the term count at 8, the postings' end (the start of
  // the strings) at 16 and the table's start at 24.
  const auto* data = reinterpret_cast<const uint8_t*>(today.data());
  const uint32_t count = LoadU32(data + 8);
  const uint64_t tableOffset = LoadU64(data + 16), stringsOffset = LoadU64(data + 24);
  // Everything before the table is kept as it is; the older table is appended in place of today's.
  std::vector<uint8_t> out(data, data + tableOffset);
  // Marks the copy as version 1.
  StoreU32(out.data() + 4, 1);
  for (uint32_t i = 0; i < count; ++i) {
    // Today's entries are 12 bytes: a 64-bit list offset and a 32-bit string offset. Lengths come
    // from the next entry or, for the last one, from the section's end.
    const uint8_t* e = data + tableOffset + 12 * i;
    const uint64_t offset = LoadU64(e), end = i + 1 < count ? LoadU64(e + 12) : stringsOffset;
    const uint32_t string = LoadU32(e + 8);
    // String offsets count from the start of the strings, which run up to the table, so the last
    // string ends at tableOffset - stringsOffset.
    const uint32_t stringEnd = i + 1 < count ? LoadU32(e + 20) : uint32_t(tableOffset - stringsOffset);
    const uint8_t* list = data + offset;
    uint32_t frequency = 0;
    // The first varint of a list is its id count, which the older entry also stores as the
    // document frequency.
    GetVarint32(&list, data + end, frequency);
    // The older entry is 24 bytes: list offset, list length, string offset, string length,
    // frequency.
    PutU64(out, offset);
    PutU32(out, uint32_t(end - offset));
    PutU32(out, string);
    PutU32(out, stringEnd - string);
    PutU32(out, frequency);
  }
  return std::string(out.begin(), out.end());
}

TEST_F(IndexStoreTest, SegmentsOfTheOlderFormAreReadAndMergedIntoTodays) {
  for (uint32_t i = 0; i < 7; ++i) {
    Add(u"/a/" + Word16(i), u"common " + Word16(i));
    store_.Flush();
  }
  store_.Close();
  // Segments 1 to 7, each holding one document, are rewritten in the older form while the store is
  // closed.
  for (char16_t n = u'1'; n <= u'7'; ++n) {
    const std::u16string path = At(u"seg-" + std::u16string(1, n) + u".dat");
    env_.PutFile(path, AsVersion1Segment(FileBytes(env_, path)));
  }
  ASSERT_TRUE(store_.Open(kFolder));
  EXPECT_EQ(FindPaths(store_, "common").size(), 7u);
  EXPECT_EQ(FindPaths(store_, Word(3)), (std::set<std::u16string>{u"/a/" + Word16(3)}));
  Add(u"/a/" + Word16(7), u"common " + Word16(7));
  store_.Flush();  // the eighth segment: all are merged
  ASSERT_EQ(ReadManifest(env_).segments, std::vector<uint32_t>{9});
  // The merge writes today's segment version, not the inputs' older one.
  EXPECT_EQ(LoadU32(reinterpret_cast<const uint8_t*>(FileBytes(env_, At(u"seg-9.dat")).data()) + 4), kSegmentVersion);
  EXPECT_EQ(FindPaths(store_, "common").size(), 8u);
  IndexStore::View view(store_);
  const Segment& merged = *view.Segments()[0];
  EXPECT_EQ(merged.DocumentFrequency(merged.LowerBound("common")), 8u);
}

// A merge checks every input list by decoding it: what a damaged one holds beyond the
// table or out of order is dropped, and only a list that keeps all its ids is copied
// as it is.
TEST_F(IndexStoreTest, AMergeDropsWhatADamagedInputListHolds) {
  // 66 documents go into segment 1 at the first flush of the loop below.
  for (uint32_t i = 0; i < 66; ++i) Add(u"/a/" + Word16(i), u"common " + Word16(i));
  for (uint32_t i = 66; i < 72; ++i) {
    store_.Flush();
    // Each pass flushes the previous document and adds the next, so segments 2 to 6 each hold one
    // document.
    Add(u"/a/" + Word16(i), u"common " + Word16(i));
  }
  store_.Close();  // its flush makes the seventh segment
  {
    // Replaces segment 1 with a hand-made one, whose lists test how the merge checks its inputs.
    SegmentWriter writer(env_, At(u"seg-1.dat"));  // replaces the first 66 documents' segment
    ASSERT_TRUE(writer.Create());
    std::vector<uint8_t> twice;  // the id 3 twice, which no writer makes
    // The id count 2, then the first id 3 and a gap of 0, which repeats id 3.
    PutVarint(twice, 2);
    PutVarint(twice, 3);
    PutVarint(twice, 0);
    // 999 lies past the 73 rows the table will have.
    ASSERT_TRUE(writer.Add("beyond", std::vector<uint32_t>{2, 999}));
    // Bitmap words cover 64 ids each, so 73 documents need two, ids 0 to 127; 130 lies past both,
    // like 999.
    ASSERT_TRUE(writer.Add("beyondall", std::vector<uint32_t>{130, 999}));  // past every deletion word
    ASSERT_TRUE(writer.Add("kept", std::vector<uint32_t>{0, 1, 2}));
    // Id 65 is removed below, in the second bitmap word.
    ASSERT_TRUE(writer.Add("removed", std::vector<uint32_t>{0, 1, 65}));
    ASSERT_TRUE(writer.AddEncoded("repeat", twice));
    ASSERT_TRUE(writer.Finish());
  }
  ASSERT_TRUE(store_.Open(kFolder));
  ASSERT_EQ(ReadManifest(env_).segments.size(), 7u);
  ASSERT_TRUE(store_.RemovePath(u"/a/" + Word16(65)));  // in the second word of deletions
  ASSERT_TRUE(store_.RemovePath(u"/a/" + Word16(70)));
  // The flush that follows writes segment 8 and starts the merge of all eight.
  Add(u"/a/" + Word16(72), u"common " + Word16(72));
  store_.Flush();  // the eighth segment: all are merged
  IndexStore::View view(store_);
  ASSERT_EQ(view.Segments().size(), 1u);
  const Segment& merged = *view.Segments()[0];
  auto list = [&](std::string_view term) {
    const uint32_t entry = merged.LowerBound(term);
    // An absent term gives an empty list, so the checks below tell a dropped term from an empty
    // one.
    return entry < merged.TermCount() && merged.Term(entry) == term ? merged.Postings(entry) : Bytes();
  };
  auto ids = [&](std::string_view term) {
    std::vector<uint32_t> out;
    // Rows() bounds the decoding to the table's size.
    DecodePostings(list(term), out, merged.Rows());
    return out;
  };
  // The id beyond the table is dropped and the valid one kept.
  EXPECT_EQ(ids("beyond"), std::vector<uint32_t>{2});
  EXPECT_TRUE(list("beyondall").empty());  // no id left, so no term
  EXPECT_EQ(ids("kept"), (std::vector<uint32_t>{0, 1, 2}));
  std::vector<uint8_t> encoded;
  EncodePostings(std::vector<uint32_t>{0, 1, 2}, encoded);
  // A list that keeps every id is copied unchanged, byte for byte.
  EXPECT_TRUE(std::ranges::equal(list("kept"), encoded));
  EXPECT_EQ(ids("removed"), (std::vector<uint32_t>{0, 1}));
  // The repeated id is kept once.
  EXPECT_EQ(ids("repeat"), std::vector<uint32_t>{3});
  // The replaced segment 1 no longer lists "common" for ids 0 to 65, so only 66 to 72 remain, less
  // the removed 70.
  EXPECT_EQ(ids("common"), (std::vector<uint32_t>{66, 67, 68, 69, 71, 72}));
}

TEST_F(IndexStoreTest, AFailedSegmentWriteKeepsThePendingPostings) {
  Add(u"/a/1.txt", u"alpha");
  env_.FailMutation(1, IoStatus::DiskFull);  // creating seg-1.dat.tmp
  store_.Flush();
  EXPECT_TRUE(store_.SaveFailed());
  EXPECT_FALSE(env_.Exists(At(u"seg-1.dat")));
  // The failed flush leaves neither the segment nor its temporary file.
  EXPECT_FALSE(env_.Exists(At(u"seg-1.dat.tmp")));
  EXPECT_TRUE(ReadManifest(env_).segments.empty());
  EXPECT_EQ(FindPaths(store_, "alpha").size(), 1u);  // still searchable from memory
  Add(u"/a/2.txt", u"beta");
  store_.Flush();
  EXPECT_FALSE(store_.SaveFailed());
  // Both documents go into one segment numbered 2: the failed attempt used up number 1.
  EXPECT_EQ(ReadManifest(env_).segments, std::vector<uint32_t>{2});
  Reopen();
  // The pending postings held since the failed flush were written by the later one and survive the
  // reopen.
  EXPECT_EQ(FindPaths(store_, "alpha").size(), 1u);
  EXPECT_EQ(FindPaths(store_, "beta").size(), 1u);
}

TEST_F(IndexStoreTest, AFullDiskFailsAddsAndFlushesUntilThereIsRoomAgain) {
  Add(u"/a/1.txt", u"alpha");
  store_.Flush();
  uint64_t used = 0;
  env_.ListFolder(kFolder, [&](const Platform::DirEntry& e) {
    used += e.info.size;
    return true;
  });
  // 300 bytes of room beyond what the index uses now.
  env_.SetCapacity(used + 300);
  // Texts wait in a buffer, so adding fails only once it is full and cannot be written.
  std::vector<bool> stored;
  std::vector<std::u16string> texts;
  for (uint32_t i = 0; i < 8; ++i) {
    // Each text is about 0x30000 bytes that barely compress, preceded by a word that searches can
    // find.
    texts.push_back(Word16(i + 1000) + u" " + IncompressibleText(0x30000));
    stored.push_back(Add(u"/b/" + Word16(i), texts.back()) != kNoDocument);
  }
  ASSERT_TRUE(stored.front());
  ASSERT_FALSE(stored.back());  // the disk filled up on the way
  EXPECT_TRUE(store_.SaveFailed());
  store_.Flush();
  // A flush cannot succeed either while the disk is still full.
  EXPECT_TRUE(store_.SaveFailed());
  // A small text fits in the buffer without a write, so this add succeeds despite the full disk.
  EXPECT_NE(Add(u"/a/2.txt", u"beta"), kNoDocument);
  env_.SetCapacity(UINT64_MAX);
  store_.Flush();
  EXPECT_FALSE(store_.SaveFailed());
  Reopen();
  EXPECT_EQ(FindPaths(store_, "beta").size(), 1u);
  for (uint32_t i = 0; i < stored.size(); ++i) {
    // A document whose add failed left no postings and no table entry; every other one has its
    // full text back after reopening.
    EXPECT_EQ(FindPaths(store_, Word(i + 1000)).size(), stored[i] ? 1u : 0u) << i;
    EXPECT_EQ(store_.LookupPath(u"/b/" + Word16(i)).has_value(), stored[i]) << i;
    if (stored[i]) {
      EXPECT_TRUE(store_.GetText(store_.LookupPath(u"/b/" + Word16(i))->id) == texts[i]) << i;
    }
  }
}

TEST_F(IndexStoreTest, CompactionDropsDeletedDocumentsAndRenumbers) {
  for (uint32_t i = 0; i < 30; ++i) Add(u"/a/" + Word16(i) + u".txt", u"text of " + Word16(i));
  store_.Flush();
  // Removes ids 0, 3, ... 27, ten documents; the add below replaces id 1, so 11 are dead and 20
  // live.
  for (uint32_t i = 0; i < 30; i += 3) store_.RemovePath(u"/a/" + Word16(i) + u".txt");
  Add(u"/a/" + Word16(1) + u".txt", u"replaced text");
  const std::vector<std::string> probes = {"text", Word(1), Word(2), Word(3), "replaced"};
  const Snapshot before = TakeSnapshot(store_, probes);
  env_.CreateFolder(u"/index.old");  // leftovers of an earlier attempt
  // A stale file in the folder the swap uses for the old index; compaction must not trip over it,
  // and it is gone afterwards.
  env_.PutFile(u"/index.old/seg-3.dat", "stale");
  ASSERT_TRUE(store_.Compact());
  // Compaction renumbers, but the probes' results must not change.
  EXPECT_EQ(TakeSnapshot(store_, probes), before);
  EXPECT_EQ(store_.DeadCount(), 0u);
  EXPECT_EQ(store_.DeadBytes(), 0u);
  std::vector<uint32_t> ids;
  store_.ForEachDocument([&](const Hit& h) { ids.push_back(h.id); });
  ASSERT_EQ(ids.size(), 20u);
  // The 20 live documents are renumbered 0 to 19, with no gaps.
  EXPECT_EQ(ids.back(), 19u);
  EXPECT_FALSE(env_.Exists(u"/index.new"));
  EXPECT_FALSE(env_.Exists(u"/index.old"));
  Reopen();
  EXPECT_EQ(TakeSnapshot(store_, probes), before);
}

TEST_F(IndexStoreTest, AnIndexOfOlderTermRulesStaysSoUntilCompactionRebuildsIt) {
  Add(u"/a/부동산_report.txt", u"old terms");
  EXPECT_FALSE(store_.TermsOutdated());
  store_.Close();
  Manifest manifest = ReadManifest(env_);
  // Pretends the index was built by older term rules.
  manifest.version = 1;
  std::vector<uint8_t> bytes = EncodeManifest(manifest);
  env_.PutFile(At(u"manifest.dat"), std::string(bytes.begin(), bytes.end()));
  ASSERT_TRUE(store_.Open(kFolder));
  EXPECT_TRUE(store_.TermsOutdated());
  Add(u"/a/new.txt", u"new terms");
  store_.Flush();  // new documents alone do not bring the older ones up to date
  Reopen();
  EXPECT_TRUE(store_.TermsOutdated());
  // The flush keeps version 1, since the older documents' terms were not renewed.
  EXPECT_EQ(ReadManifest(env_).version, 1u);
  ASSERT_TRUE(store_.Compact());
  EXPECT_FALSE(store_.TermsOutdated());
  // Compaction rebuilds every document's terms and commits today's version.
  EXPECT_EQ(ReadManifest(env_).version, kManifestVersion);
  EXPECT_EQ(store_.LiveCount(), 2);
}

// An index whose table lives in docs.log opens as it is for reading; its first writer
// writes the table's files, commits, and drops the log.
TEST_F(IndexStoreTest, AnIndexOfTheOlderFormIsReadAndConvertedByItsFirstWriter) {
  Add(u"/a/1.txt", u"alpha one");
  Add(u"/a/2.txt", u"alpha two");
  store_.Flush();
  // Replaces id 0 with id 2, removes id 1 and adds id 3, so ids 0 and 1 are dead.
  Add(u"/a/1.txt", u"alpha replaced");
  store_.RemovePath(u"/a/2.txt");
  Add(u"/b/3.txt", u"beta");
  store_.Close();
  const std::vector<std::string> probes = {"alpha", "beta", "replaced", "one"};
  ASSERT_TRUE(store_.Open(kFolder));
  const Snapshot before = TakeSnapshot(store_, probes);
  store_.Close();
  RewriteAsLegacyIndex(env_, kFolder, PathStyle::Posix);
  ASSERT_TRUE(ReadManifest(env_).legacy);

  IndexStore reader(&env_, PathStyle::Posix);
  // Counts every mutation the environment has seen, to show the read-only open below makes none.
  const uint64_t mutations = env_.MutationCount();
  ASSERT_TRUE(reader.OpenReadOnly(kFolder));
  EXPECT_EQ(TakeSnapshot(reader, probes), before);
  // The legacy table keeps the ids: the replaced /a/1.txt is still id 2.
  EXPECT_EQ(reader.LookupPath(u"/a/1.txt")->id, 2u);
  reader.Close();
  EXPECT_EQ(env_.MutationCount(), mutations);

  ASSERT_TRUE(store_.Open(kFolder));
  EXPECT_EQ(TakeSnapshot(store_, probes), before);
  // The first writable Open writes the table's files, commits a manifest of today's form and
  // deletes docs.log.
  EXPECT_FALSE(env_.Exists(At(u"docs.log")));
  const Manifest converted = ReadManifest(env_);
  EXPECT_FALSE(converted.legacy);
  // Ids 0 and 1, the replaced and the removed versions, stay deleted.
  EXPECT_EQ(converted.deleted, std::vector<uint64_t>{0b11});
  Reopen();
  EXPECT_EQ(TakeSnapshot(store_, probes), before);
  // Ids continue from the converted table: 0 to 3 are taken, so the next is 4.
  EXPECT_EQ(Add(u"/b/4.txt", u"gamma"), 4u);
  Reopen();
  EXPECT_EQ(FindPaths(store_, "gamma"), (std::set<std::u16string>{u"/b/4.txt"}));
}

TEST_F(IndexStoreTest, CompactionNeedsRoomForTheCopy) {
  Add(u"/a/1.txt", u"alpha");
  store_.RemovePath(u"/a/1.txt");
  uint64_t size = 0;
  store_.Flush();
  env_.ListFolder(kFolder, [&](const Platform::DirEntry& e) {
    size += e.info.size;
    return true;
  });
  // Compaction asks for the index's size plus a fifth, rounded down; with size 1000 that is 1200,
  // so 1199 fails.
  env_.SetFreeSpace(size + size / 5 - 1);
  // Refused for lack of room: the deleted document is still there.
  EXPECT_FALSE(store_.Compact());
  EXPECT_EQ(store_.DeadCount(), 1u);
  env_.SetFreeSpace(size + size / 5);
  EXPECT_TRUE(store_.Compact());
  EXPECT_EQ(store_.DeadCount(), 0u);
}

// Forwards to a MemEnv and calls `onOpen` for every file opened, so a test can act at
// a known point inside a long operation.
class WatchingEnv final : public Platform::EnvWrapper {
 public:
  explicit WatchingEnv(MemEnv& inner) : EnvWrapper(inner) {}
  std::function<void(std::u16string_view)> onOpen;

  IoStatus OpenFile(std::u16string_view path, const Platform::OpenOptions& options,
                    std::unique_ptr<Platform::File>* file) override {
    // Runs the hook before the file is opened, so a test acts while the store is in the middle of
    // an operation.
    if (onOpen) onOpen(path);
    return EnvWrapper::OpenFile(path, options, file);
  }
};

TEST(IndexStoreCompaction, ACancelledCompactionLeavesTheIndexAsItWas) {
  MemEnv mem(PathStyle::Posix);
  WatchingEnv env(mem);
  IndexStore store(&env, PathStyle::Posix);
  ASSERT_TRUE(store.Open(kFolder));
  for (uint32_t i = 0; i < 50; ++i) store.AddDocument(Record(u"/a/" + Word16(i)), Word16(i));
  store.RemovePath(u"/a/" + Word16(0));
  store.Flush();
  const Manifest before = ReadManifest(mem);
  // The indexer stops while the rebuilt copy is being filled.
  env.onOpen = [&](std::u16string_view path) {
    // Opening any file of the copy being built sets the cancel flag, which stops Compact after the
    // current document.
    if (path.starts_with(u"/index.new/")) store.RequestCancel();
  };
  EXPECT_FALSE(store.Compact());
  env.onOpen = nullptr;
  // The cancelled compaction committed nothing, and its copy folder is gone.
  EXPECT_EQ(ReadManifest(mem), before);
  EXPECT_EQ(store.DeadCount(), 1u);
  EXPECT_FALSE(mem.Exists(u"/index.new"));
  EXPECT_EQ(FindPaths(store, Word(49)).size(), 1u);
  // The cancel flag does not carry over: the next Compact runs to the end.
  EXPECT_TRUE(store.Compact());
  EXPECT_EQ(store.DeadCount(), 0u);
}

TEST(IndexStoreFolder, AFolderMovedAsideByAnInterruptedSwapIsRestored) {
  MemEnv env(PathStyle::Posix);
  {
    IndexStore store(&env, PathStyle::Posix);
    ASSERT_TRUE(store.Open(u"/index"));
    store.AddDocument(Record(u"/a/1.txt"), u"alpha");
  }
  // Leaves the folder as an interrupted swap would: only the old name /index.old exists.
  ASSERT_EQ(env.Move(u"/index", u"/index.old", false), IoStatus::Ok);
  IndexStore store(&env, PathStyle::Posix);
  // Open moves the folder back to /index and loads it.
  ASSERT_TRUE(store.Open(u"/index"));
  EXPECT_EQ(store.LiveCount(), 1);
  EXPECT_FALSE(env.Exists(u"/index.old"));
}

TEST(IndexStoreFolder, AClosedStoreDoesNothing) {
  MemEnv env(PathStyle::Posix);
  IndexStore store(&env, PathStyle::Posix);
  EXPECT_EQ(store.AddDocument(Record(u"/a"), u"x"), kNoDocument);
  EXPECT_FALSE(store.RemovePath(u"/a"));
  EXPECT_EQ(store.RemoveFolder(u"/a"), 0u);
  EXPECT_FALSE(store.LookupPath(u"/a"));
  EXPECT_EQ(store.GetText(0), u"");
  EXPECT_FALSE(store.Compact());
  store.Flush();
  // An ordinary file where the folder should be.
  env.PutFile(u"/file", "");
  EXPECT_FALSE(store.Open(u"/file"));  // not a folder
  // Open creates the index folder but not a missing parent folder.
  EXPECT_FALSE(store.Open(u"/missing/index"));
}

}  // namespace
}  // namespace Corvan::Search

namespace Corvan::Search {
namespace {

// The same life on the real file system: mapped segments, folder moves and
// deletions as the host does them.
TEST(IndexStoreOnDisk, FlushesMergesCompactsAndReopens) {
  using namespace Testing;
  Corvan::Testing::TempFolder temp;
  const std::u16string folder = temp.Join(u"index");
  const std::u16string docs = temp.Join(u"docs");
  auto path = [&](uint32_t n) { return Platform::JoinPath(docs, Word16(n) + u".txt", Platform::kHostPathStyle); };
  std::vector<std::string> probes = {"alpha"};
  for (uint32_t n = 0; n < 20; ++n) probes.push_back(Word(n));
  Snapshot before;
  {
    IndexStore store;
    ASSERT_TRUE(store.Open(folder));
    for (uint32_t n = 0; n < 20; ++n) {
      ASSERT_NE(store.AddDocument(Record(path(n)), u"alpha " + Word16(n)), kNoDocument);
      // Flushes after every odd n, ten flushes in all; merging keeps fewer than eight segments.
      if (n % 2 == 1) store.Flush();
      // At n = 4, 9, 14 and 19 removes 2, 7, 12 and 17, so 16 of the 20 documents stay live.
      if (n % 5 == 4) store.RemovePath(path(n - 2));
    }
    EXPECT_LT(IndexStore::View(store).Segments().size(), 8u);
    before = TakeSnapshot(store, probes);
    EXPECT_EQ(before.documents.size(), 16u);
    ASSERT_TRUE(store.Compact());
    EXPECT_EQ(TakeSnapshot(store, probes), before);
    EXPECT_EQ(store.DeadCount(), 0u);
  }
  Platform::FileInfo info;
  // The swap leaves neither the old nor the new sibling folder behind.
  EXPECT_EQ(Platform::Env::Default()->GetFileInfo(folder + u".old", &info), IoStatus::NotFound);
  EXPECT_EQ(Platform::Env::Default()->GetFileInfo(folder + u".new", &info), IoStatus::NotFound);
  IndexStore reopened;
  ASSERT_TRUE(reopened.Open(folder));
  EXPECT_EQ(TakeSnapshot(reopened, probes), before);
}

#ifndef _WIN32
// A link placed in the index folder is removed with the old folder, never followed.
TEST(IndexStoreOnDisk, CompactionNeverDeletesThroughALink) {
  using namespace Testing;
  Corvan::Testing::TempFolder temp;
  const std::u16string folder = temp.Join(u"index");
  const std::u16string outside = temp.Join(u"outside");
  ASSERT_EQ(Platform::Env::Default()->CreateFolder(outside), IoStatus::Ok);
  const std::u16string precious = Platform::JoinPath(outside, u"precious.txt", Platform::kHostPathStyle);
  ASSERT_EQ(Platform::ReplaceFileContents(*Platform::Env::Default(), precious, AsBytes("keep me")), IoStatus::Ok);
  IndexStore store;
  ASSERT_TRUE(store.Open(folder));
  // Two links to a folder outside the index, one of them named like an index file.
  for (const char16_t* name : {u"link", u"link.dat"}) {
    const std::u16string link = Platform::JoinPath(folder, name, Platform::kHostPathStyle);
    ASSERT_EQ(::symlink(Platform::ToNativePath(outside).c_str(), Platform::ToNativePath(link).c_str()), 0);
  }
  store.AddDocument(Record(temp.Join(u"a.txt")), u"alpha");
  store.RemovePath(temp.Join(u"a.txt"));
  // Compaction removes the old folder with both links in it, and Reset below deletes the index
  // files.
  ASSERT_TRUE(store.Compact());
  store.Reset();
  std::string bytes;
  EXPECT_EQ(Platform::ReadWholeFile(*Platform::Env::Default(), precious, &bytes), IoStatus::Ok);
  // The file the links pointed to is untouched.
  EXPECT_EQ(bytes, "keep me");
}
#endif

}  // namespace
}  // namespace Corvan::Search
