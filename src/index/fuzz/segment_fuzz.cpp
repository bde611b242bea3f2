// Fuzz target: opening a segment file and reading every part of it, and decoding
// arbitrary bytes as a postings list on both unpacking routines.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/cpu.h"
#include "index/postings.h"
#include "index/segment.h"
#include "platform/mem_env.h"

using namespace Corvan;
using namespace Corvan::Search;

namespace {

// Both forms and both routines must agree on every list.
void DecodeEveryWay(Bytes list) {
  std::vector<uint32_t> vectorIds, scalarIds;
  std::vector<uint64_t> vectorBits(64, 0), scalarBits(64, 0);
  const size_t used = DecodePostings(list, vectorIds);
  // The bitmap holds 64 words, which is exactly the 4096 ids passed as its limit.
  const bool whole = DecodePostings(list, vectorBits, 4096);
  // The same list is decoded again with ForceScalar set, and the earlier setting is restored
  // afterwards so later calls keep it.
  const bool previous = ForceScalar(true);
  const size_t scalarUsed = DecodePostings(list, scalarIds);
  const bool scalarWhole = DecodePostings(list, scalarBits, 4096);
  ForceScalar(previous);
  if (used != scalarUsed || vectorIds != scalarIds || whole != scalarWhole || vectorBits != scalarBits) abort();
  // The id form must not report reading more bytes than the list holds.
  if (used > list.size()) abort();
  for (uint32_t id : vectorIds) {
    // Every decoded id below 4096 must also be set in the bitmap form. Ids at or above 4096 lie
    // outside it and go unchecked.
    if (id < 4096 && !((vectorBits[id / 64] >> (id % 64)) & 1)) abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Bytes bytes(data, size);
  DecodeEveryWay(bytes);

  Platform::MemEnv env(Platform::PathStyle::Posix);
  env.PutFile(u"/seg-1.dat", std::string(reinterpret_cast<const char*>(data), size));
  auto segment = Segment::Open(env, u"/seg-1.dat");
  if (!segment) return 0;
  // At most 2000 terms are read, which bounds the time a single input takes.
  const uint32_t count = std::min<uint32_t>(segment->TermCount(), 2000);
  std::vector<uint64_t> words(64, 0);
  for (uint32_t i = 0; i < count; ++i) {
    const std::string_view term = segment->Term(i);
    DecodeEveryWay(segment->Postings(i));
    segment->DocumentFrequency(i);
    if (!term.empty()) {
      // Each nonempty term is looked up whole with the flag false, then by its first character
      // with the flag true, reusing one bitmap for all lookups.
      segment->Lookup(term, false, words, 4096);
      segment->Lookup(term.substr(0, 1), true, words, 4096);
    }
  }
  // The empty string is tried once with the flag true after all terms.
  segment->Lookup("", true, words, 4096);
  return 0;
}
