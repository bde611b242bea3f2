// Unicode for the CIDs of the four registered CJK character collections, for
// composite fonts that carry no ToUnicode map. The tables are built into the
// program from Adobe's CID-to-Unicode CMaps (see doc/text.md); lookups are
// constant-time and thread-safe.
#pragma once

#include <cstdint>
#include <string_view>

namespace Corvan::Search {

enum class CidCollection : uint8_t { None, Korea1, Japan1, GB1, CNS1 };

// The collection of a CIDSystemInfo registry and ordering ("Adobe", "Korea1").
CidCollection CidCollectionOf(std::string_view registry, std::string_view ordering);

// The code point of `cid` in `collection`, or 0 when it has none.
char32_t CidToUnicode(CidCollection collection, uint32_t cid);

}  // namespace Corvan::Search
