/*
 * Maps a CID to a code point through two tables per collection. The first is a dense array indexed
 * by CID with BMP values, where 0 means to search the second: a list of CID and code-point pairs
 * sorted by CID. CidCollectionOf picks a collection from registry and ordering; CidToUnicode looks
 * the CID up in it.
 */
#include "extract/pdf_cid_unicode.h"

#include <algorithm>
#include <span>

namespace Corvan::Search {
namespace {

struct CidAstral {
  uint32_t cid;
  uint32_t codePoint;
};

#include "pdf_cid_cns1.inc"
#include "pdf_cid_gb1.inc"
#include "pdf_cid_japan1.inc"
#include "pdf_cid_korea1.inc"

struct Collection {
  std::span<const uint16_t> bmp;
  std::span<const CidAstral> astral;  // sorted by CID, behind a zero sentinel
};

Collection Tables(CidCollection c) {
  switch (c) {
    case CidCollection::Korea1: return {kBmpKorea1, kAstralKorea1};
    case CidCollection::Japan1: return {kBmpJapan1, kAstralJapan1};
    case CidCollection::GB1: return {kBmpGB1, kAstralGB1};
    case CidCollection::CNS1: return {kBmpCNS1, kAstralCNS1};
    case CidCollection::None: break;
  }
  return {};
}

}  // namespace

CidCollection CidCollectionOf(std::string_view registry, std::string_view ordering) {
  if (registry != "Adobe") return CidCollection::None;
  if (ordering == "Korea1") return CidCollection::Korea1;
  if (ordering == "Japan1") return CidCollection::Japan1;
  if (ordering == "GB1") return CidCollection::GB1;
  if (ordering == "CNS1") return CidCollection::CNS1;
  return CidCollection::None;
}

char32_t CidToUnicode(CidCollection collection, uint32_t cid) {
  Collection t = Tables(collection);
  // CID 0 and any CID past the dense array give 0. None has empty spans, so every lookup on it
  // gives 0.
  if (cid == 0 || cid >= t.bmp.size()) return 0;
  char32_t c = t.bmp[cid];
  if (c == 0) {
    // Binary search, valid because the astral pairs are sorted by CID.
    auto it = std::lower_bound(t.astral.begin(), t.astral.end(), cid,
                               [](const CidAstral& a, uint32_t v) { return a.cid < v; });
    if (it != t.astral.end() && it->cid == cid) c = it->codePoint;
  }
  // A U+FFFD entry is reported as 0, the same as having no mapping.
  return c == 0xFFFD ? 0 : c;
}

}  // namespace Corvan::Search
