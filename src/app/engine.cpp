/*
 * Implements IEngine by forwarding each call to an IndexStore or to an Indexer that works on that
 * store and a NameIndex; NewEngine is the way to get one.
 */
#include <memory>

#include "app/program_parts.h"
#include "index/index_store.h"
#include "index/name_index.h"
#include "indexer/indexer.h"

namespace Corvan::Search::App {

namespace {

// Declared store, names, indexer: destroyed the other way round, so the indexer
// (holding plain pointers to both) goes first.
class Engine : public IEngine {
 public:
  // An empty folder is refused without touching the store.
  bool Open(std::u16string_view folder) override { return !folder.empty() && store_.Open(folder); }
  void Close() override { store_.Close(); }
  bool StartIndexer(const IndexerOptions& options) override { return indexer_.Start(options); }
  void StopIndexer() override { indexer_.Stop(); }
  IndexerStatus Status() const override { return indexer_.Status(); }
  void SetPaused(bool paused) override { indexer_.SetPaused(paused); }
  void RequestRescan() override { indexer_.RequestRescan(); }
  bool SaveFailed() const override { return store_.SaveFailed(); }
  IndexStore* store() override { return &store_; }
  NameIndex* names() override { return &names_; }
  Indexer* indexer() override { return &indexer_; }

 private:
  IndexStore store_;
  NameIndex names_;
  // The pointers are taken before store_ and names_ are used; both are declared above, so they are
  // already constructed.
  Indexer indexer_{&store_, &names_};
};

}  // namespace

std::unique_ptr<IEngine> NewEngine() { return std::make_unique<Engine>(); }

}  // namespace Corvan::Search::App
