// The name search: matches the query's words against the names of files that are
// not documents and the names of their folders, in the NameIndex.
#pragma once

#include <string_view>

#include "index/name_index.h"
#include "search/search_types.h"
#include "text/query.h"

namespace Corvan::Search {

// Runs on the caller's thread with the name index's lock held shared. Hits carry id
// all ones, kind None, outcome NotReadable and no text.
SearchResult SearchNames(const NameIndex& index, const ParsedQuery& query, const SearchRequest& request);
SearchResult SearchNames(const NameIndex& index, std::u16string_view queryLine, const SearchRequest& request);

}  // namespace Corvan::Search
