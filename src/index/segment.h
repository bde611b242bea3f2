// Segment: one immutable, sorted term dictionary of the inverted index, read through
// a read-only mapped view of its file ("seg-N.dat").
//
// A segment is always held through a shared pointer so that a search or a merge can
// keep it mapped while the store's segment list changes. After Open it never
// changes; any number of threads may read it at once. Opening checks the header and
// that the term table fits the file; entries that point outside their areas read as
// an empty term or contribute no ids, so a damaged file is never read out of bounds.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "base/bytes.h"
#include "index/postings.h"
#include "platform/env.h"

namespace Corvan::Search {

constexpr size_t kSegmentHeaderBytes = 32;
// A term's entry holds where its postings and its string start; both end where the
// next term's begin. Segments of version 1 (24-byte entries) also held both lengths
// and the document frequency, and padded their postings blocks; they are still read.
constexpr size_t kSegmentEntryBytes = 12;
constexpr size_t kSegmentEntryBytesV1 = 24;
constexpr uint32_t kSegmentVersion = 2;
inline constexpr char kSegmentMagic[4] = {'C', 'S', 'G', '1'};

// Term order: bytes compared unsigned, a proper prefix before the longer term.
inline int CompareTerms(std::string_view a, std::string_view b) { return a.compare(b); }

// The first eight bytes of a term, zero-padded, as a big-endian number: ordering by it
// is term order wherever two terms differ within those bytes.
inline uint64_t TermHead(std::string_view term) { return __builtin_bswap64(LoadPrefixU64(term.data(), term.size())); }

class Segment {
 public:
  // Maps the file at `path` and checks its structure; nullptr when it is missing,
  // cannot be mapped or is not a well-formed segment. `mapStatus`, when given,
  // receives how mapping went (Ok with nullptr: the file is not a segment).
  static std::shared_ptr<Segment> Open(Platform::Env& env, std::u16string_view path,
                                       Platform::IoStatus* mapStatus = nullptr);

  uint32_t TermCount() const { return termCount_; }
  uint64_t FileSize() const { return data_.size(); }
  // The term of entry `i`, empty when it lies outside the strings area.
  std::string_view Term(uint32_t i) const;
  // The postings list of entry `i`, empty when it lies outside the postings area.
  Bytes Postings(uint32_t i) const;
  // The number of ids in the list of entry `i` (0 when it cannot be read).
  uint32_t DocumentFrequency(uint32_t i) const;
  // How the blocks of this segment's postings lists are laid out.
  BlockRows Rows() const { return Compact() ? BlockRows::kPacked : BlockRows::kPadded; }

  // Sets the bit of every id (below bitCount) of every entry whose term equals
  // `token`, or with `prefix` begins with it.
  void Lookup(std::string_view token, bool prefix, std::span<uint64_t> words, size_t bitCount) const;
  // The first entry whose term is not less than `token` (TermCount() if none).
  uint32_t LowerBound(std::string_view token) const;

 private:
  Segment() = default;
  const uint8_t* EntryAt(uint32_t i) const { return data_.data() + tableOffset_ + uint64_t(i) * entryBytes_; }
  bool Compact() const { return entryBytes_ == kSegmentEntryBytes; }

  std::unique_ptr<Platform::MappedFile> view_;
  Bytes data_;
  uint32_t termCount_ = 0;
  uint64_t tableOffset_ = 0;
  uint64_t stringsOffset_ = 0;
  size_t entryBytes_ = kSegmentEntryBytes;
};

}  // namespace Corvan::Search
