// When the writer flushes and which segments a merge takes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace Corvan::Search {

// A flush is due when this many documents were added since the last one...
constexpr uint32_t kFlushDocuments = 4000;
// ...or when the pending postings hold more ids than this.
constexpr uint64_t kFlushPostings = 0x7FFFFF;
// A flush that leaves this many segments merges some of them.
constexpr size_t kMergeSegments = 8;
// An older segment joins a merge while its file is smaller than this many times the
// sum of the newer ones already taken.
constexpr uint64_t kMergeRatio = 4;

// Given the segment file sizes, oldest first, the index of the oldest segment to
// merge: the newest run in which each older file stays below kMergeRatio times the
// sum of the newer ones taken, or 0 (all of them) when that run is a single segment.
size_t ChooseMergeStart(std::span<const uint64_t> sizes);

}  // namespace Corvan::Search
