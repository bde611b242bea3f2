// Opening an index for reading only, as a second process does while a writer runs.
#include <gtest/gtest.h>

#include "index/index_store.h"
#include "index/index_test_support.h"
#include "platform/mem_env.h"

namespace Corvan::Search {
namespace {

using Platform::MemEnv;
using Platform::PathStyle;
using Testing::FindPaths;
using Testing::Record;

// The writer opens /idx in an in-memory env. Each test then opens a second IndexStore on the same
// env as a reader.
class ReadOnlyTest : public testing::Test {
 protected:
  ReadOnlyTest() : env_(PathStyle::Posix), writer_(&env_, PathStyle::Posix) { EXPECT_TRUE(writer_.Open(u"/idx")); }

  // Maps each name under /idx to its contents. The tests compare two snapshots to show the reader
  // wrote nothing.
  std::map<std::u16string, std::string> Files() {
    std::map<std::u16string, std::string> files;
    env_.ListFolder(u"/idx", [&](const Platform::DirEntry& e) {
      env_.GetFileContents(u"/idx/" + e.name, &files[e.name]);
      return true;
    });
    return files;
  }

  MemEnv env_;
  IndexStore writer_;
};

TEST_F(ReadOnlyTest, SeesTheCommittedStateAndChangesNothing) {
  writer_.AddDocument(Record(u"/d/committed.txt"), u"alpha committed");
  writer_.AddDocument(Record(u"/d/flushed.txt"), u"alpha flushed");
  writer_.Flush();
  // This document and the removal below are in no manifest yet, so the reader must not see either.
  writer_.AddDocument(Record(u"/d/pending.txt"), u"alpha pending");  // not committed yet
  writer_.RemovePath(u"/d/flushed.txt");

  auto before = Files();
  uint64_t mutations = env_.MutationCount();
  IndexStore reader(&env_, PathStyle::Posix);
  // A trailing separator is accepted, since the folder is trimmed before use.
  ASSERT_TRUE(reader.OpenReadOnly(u"/idx/"));
  EXPECT_TRUE(reader.IsReadOnly());
  // Two documents: flushed.txt is still counted because its removal is not committed.
  EXPECT_EQ(reader.LiveCount(), 2);
  EXPECT_EQ(FindPaths(reader, "alpha"), (std::set<std::u16string>{u"/d/committed.txt", u"/d/flushed.txt"}));
  auto hit = reader.LookupPath(u"/d/committed.txt");
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(reader.GetText(hit->id), u"alpha committed");

  // Every write refuses on a read-only store. MutationCount and the file snapshot confirm that
  // Flush, Reset and Close changed nothing either.
  EXPECT_EQ(reader.AddDocument(Record(u"/d/new.txt"), u"beta"), kNoDocument);
  EXPECT_FALSE(reader.RemovePath(u"/d/committed.txt"));
  EXPECT_EQ(reader.RemoveFolder(u"/d"), 0u);
  reader.Flush();
  EXPECT_FALSE(reader.Compact());
  reader.Reset();
  reader.Close();
  EXPECT_EQ(env_.MutationCount(), mutations);
  EXPECT_EQ(Files(), before);

  // The writer goes on and commits; a new reader sees it.
  writer_.Flush();
  // Reopening reads the manifest that the writer's second Flush wrote: pending.txt is in and
  // flushed.txt is gone.
  ASSERT_TRUE(reader.OpenReadOnly(u"/idx"));
  EXPECT_EQ(FindPaths(reader, "alpha"), (std::set<std::u16string>{u"/d/committed.txt", u"/d/pending.txt"}));
}

TEST_F(ReadOnlyTest, RefusesFoldersWithoutAReadableIndex) {
  IndexStore reader(&env_, PathStyle::Posix);
  EXPECT_FALSE(reader.OpenReadOnly(u"/nothing-here"));
  // Unlike Open, a failed read-only open does not create the folder.
  EXPECT_FALSE(env_.Exists(u"/nothing-here"));

  writer_.Close();
  // The writer is closed first, then the manifest is overwritten with bytes that cannot decode.
  env_.PutFile(u"/idx/manifest.dat", "garbage");
  auto before = Files();
  EXPECT_FALSE(reader.OpenReadOnly(u"/idx"));
  EXPECT_EQ(Files(), before);  // a damaged index is left for the writer to deal with
}

}  // namespace
}  // namespace Corvan::Search
