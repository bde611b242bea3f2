// Helpers for the indexer's tests: a root and an index folder on the real file
// system, an open store, a name index and an indexer with short delays.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/utf.h"
#include "index/index_store.h"
#include "index/name_index.h"
#include "indexer/indexer.h"
#include "testing/temp_folder.h"

namespace Corvan::Search {

// Delays short enough for tests; the settling time stays long enough to coalesce.
inline IndexerTuning FastTuning() {
  IndexerTuning tuning;
  tuning.settleMs = 300;
  tuning.settlePollMs = 50;
  tuning.idleFlushMs = 50;
  tuning.retryDelaysMs[0] = 100;
  tuning.retryDelaysMs[1] = 200;
  tuning.retryDelaysMs[2] = 300;
  // Idle-priority threads crawl while other tests keep the processors busy.
  tuning.backgroundThreads = false;
  return tuning;
}

// Whether the name index holds `path` (a file kept by name).
inline bool HasName(const NameIndex& names, std::u16string_view path, Platform::PathStyle style) {
  NameIndex::Reader reader(names);
  std::optional<uint32_t> folder = reader.ResolveFolder(Platform::ParentOf(path, style));
  if (!folder) return false;
  std::string name = Utf16ToUtf8(Platform::FileNameOf(path, style));
  for (const auto& entry : reader.Names()) {
    if (entry.folder == *folder && reader.NameBytes(entry) == name) return true;
  }
  return false;
}

class RealFolderIndexer : public ::testing::Test {
 protected:
  static constexpr uint32_t kTimeoutMs = 20000;

  void SetUp() override { ASSERT_TRUE(store_.Open(index_.Path())); }

  void Make(const IndexerTuning& tuning = FastTuning()) {
    indexer_ = std::make_unique<Indexer>(&store_, &names_, env_, tuning);
  }
  IndexerOptions Options() const {
    IndexerOptions options;
    options.roots = {root_.Path()};
    options.skipped = {index_.Path()};
    return options;
  }
  // Starts with Options() and waits for the first pass to finish.
  void StartAndSettle() {
    if (!indexer_) Make();
    ASSERT_TRUE(indexer_->Start(Options()));
    ASSERT_TRUE(indexer_->WaitUntilIdle(kTimeoutMs));
  }

  // `relative` uses "/" on every system.
  std::u16string Path(std::u16string_view relative) const {
    std::u16string tail(relative);
    for (char16_t& unit : tail) {
      if (unit == u'/') unit = Platform::PathSeparator(Platform::kHostPathStyle);
    }
    return Platform::JoinPath(root_.Path(), tail, Platform::kHostPathStyle);
  }
  void MakeFolder(std::u16string_view relative) {
    ASSERT_EQ(env_->CreateFolder(Path(relative)), Platform::IoStatus::Ok);
  }
  void Write(std::u16string_view relative, std::string_view contents) {
    std::unique_ptr<Platform::File> file;
    Platform::OpenOptions options{Platform::Access::Write, Platform::Disposition::CreateAlways};
    ASSERT_EQ(env_->OpenFile(Path(relative), options, &file), Platform::IoStatus::Ok);
    ASSERT_EQ(file->Write(0, contents.data(), contents.size()), Platform::IoStatus::Ok);
  }
  std::optional<Hit> Doc(std::u16string_view relative) const { return store_.LookupPath(Path(relative)); }
  std::string Text(std::u16string_view relative) const {
    std::optional<Hit> hit = Doc(relative);
    return hit ? Utf16ToUtf8(store_.GetText(hit->id)) : std::string("<none>");
  }
  bool HasNameAt(std::u16string_view relative) const {
    return HasName(names_, Path(relative), Platform::kHostPathStyle);
  }
  bool WaitFor(const std::function<bool()>& done) { return indexer_->WaitUntil(done, kTimeoutMs); }

  Platform::Env* env_ = Platform::Env::Default();
  Testing::TempFolder root_, index_;
  IndexStore store_;
  NameIndex names_;
  std::unique_ptr<Indexer> indexer_;  // last: stopped before the store goes
};

}  // namespace Corvan::Search
