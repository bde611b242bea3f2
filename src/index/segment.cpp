/*
 * Reads one segment through its mapping. Open checks the 32-byte header and picks the entry size
 * from its version, and each accessor finds a term's string or postings list through its table
 * entry, giving nothing when it lies outside its area. Version 2 entries hold only starts, so each
 * length runs to the next entry's start or to the area's end. Lookup binary-searches the sorted
 * terms and decodes each match into a caller's bitmap.
 */
#include "index/segment.h"

#include <cstring>

#include "index/postings.h"

namespace Corvan::Search {

std::shared_ptr<Segment> Segment::Open(Platform::Env& env, std::u16string_view path, Platform::IoStatus* mapStatus) {
  std::shared_ptr<Segment> segment(new Segment);
  const Platform::IoStatus mapped = env.MapFile(path, &segment->view_);
  if (mapStatus) *mapStatus = mapped;
  if (mapped != Platform::IoStatus::Ok) return nullptr;
  Bytes data = segment->view_->bytes();
  if (data.size() < kSegmentHeaderBytes || std::memcmp(data.data(), kSegmentMagic, 4) != 0) return nullptr;
  // Any version but today's has the older entries, which is what version 1 writers wrote
  // (the field was not checked then).
  const size_t entryBytes = LoadU32(data.data() + 4) == kSegmentVersion ? kSegmentEntryBytes : kSegmentEntryBytesV1;
  const uint32_t termCount = LoadU32(data.data() + 8);
  const uint64_t tableOffset = LoadU64(data.data() + 16);
  const uint64_t stringsOffset = LoadU64(data.data() + 24);
  // The file runs header, postings, strings (from stringsOffset), then table (from tableOffset);
  // the bound checks in Term and Postings rely on this order.
  if (stringsOffset > tableOffset || tableOffset > data.size()) return nullptr;
  // The product is taken in 64 bits, so even 0xFFFFFFFF entries of 24 bytes cannot wrap and are
  // refused.
  if (data.size() - tableOffset < uint64_t(termCount) * entryBytes) return nullptr;
  segment->data_ = data;
  segment->termCount_ = termCount;
  segment->tableOffset_ = tableOffset;
  segment->stringsOffset_ = stringsOffset;
  segment->entryBytes_ = entryBytes;
  return segment;
}

std::string_view Segment::Term(uint32_t i) const {
  if (i >= termCount_) return {};
  const uint8_t* e = EntryAt(i);
  const uint64_t area = tableOffset_ - stringsOffset_;
  uint64_t start, length;  // within the strings area
  if (Compact()) {
    start = LoadU32(e + 8);
    // A compact term ends where the next entry's string starts; the last term runs to the table.
    const uint64_t end = i + 1 < termCount_ ? LoadU32(e + kSegmentEntryBytes + 8) : area;
    if (end < start) return {};
    length = end - start;
  } else {
    start = LoadU32(e + 12);
    length = LoadU32(e + 16);
  }
  // Checked by subtraction so that a huge start or length cannot wrap around the bound.
  if (start > area || area - start < length) return {};
  return {reinterpret_cast<const char*>(data_.data() + stringsOffset_ + start), size_t(length)};
}

Bytes Segment::Postings(uint32_t i) const {
  if (i >= termCount_) return {};
  const uint8_t* e = EntryAt(i);
  const uint64_t offset = LoadU64(e);
  uint64_t length;
  if (Compact()) {
    // A compact list ends where the next list starts; the last one runs to the strings area.
    const uint64_t end = i + 1 < termCount_ ? LoadU64(e + kSegmentEntryBytes) : stringsOffset_;
    if (end < offset) return {};
    length = end - offset;
  } else {
    length = LoadU32(e + 8);
  }
  // A list may lie only between the header and the strings area.
  if (offset < kSegmentHeaderBytes || offset > stringsOffset_ || stringsOffset_ - offset < length) return {};
  return data_.subspan(size_t(offset), size_t(length));
}

uint32_t Segment::DocumentFrequency(uint32_t i) const {
  if (i >= termCount_) return 0;
  if (!Compact()) return LoadU32(EntryAt(i) + 20);
  const Bytes list = Postings(i);
  const uint8_t* p = list.data();
  uint32_t count = 0;
  // Compact entries hold no frequency; it is the varint count at the head of the list.
  return GetVarint32(&p, p + list.size(), count) ? count : 0;
}

uint32_t Segment::LowerBound(std::string_view token) const {
  uint32_t lo = 0, hi = termCount_;
  while (lo < hi) {
    uint32_t mid = lo + (hi - lo) / 2;
    // E.g. with report, reporting, reports, 서울 and token "reporti": mid 2 sets hi to 2, mid 1 sets
    // hi to 1, mid 0 sets lo to 1, so the result is 1.
    if (CompareTerms(Term(mid), token) < 0) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}

void Segment::Lookup(std::string_view token, bool prefix, std::span<uint64_t> words, size_t bitCount) const {
  for (uint32_t i = LowerBound(token); i < termCount_; ++i) {
    std::string_view term = Term(i);
    // Matching terms are contiguous from the lower bound, so the first mismatch ends the walk.
    if (prefix ? !term.starts_with(token) : term != token) break;
    DecodePostings(Postings(i), words, bitCount, Rows());
  }
}

}  // namespace Corvan::Search
