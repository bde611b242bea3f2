// Helpers for the index store's tests: documents, searches through the segments and
// the pending postings, and whole-state snapshots that ignore document ids.
#pragma once

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "base/bitmap.h"
#include "index/index_store.h"

namespace Corvan::Search::Testing {

inline DocRecord Record(std::u16string path, uint64_t size = 100, uint64_t lastWrite = 133000000000000000ull,
                        DocKind kind = DocKind::Text) {
  return {std::move(path), size, lastWrite, kind, ExtractOutcome::Read};
}

// Ids of the live documents with a term equal to `term` (or beginning with it).
inline std::vector<uint32_t> FindIds(const IndexStore::View& view, std::string_view term, bool prefix = false) {
  Bitmap found(view.DocumentCount());
  view.LookupTerm(term, prefix, found.words(), found.bitCount());
  AndNotWords(found.words(), view.DeletedWords());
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
  store.ForEachDocument([&](const Hit& h) {
    s.documents[h.path] = {h.size, h.lastWrite, h.kind, h.outcome, h.textLength, store.GetText(h.id)};
  });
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

}  // namespace Corvan::Search::Testing
