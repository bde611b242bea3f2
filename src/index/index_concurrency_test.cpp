// Searches (the store lock held shared) while the writer thread adds, removes,
// flushes, merges and compacts: every view a reader takes must be whole.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

#include "index/index_store.h"
#include "index/index_test_support.h"
#include "platform/mem_env.h"

namespace Corvan::Search {
namespace {

using Platform::MemEnv;
using Platform::PathStyle;
using namespace Testing;

constexpr uint32_t kDocuments = 20000;

std::u16string PathOf(uint32_t n) { return u"/docs/" + Word16(n) + u".txt"; }

// Checks one view against what the writer published before it was taken; returns
// false (with a failure recorded) on the first inconsistency.
bool CheckView(const IndexStore& store, uint32_t published, const std::vector<std::atomic<bool>>& removed,
               std::mt19937& rng) {
  IndexStore::View view(store);
  for (int probe = 0; probe < 8; ++probe) {
    const uint32_t n = rng() % published;
    const std::vector<uint32_t> ids = FindIds(view, Word(n));
    if (ids.size() > 1) {
      ADD_FAILURE() << "two live documents for one word";
      return false;
    }
    if (ids.empty()) {
      if (!removed[n].load()) {
        ADD_FAILURE() << "a live document is not found";
        return false;
      }
      continue;
    }
    const uint32_t id = ids[0];
    if (view.PathOf(id) != PathOf(n) || view.IsDeleted(id) || view.Text(id) != u"alpha " + Word16(n)) {
      ADD_FAILURE() << "a found document does not match its word";
      return false;
    }
  }
  return true;
}

TEST(IndexConcurrency, ReadersSeeWholeStatesWhileTheWriterWorks) {
  MemEnv env(PathStyle::Posix);
  IndexStore store(&env, PathStyle::Posix);
  ASSERT_TRUE(store.Open(u"/index"));
  std::vector<std::atomic<bool>> removed(kDocuments);
  std::atomic<uint32_t> published{0};
  std::atomic<bool> done{false};

  constexpr int kReaders = 3;
  // A spinning start gate rather than std::latch: the Windows runtime's atomic wait
  // checks the value outside its lock and can miss the wake-up, hanging the test.
  std::atomic<int> arrived{0};
  auto arriveAndWait = [&] {
    arrived.fetch_add(1);
    while (arrived.load() < kReaders + 1) std::this_thread::yield();
  };
  std::thread writer([&] {
    arriveAndWait();
    std::mt19937 rng(1);
    for (uint32_t n = 0; n < kDocuments; ++n) {
      store.AddDocument(Record(PathOf(n)), u"alpha " + Word16(n));
      published.store(n + 1);
      if (n % 7 == 6) {
        const uint32_t victim = rng() % n;
        removed[victim] = true;
        store.RemovePath(PathOf(victim));
      }
      if (n % 97 == 96) store.Flush();
      if (n == kDocuments / 2) {
        EXPECT_TRUE(store.Compact());
      }
    }
    store.Flush();
    done = true;
  });

  std::vector<std::thread> readers;
  std::atomic<uint64_t> views{0};
  for (int r = 0; r < kReaders; ++r) {
    readers.emplace_back([&, r] {
      std::mt19937 rng(100 + r);
      arriveAndWait();
      while (!done) {
        const uint32_t seen = published.load();
        if (seen == 0) continue;
        if (!CheckView(store, seen, removed, rng)) return;
        const uint32_t n = rng() % seen;
        std::optional<Hit> hit = store.LookupPath(PathOf(n));
        if (hit && store.GetText(hit->id).empty()) ADD_FAILURE() << "lookup and text disagree";
        if (store.LiveCount() < 0 || store.DeadCount() > kDocuments) ADD_FAILURE() << "torn counters";
        ++views;
        std::this_thread::yield();
      }
    });
  }
  writer.join();
  for (auto& t : readers) t.join();
  EXPECT_GT(views.load(), 0u);

  std::mt19937 rng(5);
  EXPECT_TRUE(CheckView(store, kDocuments, removed, rng));
  int64_t live = 0;
  for (const auto& r : removed) live += r ? 0 : 1;
  EXPECT_EQ(store.LiveCount(), live);
}

}  // namespace
}  // namespace Corvan::Search
