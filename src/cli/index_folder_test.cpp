// The tool's index location: the store's own folder beside the tool's files, the
// writer's order of opening, and what survives compaction, crashes and the move from
// the earlier layout.
#include "cli/index_folder.h"

#include <gtest/gtest.h>

#include "base/utf.h"
#include "index/index_test_support.h"
#include "platform/mem_env.h"
#include "testing/temp_folder.h"

namespace Corvan::Cli {
namespace {

using Platform::IoStatus;
using Platform::kHostPathStyle;
using Platform::MemEnv;
using Search::IndexStore;
using Search::Testing::Record;
using Search::Testing::Word16;

std::u16string Under(std::u16string_view folder, std::u16string_view name) {
  return Platform::JoinPath(folder, name, kHostPathStyle);
}

const std::u16string kLocation = kHostPathStyle == Platform::PathStyle::Windows ? u"C:\\Data\\Index" : u"/data/index";
const std::u16string kDocs = kHostPathStyle == Platform::PathStyle::Windows ? u"C:\\Docs" : u"/docs";

// A writer of the tool: the lock, then the store.
struct Writer {
  explicit Writer(Platform::Env& env) : store(&env) {}
  bool Open(Platform::Env& env, std::u16string_view location) {
    std::string error;
    return OpenForWriting(env, location, store, &lock, error);
  }
  IndexStore store;
  std::unique_ptr<Platform::FileLock> lock;
};

void AddDocuments(IndexStore& store, uint32_t count) {
  for (uint32_t n = 0; n < count; ++n) store.AddDocument(Record(Under(kDocs, Word16(n) + u".txt")), Word16(n));
}

// The compaction swaps only the store's folder: the lock stays held, and the names
// and the state the tool keeps beside the store stay where they are.
TEST(IndexLocation, CompactionLeavesTheWriterLockAndTheToolFilesAlone) {
  Testing::TempFolder temp;
  Platform::Env& env = *Platform::Env::Default();
  const std::u16string location = temp.Join(u"index");
  Writer writer(env);
  ASSERT_TRUE(writer.Open(env, location));
  const std::u16string docs = temp.Join(u"docs");
  for (uint32_t n = 0; n < 10; ++n) writer.store.AddDocument(Record(Under(docs, Word16(n))), Word16(n));
  for (uint32_t n = 0; n < 5; ++n) writer.store.RemovePath(Under(docs, Word16(n)));
  Search::NameIndex names;
  names.PutName(Under(docs, u"photo.jpg"), 10, 20);
  ASSERT_TRUE(SaveNames(env, location, names));
  ASSERT_TRUE(SaveState(env, location, WriterState{.firstPassDone = true, .roots = {docs}}));

  ASSERT_TRUE(writer.store.Compact());
  EXPECT_EQ(writer.store.LiveCount(), 5);
  std::string error;
  EXPECT_FALSE(LockForWriting(env, location, error));
  EXPECT_NE(error.find("another corvan is already writing"), std::string::npos) << error;
  Search::NameIndex loaded;
  LoadNames(env, location, loaded);
  EXPECT_EQ(loaded.NameCount(), 1u);
  std::optional<WriterState> state = LoadState(env, location);
  ASSERT_TRUE(state);
  EXPECT_EQ(state->roots, std::vector<std::u16string>{docs});
}

// A crash at any write of a compaction, also between its two folder moves: the next
// writer, opening as the tool does, finds every document and the tool's state, and
// no folder of the compaction is left behind.
TEST(IndexLocation, TheNextWriterRecoversFromACrashAnywhereInACompaction) {
  for (uint64_t crashAt = 1;; ++crashAt) {
    SCOPED_TRACE(crashAt);
    MemEnv env;
    bool crashed;
    {
      Writer writer(env);
      ASSERT_TRUE(writer.Open(env, kLocation));
      ASSERT_TRUE(SaveState(env, kLocation, WriterState{.firstPassDone = true, .roots = {kDocs}}));
      AddDocuments(writer.store, 30);
      for (uint32_t n = 0; n < 30; n += 3) writer.store.RemovePath(Under(kDocs, Word16(n) + u".txt"));
      writer.store.Flush();
      env.CrashAfter(crashAt);
      writer.store.Compact();
      crashed = env.Crashed();
      if (!crashed) env.Crash();  // the compaction ended: the process dies right after it
    }
    env.Restart();
    Writer next(env);
    ASSERT_TRUE(next.Open(env, kLocation));
    EXPECT_EQ(next.store.LiveCount(), 20);
    EXPECT_EQ(Search::Testing::FindPaths(next.store, Search::Testing::Word(1)).size(), 1u);
    EXPECT_FALSE(env.Exists(StoreFolder(kLocation) + u".old"));
    EXPECT_FALSE(env.Exists(StoreFolder(kLocation) + u".new"));
    std::optional<WriterState> state = LoadState(env, kLocation);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->roots, std::vector<std::u16string>{kDocs});
    if (!crashed) break;
  }
}

// An index written before the store had a folder of its own lies directly in the
// location. Readers still find it; the first writer moves it into the store's folder,
// and a crash on the way loses nothing.
TEST(IndexLocation, AnIndexOfTheEarlierLayoutMovesIntoTheStoreFolder) {
  auto makeEarlierLayout = [](MemEnv& env) {
    ASSERT_EQ(env.CreateFolder(Platform::ParentOf(kLocation, kHostPathStyle)), IoStatus::Ok);
    {
      IndexStore store(&env);
      ASSERT_TRUE(store.Open(kLocation));
      AddDocuments(store, 10);
      store.Flush();
      AddDocuments(store, 12);
    }
    ASSERT_TRUE(SaveState(env, kLocation, WriterState{.firstPassDone = true, .roots = {kDocs}}));
  };
  {
    MemEnv env;
    makeEarlierLayout(env);
    EXPECT_EQ(StoreFolderForReading(env, kLocation), kLocation);
    IndexStore reader(&env);
    ASSERT_TRUE(reader.OpenReadOnly(StoreFolderForReading(env, kLocation)));
    EXPECT_EQ(reader.LiveCount(), 12);
  }
  for (uint64_t crashAt = 1;; ++crashAt) {
    SCOPED_TRACE(crashAt);
    MemEnv env;
    makeEarlierLayout(env);
    bool crashed;
    {
      Writer writer(env);
      env.CrashAfter(crashAt);
      writer.Open(env, kLocation);
      crashed = env.Crashed();
    }
    env.Restart();
    Writer next(env);
    ASSERT_TRUE(next.Open(env, kLocation));
    EXPECT_EQ(next.store.LiveCount(), 12);
    EXPECT_EQ(next.store.Folder(), StoreFolder(kLocation));
    EXPECT_FALSE(env.Exists(Under(kLocation, u"manifest.dat")));
    EXPECT_FALSE(env.Exists(Under(kLocation, u"docs.log")));
    EXPECT_EQ(StoreFolderForReading(env, kLocation), StoreFolder(kLocation));
    ASSERT_TRUE(LoadState(env, kLocation));
    EXPECT_EQ(LoadState(env, kLocation)->roots, std::vector<std::u16string>{kDocs});
    if (!crashed) break;
  }
}

// A store file in use stops the writer with the reason and the file; nothing is lost
// and the lock is free again.
TEST(IndexLocation, AWriterThatCannotOpenTheStoreSaysWhyAndKeepsIt) {
  MemEnv env;
  {
    Writer writer(env);
    ASSERT_TRUE(writer.Open(env, kLocation));
    AddDocuments(writer.store, 3);
  }
  const std::u16string log = Under(StoreFolder(kLocation), u"docs.dat");
  env.FailOpens(log, IoStatus::SharingViolation);
  Writer blocked(env);
  std::string error;
  EXPECT_FALSE(OpenForWriting(env, kLocation, blocked.store, &blocked.lock, error));
  EXPECT_EQ(error, "cannot open the index in " + Utf16ToUtf8(kLocation) +
                       ": in use by another program: " + Utf16ToUtf8(log) + "; try again when it is free");
  EXPECT_FALSE(blocked.lock);
  Writer next(env);
  ASSERT_TRUE(next.Open(env, kLocation));
  EXPECT_EQ(next.store.LiveCount(), 3);
}

// Names of the earlier runs come back exactly, also those whose bytes are not UTF-8
// on Linux.
TEST(IndexLocation, SavedNamesComeBackAsTheyWere) {
  MemEnv env;
  ASSERT_EQ(env.CreateFolder(kDocs), IoStatus::Ok);
  std::vector<std::u16string> paths = {Under(kDocs, u"사진.jpg"), Under(Under(kDocs, u"sub"), u"a.bin")};
  if constexpr (kHostPathStyle == Platform::PathStyle::Posix) {
    paths.push_back(u"/docs/\xDCC7\xDCD1/\xDCB9\xDCAE\xDCBC\xDCAD-report.bin");
  }
  Search::NameIndex names;
  for (const auto& p : paths) names.PutName(p, 3, 4);
  ASSERT_EQ(names.NameCount(), paths.size());
  ASSERT_TRUE(SaveNames(env, kDocs, names));
  Search::NameIndex loaded;
  LoadNames(env, kDocs, loaded);
  Search::NameIndex::Reader reader(loaded);
  std::vector<std::u16string> back;
  for (const auto& e : reader.Names()) {
    if (e.folder == Search::NameIndex::kNone) continue;
    back.push_back(Under(reader.FolderPath(e.folder), Utf8ToUtf16KeepingBytes(reader.NameBytes(e))));
  }
  EXPECT_EQ(back, paths);
}

TEST(IndexLocation, TheStateKeepsFoldersAndTheSaveErrorOnOneLine) {
  MemEnv env;
  ASSERT_EQ(env.CreateFolder(kDocs), IoStatus::Ok);
  WriterState state{true, "access denied: " + Utf16ToUtf8(kDocs) + "/odd\nname", 7, 8, {kDocs, kDocs + u"2"}};
  ASSERT_TRUE(SaveState(env, kDocs, state));
  std::optional<WriterState> loaded = LoadState(env, kDocs);
  ASSERT_TRUE(loaded);
  EXPECT_TRUE(loaded->firstPassDone);
  EXPECT_EQ(loaded->saveError, "access denied: " + Utf16ToUtf8(kDocs) + "/odd name");
  EXPECT_EQ(loaded->names, 7u);
  EXPECT_EQ(loaded->updated, 8u);
  EXPECT_EQ(loaded->roots, state.roots);
}

}  // namespace
}  // namespace Corvan::Cli
