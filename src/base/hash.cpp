/*
 * Computes the FNV-style 64-bit hashes declared in the header. Fnv1aUnits hashes each unit as two
 * bytes. The path and name-key hashes share one helper that runs each unit through the optional
 * case table before mixing it in.
 */
#include "base/hash.h"

namespace Corvan {
namespace {

inline uint64_t HashUnits(uint64_t h, std::u16string_view s, const char16_t* map) {
  if (map) {
    // map is indexed by the raw unit, so it needs an entry for every value from 0 to 65535.
    for (char16_t u : s) h = (h ^ map[u]) * kFnvPrime;
  } else {
    for (char16_t u : s) h = (h ^ u) * kFnvPrime;
  }
  return h;
}

}  // namespace

uint64_t Fnv1aUnits(std::u16string_view s) {
  uint64_t h = kFnvOffset;
  for (char16_t u : s) {
    h = (h ^ (u & 0xFF)) * kFnvPrime;
    h = (h ^ (u >> 8)) * kFnvPrime;
  }
  return h;
}

uint64_t PathHash(std::u16string_view path, const char16_t* caseMap) { return HashUnits(kUnitHashSeed, path, caseMap); }

uint64_t NameKeyHash(uint32_t folder, std::u16string_view name, const char16_t* caseMap) {
  uint64_t h = HashUnits((folder ^ kUnitHashSeed) * kFnvPrime, name, caseMap);
  return h ^ (h >> 29);
}

}  // namespace Corvan
