// The 64-bit hashes the index structures use. All are FNV-style over UTF-16 units.
// Where a hash must ignore letter case, the caller passes the 65536-entry case table
// that its path style compares by (nullptr: units are taken as they are).
#pragma once

#include <cstdint>
#include <string_view>

namespace Corvan {

constexpr uint64_t kFnvPrime = 0x100000001b3ull;
constexpr uint64_t kFnvOffset = 0xcbf29ce484222325ull;
constexpr uint64_t kUnitHashSeed = 0x14650fb0739d0383ull;

// FNV-1a over the units taken as little-endian byte pairs.
uint64_t Fnv1aUnits(std::u16string_view s);

// Path hash of the document table: seed kUnitHashSeed; per unit h = (h ^ map(u)) * prime.
uint64_t PathHash(std::u16string_view path, const char16_t* caseMap);

// Key of a (folder id, name) pair in the name index: h = (folder ^ seed) * prime, then
// per unit h = (h ^ map(u)) * prime; the key is h ^ (h >> 29).
uint64_t NameKeyHash(uint32_t folder, std::u16string_view name, const char16_t* caseMap);

}  // namespace Corvan
