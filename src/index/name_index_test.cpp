/*
 * Exercises NameIndex through its public calls and the Reader. The tests cover in-place updates
 * and respelling, POSIX case rules and names that keep their bytes, refused paths, passes, folder
 * removal, UNC roots, release when the index is empty, table growth with slot reuse, size capping,
 * and consistency under a concurrent writer.
 */
#include "index/name_index.h"

#include <gtest/gtest.h>

#include <thread>

namespace Corvan::Search {
namespace {

using Platform::PathStyle;

// Every stored name as its full path, in slot order.
std::vector<std::u16string> Paths(const NameIndex& index) {
  // Turns the stored UTF-8 into units one byte each, so the paths match only for ASCII names,
  // which are the only names passed to it.
  NameIndex::Reader r(index);
  std::vector<std::u16string> out;
  for (const auto& e : r.Names()) {
    if (e.folder == NameIndex::kNone) continue;
    std::string_view bytes = r.NameBytes(e);
    out.push_back(r.FolderPath(e.folder) + Platform::PathSeparator(r.Style()) +
                  std::u16string(bytes.begin(), bytes.end()));
  }
  return out;
}

const NameIndex::NameEntry* Find(const NameIndex::Reader& r, std::string_view name) {
  for (const auto& e : r.Names()) {
    if (e.folder != NameIndex::kNone && r.NameBytes(e) == name) return &e;
  }
  return nullptr;
}

TEST(NameIndex, PutUpdatesInPlaceAndKeepsTheNewLetterCase) {
  NameIndex index(PathStyle::Windows);
  index.PutName(u"C:\\Work\\report.zip", 10, 100);
  // Same bytes: size and time are overwritten and no new slot is made.
  index.PutName(u"C:\\Work\\report.zip", 20, 200);
  EXPECT_EQ(index.NameCount(), 1u);
  {
    NameIndex::Reader r(index);
    auto* e = Find(r, "report.zip");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->size(), 20u);
    EXPECT_EQ(e->lastWrite, 200u);
  }
  index.PutName(u"c:\\work\\REPORT.zip", 30, 300);  // the same file on Windows
  EXPECT_EQ(index.NameCount(), 1u);
  // The folder keeps its first spelling "Work" because FindChild matched it; only the file name
  // takes the new case.
  EXPECT_EQ(Paths(index), std::vector<std::u16string>{u"C:\\Work\\REPORT.zip"});
  // The 10 bytes of the old "report.zip" became garbage.
  EXPECT_EQ(index.GetStats().garbageBytes, 10u);
}

TEST(NameIndex, PosixNamesAreCaseSensitiveAndTheRootHoldsFiles) {
  NameIndex index(PathStyle::Posix);
  index.PutName(u"/home/kim/a.txt", 1, 1);
  // A different letter case is a different name on POSIX.
  index.PutName(u"/home/kim/A.txt", 1, 1);
  // Stored in the root folder, whose empty name makes this path "/vmlinuz".
  index.PutName(u"/vmlinuz", 1, 1);
  EXPECT_EQ(index.NameCount(), 3u);
  EXPECT_EQ(Paths(index), (std::vector<std::u16string>{u"/home/kim/a.txt", u"/home/kim/A.txt", u"/vmlinuz"}));
  EXPECT_TRUE(index.RemoveName(u"/home/kim/A.txt"));
  EXPECT_FALSE(index.RemoveName(u"/home/KIM/a.txt"));
  // After A.txt went, only a.txt is left under /home.
  EXPECT_EQ(index.RemoveNameFolder(u"/home"), 1u);
  EXPECT_EQ(Paths(index), std::vector<std::u16string>{u"/vmlinuz"});
}

TEST(NameIndex, RefusesNamesItCannotStore) {
  NameIndex index(PathStyle::Windows);
  // In order: a 256-unit name, no separator, a Windows path with nothing before its first
  // separator, an empty name, and a lone 0xD800 that does not convert.
  const std::u16string refused[] = {
      u"C:\\dir\\" + std::u16string(256, u'x'),
      u"noseparator.txt",
      u"\\rooted.txt",
      u"C:\\dir\\",
      u"C:\\dir\\bad" + std::u16string(1, char16_t(0xD800)) + u".txt",
  };
  for (const auto& path : refused) index.PutName(path, 1, 1);
  EXPECT_EQ(index.NameCount(), 0u);
  // 255 units is the longest name kept.
  index.PutName(u"C:\\dir\\" + std::u16string(255, u'x'), 1, 1);
  EXPECT_EQ(index.NameCount(), 1u);
}

// On POSIX a name's bytes that are not UTF-8 arrive as U+DC80-U+DCFF; they are stored
// as those bytes and the name stays findable and removable.
TEST(NameIndex, PosixNamesThatAreNotUtf8AreKept) {
  NameIndex index(PathStyle::Posix);
  const std::u16string name = u"\xDCB9\xDCAE\xDCBC\xDCAD-report.bin";  // "문서" in CP949
  index.PutName(u"/old/\xDCC7\xD1B0/" + name, 5, 6);
  ASSERT_EQ(index.NameCount(), 1u);
  {
    NameIndex::Reader r(index);
    EXPECT_NE(Find(r, "\xB9\xAE\xBC\xAD-report.bin"), nullptr);
    // Folder names are stored as UTF-16 units without conversion, so they come back unchanged.
    EXPECT_EQ(r.FolderPath(r.Names()[0].folder), u"/old/\xDCC7\xD1B0");
  }
  index.PutName(u"/old/\xDCC7\xD1B0/" + name, 7, 8);
  EXPECT_EQ(index.NameCount(), 1u);
  EXPECT_TRUE(index.RemoveName(u"/old/\xDCC7\xD1B0/" + name));
  EXPECT_EQ(index.NameCount(), 0u);
  index.PutName(u"/old/bad" + std::u16string(1, char16_t(0xD800)) + u".txt", 1, 1);  // stands for no byte
  EXPECT_EQ(index.NameCount(), 0u);
}

TEST(NameIndex, PassDropsNamesNotSeenAgain) {
  NameIndex index(PathStyle::Windows);
  EXPECT_EQ(index.EndPass(), 0u);  // no pass begun
  // These are put outside a pass, so nothing is marked.
  for (int i = 0; i < 10; ++i) index.PutName(u"D:\\data\\f" + std::u16string(1, char16_t(u'0' + i)), 1, 1);
  index.BeginPass();
  index.PutName(u"D:\\data\\f3", 1, 1);
  index.PutName(u"D:\\data\\f7", 1, 1);
  index.PutName(u"D:\\data\\new", 1, 1);
  // f3 and f7 are updated and marked, and new is added and marked; the other eight are dropped.
  EXPECT_EQ(index.EndPass(), 8u);
  // new took slot 10, after the ten originals, because no slot had been freed.
  EXPECT_EQ(Paths(index), (std::vector<std::u16string>{u"D:\\data\\f3", u"D:\\data\\f7", u"D:\\data\\new"}));
  // The pass has ended, so a second EndPass drops nothing.
  EXPECT_EQ(index.EndPass(), 0u);
}

TEST(NameIndex, RemoveFolderStopsAtTheFolderBoundary) {
  NameIndex index(PathStyle::Windows);
  index.PutName(u"C:\\Work\\a.txt", 1, 1);
  index.PutName(u"C:\\Work\\sub\\deep\\b.txt", 1, 1);
  index.PutName(u"C:\\Workshop\\c.txt", 1, 1);
  // The lower-case path resolves to Work. a.txt and the deep b.txt go, while Workshop is a
  // separate folder.
  EXPECT_EQ(index.RemoveNameFolder(u"c:\\work"), 2u);
  EXPECT_EQ(Paths(index), std::vector<std::u16string>{u"C:\\Workshop\\c.txt"});
  // An unknown folder is not created and nothing is removed.
  EXPECT_EQ(index.RemoveNameFolder(u"C:\\Nowhere"), 0u);
  NameIndex::Reader r(index);
  auto work = r.ResolveFolder(u"C:\\Work");
  ASSERT_TRUE(work.has_value());
  // Folders outlive their names; only their counts drop.
  EXPECT_EQ(r.Folders()[*work].subtree, 0);
  // The trailing separator is stripped, so "C:\" is the root, which still counts c.txt.
  EXPECT_EQ(r.Folders()[*r.ResolveFolder(u"C:\\")].subtree, 1);
}

TEST(NameIndex, UncServerAndShareFormOneRoot) {
  NameIndex index(PathStyle::Windows);
  index.PutName(u"\\\\server\\share\\dir\\x.doc", 1, 1);
  NameIndex::Reader r(index);
  ASSERT_EQ(r.Folders().size(), 2u);
  EXPECT_EQ(r.FolderName(0), u"\\\\server\\share");
  EXPECT_EQ(r.Folders()[0].parent, NameIndex::kNone);
  EXPECT_EQ(r.FolderPath(1), u"\\\\server\\share\\dir");
}

TEST(NameIndex, RemovingTheLastNameReleasesEverything) {
  NameIndex index(PathStyle::Windows);
  index.PutName(u"C:\\a\\b\\c.txt", 1, 1);
  EXPECT_TRUE(index.RemoveName(u"C:\\a\\b\\c.txt"));
  auto stats = index.GetStats();
  EXPECT_EQ(stats.folders, 0u);
  EXPECT_EQ(stats.slots, 0u);
  EXPECT_EQ(stats.tableSize, 0u);
  EXPECT_EQ(stats.namePoolBytes, 0u);
  // The cached folder was forgotten with it: the same folder is created afresh.
  index.PutName(u"C:\\a\\b\\d.txt", 1, 1);
  EXPECT_EQ(Paths(index), std::vector<std::u16string>{u"C:\\a\\b\\d.txt"});
}

TEST(NameIndex, ManyNamesGrowTheTableAndFreedSlotsAreReused) {
  NameIndex index(PathStyle::Windows);
  auto path = [](int i) {
    // Names differ by a CJK unit (i / 100), a letter (i % 26) and a digit ((i % 100) / 26); i =
    // 127 gives U+4E01, 'x', '1'.
    return u"C:\\bulk\\" + std::u16string(1, char16_t(0x4E00 + i / 100)) + std::u16string(1, char16_t(u'a' + i % 26)) +
           std::u16string(1, char16_t(u'0' + i % 100 / 26));
  };
  for (int i = 0; i < 5000; ++i) index.PutName(path(i), uint64_t(i), 1);
  EXPECT_EQ(index.NameCount(), 5000u);
  // Starting at 1024 places, the table doubles at 715, 1433 and 2867 used places and ends at 8192,
  // where 5000 used stays under 70%.
  EXPECT_GE(index.GetStats().tableSize, 8192u);
  // Each removal leaves a tombstone and frees a slot.
  for (int i = 0; i < 5000; i += 2) EXPECT_TRUE(index.RemoveName(path(i)));
  for (int i = 1; i < 5000; i += 2) index.PutName(path(i), 7, 7);  // updates, not new slots
  EXPECT_EQ(index.NameCount(), 2500u);
  index.PutName(u"C:\\bulk\\fresh", 1, 1);
  // The fresh name reused one of the 2500 freed slots, so names_ did not grow.
  EXPECT_EQ(index.GetStats().slots, 5000u);  // a freed slot was taken
  index.ClearNames();
  EXPECT_EQ(index.NameCount(), 0u);
  EXPECT_EQ(index.GetStats().slots, 0u);
}

TEST(NameIndex, HugeSizesAreCapped) {
  NameIndex index(PathStyle::Windows);
  // The folder is C:\big.bin and the name is the one byte x; the all-ones size is capped at 2^48 -
  // 1.
  index.PutName(u"C:\\big.bin\\x", ~uint64_t(0), 1);
  NameIndex::Reader r(index);
  EXPECT_EQ(r.Names()[0].size(), (uint64_t(1) << 48) - 1);
  EXPECT_EQ(r.Names()[0].nameBytes(), 1u);
}

TEST(NameIndex, ReadersSeeAConsistentIndexWhileNamesArePut) {
  NameIndex index(PathStyle::Windows);
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (int round = 0; round < 20; ++round) {
      index.BeginPass();
      for (int i = 0; i < 500; ++i) {
        // round % 3 moves each pass to another folder, so every EndPass drops the previous round's
        // 500 names.
        index.PutName(u"C:\\r" + std::u16string(1, char16_t(u'a' + round % 3)) + u"\\n" +
                          std::u16string(1, char16_t(0x4E00 + i)),
                      1, 1);
      }
      index.EndPass();
    }
    done = true;
  });
  while (!done) {
    NameIndex::Reader r(index);
    int32_t live = 0;
    for (const auto& e : r.Names()) live += e.folder != NameIndex::kNone;
    int32_t rootTotal = 0;
    for (const auto& f : r.Folders()) rootTotal += f.parent == NameIndex::kNone ? f.subtree : 0;
    // Under the shared lock, the live slots must equal the sum of the roots' subtree counts, which
    // PutName and Erase keep in step.
    ASSERT_EQ(live, rootTotal);
  }
  writer.join();
  // Only the last round's names remain.
  EXPECT_EQ(index.NameCount(), 500u);
}

}  // namespace
}  // namespace Corvan::Search
