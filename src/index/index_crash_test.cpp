// Crash consistency: a scripted run of adds, removals, flushes, a merge and a
// compaction, cut short by a crash (or a failed write) at every single mutation of
// the file system in turn. Reopening must find exactly the last committed state.
#include <gtest/gtest.h>

#include <optional>

#include "index/index_store.h"
#include "index/index_test_support.h"
#include "platform/mem_env.h"

namespace Corvan::Search {
namespace {

using Platform::IoStatus;
using Platform::MemEnv;
using Platform::PathStyle;
using namespace Testing;

struct Step {
  enum Kind { Add, Remove, RemoveFolder, Flush, Compact, Close } kind;
  std::u16string path;
  std::u16string text;
  bool Commits() const { return kind == Flush || kind == Compact || kind == Close; }
};

struct Script {
  PathStyle style;
  std::u16string folder;
  std::vector<Step> steps;
  std::vector<std::string> probes = {"alpha", "shared"};

  std::u16string Doc(std::u16string_view sub, uint32_t n) const {
    std::u16string root = style == PathStyle::Windows ? u"C:\\Docs\\" : u"/docs/";
    std::u16string sep = style == PathStyle::Windows ? u"\\" : u"/";
    return root + std::u16string(sub) + sep + Word16(n) + u".txt";
  }

  explicit Script(PathStyle s) : style(s), folder(s == PathStyle::Windows ? u"C:\\Idx" : u"/idx") {
    uint32_t n = 0;
    auto add = [&](std::u16string_view sub) {
      probes.push_back(Word(n));
      steps.push_back({Step::Add, Doc(sub, n), u"alpha " + Word16(n) + u" shared text number " + Word16(n)});
      ++n;
    };
    for (uint32_t round = 0; round < 9; ++round) {  // the 8th flush merges
      add(u"main");
      add(round % 3 == 0 ? u"sub" : u"main");
      if (round == 2) steps.push_back({Step::Remove, Doc(u"main", 0)});
      if (round == 4) steps.push_back({Step::Add, Doc(u"main", 1), u"replaced alpha"});
      if (round == 5)
        steps.push_back({Step::RemoveFolder, style == PathStyle::Windows ? u"c:\\docs\\SUB" : u"/docs/sub"});
      steps.push_back({Step::Flush});
    }
    steps.push_back({Step::Compact});
    add(u"main");
    steps.push_back({Step::Remove, Doc(u"main", 2)});
    steps.push_back({Step::Flush});
    add(u"main");
    steps.push_back({Step::Close});
  }

  // Runs one step; false when an add could not store its document.
  static bool Run(IndexStore& store, const Step& step) {
    switch (step.kind) {
      case Step::Add: return store.AddDocument(Record(step.path), step.text) != kNoDocument;
      case Step::Remove: store.RemovePath(step.path); break;
      case Step::RemoveFolder: store.RemoveFolder(step.path); break;
      case Step::Flush: store.Flush(); break;
      case Step::Compact: store.Compact(); break;
      case Step::Close: store.Close(); break;
    }
    return true;
  }
};

std::string ManifestBytes(const MemEnv& env, const Script& script) {
  std::string bytes;
  env.GetFileContents(Platform::JoinPath(script.folder, u"manifest.dat", script.style), &bytes);
  return bytes;
}

// What an uninterrupted run commits: before each step, the manifest and the committed
// state; after each step, the committed state.
struct Reference {
  std::vector<std::string> manifestBefore;
  std::vector<Snapshot> before, after;
  uint64_t mutations = 0;
};

Reference RunReference(const Script& script) {
  Reference ref;
  MemEnv env(script.style);
  IndexStore store(&env, script.style);
  EXPECT_TRUE(store.Open(script.folder));
  Snapshot committed = TakeSnapshot(store, script.probes);
  for (const Step& step : script.steps) {
    ref.manifestBefore.push_back(ManifestBytes(env, script));
    ref.before.push_back(committed);
    EXPECT_TRUE(Script::Run(store, step));
    ref.mutations = env.MutationCount();
    if (step.kind == Step::Close) {
      EXPECT_TRUE(store.Open(script.folder));
      committed = TakeSnapshot(store, script.probes);
      store.Close();
    } else if (step.Commits()) {
      committed = TakeSnapshot(store, script.probes);
    }
    ref.after.push_back(committed);
  }
  return ref;
}

// The committed state a reopen must find after an interruption during step `i`: the
// one after it if its manifest made it to disk, the one before it otherwise.
const Snapshot& Expected(const Reference& ref, size_t i, const std::string& manifestNow) {
  return manifestNow == ref.manifestBefore[i] ? ref.before[i] : ref.after[i];
}

void CheckReopenedStoreWorks(MemEnv& env, const Script& script, IndexStore& store, const Snapshot& expected) {
  ASSERT_EQ(TakeSnapshot(store, script.probes), expected);
  ASSERT_NE(store.AddDocument(Record(script.Doc(u"late", 999)), u"zulu"), kNoDocument);
  store.Flush();
  store.Close();
  IndexStore again(&env, script.style);
  ASSERT_TRUE(again.Open(script.folder));
  ASSERT_EQ(FindPaths(again, "zulu").size(), 1u);
  ASSERT_EQ(again.LiveCount(), int64_t(expected.documents.size()) + 1);
}

class IndexCrashTest : public ::testing::TestWithParam<PathStyle> {};

TEST_P(IndexCrashTest, ReopeningAfterACrashAtAnyWriteFindsTheLastCommittedState) {
  const Script script(GetParam());
  const Reference ref = RunReference(script);
  ASSERT_GT(ref.mutations, 100u);
  for (uint64_t k = 0; k < ref.mutations; ++k) {
    SCOPED_TRACE("crash after " + std::to_string(k) + " of " + std::to_string(ref.mutations) + " writes");
    MemEnv env(script.style);
    env.CrashAfter(k);
    std::optional<size_t> crashedIn;  // none: during the first Open
    {
      IndexStore store(&env, script.style);
      store.Open(script.folder);
      for (size_t i = 0; i < script.steps.size() && !env.Crashed(); ++i) {
        crashedIn = i;
        Script::Run(store, script.steps[i]);
      }
      ASSERT_TRUE(env.Crashed());
    }
    env.Restart();
    IndexStore reopened(&env, script.style);
    ASSERT_TRUE(reopened.Open(script.folder));
    const Snapshot& expected = crashedIn ? Expected(ref, *crashedIn, ManifestBytes(env, script)) : ref.before[0];
    CheckReopenedStoreWorks(env, script, reopened, expected);
  }
}

TEST_P(IndexCrashTest, AFailedWriteAnywhereIsRecoveredByALaterFlush) {
  const Script script(GetParam());
  const Reference ref = RunReference(script);
  for (uint64_t k = 1; k <= ref.mutations; ++k) {
    SCOPED_TRACE("write " + std::to_string(k) + " fails");
    MemEnv env(script.style);
    env.FailMutation(k, IoStatus::DiskFull);
    {
      IndexStore store(&env, script.style);
      if (!store.Open(script.folder)) {
        ASSERT_TRUE(store.Open(script.folder));
      }
      for (const Step& step : script.steps) {
        if (step.kind == Step::Close) store.Flush();  // what the writer does after a failed save
        if (!Script::Run(store, step)) {
          ASSERT_TRUE(Script::Run(store, step));  // the indexer stores it again
        }
      }
    }
    IndexStore reopened(&env, script.style);
    ASSERT_TRUE(reopened.Open(script.folder));
    ASSERT_EQ(TakeSnapshot(reopened, script.probes), ref.after.back());
  }
}

// Two faults in one merging flush: a write fails (the merge's manifest, say) and the
// process dies a little later. Merged-away segments must outlive every manifest that
// still lists them.
TEST_P(IndexCrashTest, AFailedWriteFollowedByACrashDuringAMergingFlush) {
  const Script script(GetParam());
  const size_t mergingFlush = [&] {
    size_t flushes = 0;
    for (size_t i = 0; i < script.steps.size(); ++i) {
      if (script.steps[i].kind == Step::Flush && ++flushes == 8) return i;
    }
    return size_t(0);
  }();
  const Reference ref = RunReference(script);
  auto runUpTo = [&](IndexStore& store) {
    store.Open(script.folder);
    for (size_t i = 0; i < mergingFlush; ++i) Script::Run(store, script.steps[i]);
  };
  uint64_t start, flushWrites;
  {
    MemEnv env(script.style);
    IndexStore store(&env, script.style);
    runUpTo(store);
    start = env.MutationCount();
    store.Flush();
    flushWrites = env.MutationCount() - start;
    ASSERT_EQ(IndexStore::View(store).Segments().size(), 1u);  // it merged
  }
  for (uint64_t fail = 1; fail <= flushWrites; ++fail) {
    for (uint64_t crash = fail; crash <= flushWrites; ++crash) {
      SCOPED_TRACE("write " + std::to_string(fail) + " fails, crash after " + std::to_string(crash));
      MemEnv env(script.style);
      {
        IndexStore store(&env, script.style);
        runUpTo(store);
        env.FailMutation(fail, IoStatus::DiskFull);
        env.CrashAfter(crash);
        store.Flush();
        if (!env.Crashed()) env.Crash();
      }
      env.Restart();
      IndexStore reopened(&env, script.style);
      ASSERT_TRUE(reopened.Open(script.folder));
      ASSERT_EQ(TakeSnapshot(reopened, script.probes), Expected(ref, mergingFlush, ManifestBytes(env, script)));
    }
  }
}

// Converting an index of the older form (its table in docs.log) writes new files and
// a manifest, then removes the log: a crash at any of those writes leaves an index
// that opens with the same documents.
TEST_P(IndexCrashTest, ACrashWhileConvertingAnOlderIndexLosesNothing) {
  const Script script(GetParam());
  MemEnv original(script.style);
  {
    IndexStore store(&original, script.style);
    ASSERT_TRUE(store.Open(script.folder));
    for (const Step& step : script.steps) {
      if (step.kind == Step::Compact || step.kind == Step::Close) continue;
      Script::Run(store, step);
    }
  }
  RewriteAsLegacyIndex(original, script.folder, script.style);
  auto copyInto = [&](MemEnv& env) {
    env.CreateFolder(script.folder);
    original.ListFolder(script.folder, [&](const Platform::DirEntry& e) {
      const std::u16string path = Platform::JoinPath(script.folder, e.name, script.style);
      std::string bytes;
      original.GetFileContents(path, &bytes);
      env.PutFile(path, bytes);
      return true;
    });
  };
  Snapshot expected;
  uint64_t conversionWrites;
  {
    MemEnv env(script.style);
    copyInto(env);
    const uint64_t start = env.MutationCount();
    IndexStore store(&env, script.style);
    ASSERT_TRUE(store.Open(script.folder));
    conversionWrites = env.MutationCount() - start;
    expected = TakeSnapshot(store, script.probes);
  }
  ASSERT_GT(expected.documents.size(), 5u);
  ASSERT_GT(conversionWrites, 3u);
  for (uint64_t k = 0; k < conversionWrites; ++k) {
    SCOPED_TRACE("crash after " + std::to_string(k) + " of " + std::to_string(conversionWrites) + " writes");
    MemEnv env(script.style);
    copyInto(env);
    env.CrashAfter(k);
    {
      IndexStore store(&env, script.style);
      store.Open(script.folder);
      ASSERT_TRUE(env.Crashed());
    }
    env.Restart();
    IndexStore reopened(&env, script.style);
    ASSERT_TRUE(reopened.Open(script.folder));
    CheckReopenedStoreWorks(env, script, reopened, expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Styles, IndexCrashTest, ::testing::Values(PathStyle::Windows, PathStyle::Posix),
                         [](const auto& info) { return info.param == PathStyle::Windows ? "Windows" : "Posix"; });

}  // namespace
}  // namespace Corvan::Search
