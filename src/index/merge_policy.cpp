/*
 * Picks the oldest segment of the newest run in which each older file stays below kMergeRatio
 * times the newer sum; a one-segment run means merge all.
 */
#include "index/merge_policy.h"

#include <algorithm>

namespace Corvan::Search {

size_t ChooseMergeStart(std::span<const uint64_t> sizes) {
  if (sizes.empty()) return 0;
  size_t start = sizes.size() - 1;
  uint64_t sum = sizes[start];
  while (start > 0 && sizes[start - 1] < kMergeRatio * std::max<uint64_t>(sum, 1)) {
    --start;
    sum += sizes[start];
  }
  return sizes.size() - start < 2 ? 0 : start;
}

}  // namespace Corvan::Search
