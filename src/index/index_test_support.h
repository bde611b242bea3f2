// Helpers for the index store's tests: documents, searches through the segments and
// the pending postings, and whole-state snapshots that ignore document ids.
#pragma once

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "base/bitmap.h"
#include "index/document_log.h"
#include "index/index_store.h"
#include "index/manifest.h"
#include "platform/mem_env.h"

namespace Corvan::Search::Testing {

inline DocRecord Record(std::u16string path, uint64_t size = 100, uint64_t lastWrite = 133000000000000000ull,
                        DocKind kind = DocKind::Text) {
  return {std::move(path), size, lastWrite, kind, ExtractOutcome::Read};
}

// Ids of the live documents with a term equal to `term` (or beginning with it).
inline std::vector<uint32_t> FindIds(const IndexStore::View& view, std::string_view term, bool prefix = false) {
  Bitmap found(view.DocumentCount());
  view.LookupTerm(term, prefix, found.Words(), found.BitCount());
  AndNotWords(found.Words(), view.DeletedWords());
  std::vector<uint32_t> ids;
  found.ForEach([&](size_t id) {
    ids.push_back(uint32_t(id));
    return true;
  });
  return ids;
}

inline std::set<std::u16string> FindPaths(const IndexStore& store, std::string_view term, bool prefix = false) {
  IndexStore::View view(store);
  std::set<std::u16string> paths;
  for (uint32_t id : FindIds(view, term, prefix)) paths.emplace(view.PathOf(id));
  return paths;
}

// Everything a user could observe of the live documents, keyed by path: the table's
// fields, the text, and which of `probes` finds each document.
struct Snapshot {
  using Fields = std::tuple<uint64_t, uint64_t, DocKind, ExtractOutcome, uint32_t, std::u16string>;
  std::map<std::u16string, Fields> documents;
  std::map<std::string, std::set<std::u16string>> found;
  bool operator==(const Snapshot&) const = default;
};

inline Snapshot TakeSnapshot(const IndexStore& store, const std::vector<std::string>& probes) {
  Snapshot s;
  std::vector<Hit> hits;
  store.ForEachDocument([&](const Hit& h) { hits.push_back(h); });
  for (const Hit& h : hits) {
    s.documents[h.path] = {h.size, h.lastWrite, h.kind, h.outcome, h.textLength, store.GetText(h.id)};
  }
  for (const auto& probe : probes) s.found[probe] = FindPaths(store, probe);
  return s;
}

inline std::ostream& operator<<(std::ostream& os, const Snapshot& s) {
  os << s.documents.size() << " documents:";
  for (const auto& [path, fields] : s.documents) os << " " << std::string(path.begin(), path.end());
  return os;
}

// A word of letters only (one term) that names `n`.
inline std::string Word(uint32_t n) {
  std::string w = "w";
  do {
    w.push_back(char('a' + n % 26));
    n /= 26;
  } while (n != 0);
  return w;
}
inline std::u16string Word16(uint32_t n) {
  std::string w = Word(n);
  return std::u16string(w.begin(), w.end());
}

// Rewrites the closed index in `folder` into the form written before the table had
// files of its own: every entry and deletion in docs.log, a manifest naming it, and no
// docs.dat or paths.dat. Segments and text stay as they are.
inline void RewriteAsLegacyIndex(Platform::MemEnv& env, std::u16string_view folder, Platform::PathStyle style) {
  auto at = [&](std::u16string_view name) { return Platform::JoinPath(folder, name, style); };
  std::vector<uint8_t> log;
  Manifest m;
  {
    IndexStore store(&env, style);
    if (!store.OpenReadOnly(folder)) return;
    IndexStore::View view(store);
    for (uint32_t id = 0; id < view.DocumentCount(); ++id) AppendAddRecord(log, id, view.Entry(id), view.PathOf(id));
    for (uint32_t id = 0; id < view.DocumentCount(); ++id) {
      if (view.IsDeleted(id)) AppendDeleteRecord(log, id);
    }
    std::string bytes;
    env.GetFileContents(at(u"manifest.dat"), &bytes);
    m = *DecodeManifest(AsBytes(bytes));
  }
  std::vector<uint8_t> manifest(kLegacyManifestMagic, kLegacyManifestMagic + 4);
  for (uint32_t v : {m.version, m.documentsInSegments, m.nextSegment}) PutU32(manifest, v);
  PutU64(manifest, log.size());
  PutU64(manifest, m.textLength);
  PutU32(manifest, uint32_t(m.segments.size()));
  for (uint32_t n : m.segments) PutU32(manifest, n);
  env.PutFile(at(u"docs.log"), std::string(log.begin(), log.end()));
  env.PutFile(at(u"manifest.dat"), std::string(manifest.begin(), manifest.end()));
  env.RemoveFile(at(u"docs.dat"));
  env.RemoveFile(at(u"paths.dat"));
}

}  // namespace Corvan::Search::Testing
