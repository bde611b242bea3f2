// The document search: a query line and the window's filters in, ordered hits out.
#pragma once

#include <string_view>
#include <vector>

#include "index/index_store.h"
#include "search/search_types.h"
#include "text/query.h"

namespace Corvan::Search {

// Evaluates the query over every segment and the pending postings as bitmaps,
// removes deleted documents, applies the filters, orders the candidates and verifies
// phrases and other multi-token words against the stored text (or the file and
// folder names), stopping at request.maxResults hits. Holds the store lock shared for
// its whole run; any thread may call it, also while the writer adds documents.
SearchResult Search(const IndexStore& store, const ParsedQuery& query, const SearchRequest& request);
SearchResult Search(const IndexStore& store, std::u16string_view queryLine, const SearchRequest& request);

// The hits of the document search and of the name search for one request, in the one
// order the user sees: under best match the hits whose file name satisfies the query
// first; under a column the request's key and direction, equal keys newest first,
// comparing names, folders and extensions as the document search does. Stable, so
// each list keeps its own order among equals and documents come before names.
std::vector<Hit> MergeHits(std::vector<Hit> documents, std::vector<Hit> names, const ParsedQuery& query,
                           const SearchRequest& request, Platform::PathStyle style);
std::vector<Hit> MergeHits(std::vector<Hit> documents, std::vector<Hit> names, std::u16string_view queryLine,
                           const SearchRequest& request, Platform::PathStyle style);

// True when the query has a group and every group has a string found in `text`
// (composed and folded first); exclusions play no part. Used on file names to put
// name matches first.
bool NameSatisfies(std::u16string_view text, const ParsedQuery& query);
bool NameSatisfies(std::u16string_view text, std::u16string_view queryLine);

}  // namespace Corvan::Search
