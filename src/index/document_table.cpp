/*
 * Keeps document entries in two parts: a committed prefix decoded on demand from 40-byte records
 * in a mapped file, and an in-memory tail appended since. Path text is split the same way between
 * the mapped paths and pool_, and both share one offset space. Attach installs the committed part
 * and its deleted bitmap, Append and MarkDeleted extend it, and EncodeEntries and PathUnitsFrom
 * hand the tail back for writing. FindLive probes an open-addressing map that EnsurePathMap builds
 * on first use and that Append keeps current after that. Clear resets everything, the map
 * included.
 */
#include "index/document_table.h"

#include <bit>

#include "base/bytes.h"
#include "base/hash.h"

namespace Corvan::Search {

static_assert(std::endian::native == std::endian::little, "mapped paths are read as UTF-16LE in place");

// Three 64-bit fields sit at 0, 8 and 16, three 32-bit fields at 24, 28 and 32, the 16-bit path
// length at 36, and kind and outcome take one byte each, so the record exactly fills
// kEntryRecordBytes.
void EncodeEntry(const DocEntry& e, uint8_t* out) {
  StoreU64(out, e.size);
  StoreU64(out + 8, e.lastWrite);
  StoreU64(out + 16, e.textOffset);
  StoreU32(out + 24, e.compressedLength);
  StoreU32(out + 28, e.textLength);
  StoreU32(out + 32, e.pathOffset);
  StoreU16(out + 36, e.pathLength);
  out[38] = uint8_t(e.kind);
  out[39] = uint8_t(e.outcome);
}

// Reads the same offsets EncodeEntry writes; Entry calls it for every id below baseCount_.
DocEntry DecodeEntry(const uint8_t* p) {
  DocEntry e;
  e.size = LoadU64(p);
  e.lastWrite = LoadU64(p + 8);
  e.textOffset = LoadU64(p + 16);
  e.compressedLength = LoadU32(p + 24);
  e.textLength = LoadU32(p + 28);
  e.pathOffset = LoadU32(p + 32);
  e.pathLength = LoadU16(p + 36);
  e.kind = DocKind(p[38]);
  e.outcome = ExtractOutcome(p[39]);
  return e;
}

uint64_t DocumentTable::HashOf(std::u16string_view path) const {
  // FindLive, Append and every map rebuild hash through here, so all keys in the path map and all
  // probes use the same style's case table.
  return PathHash(path, Platform::PathHashCaseTable(style_));
}

std::u16string_view DocumentTable::PathAt(const DocEntry& e) const {
  // Below basePathUnits_ offsets point into the mapped paths, and above it into pool_ shifted by
  // basePathUnits_. For example, with 100 mapped units, offset 104 and length 6 give pool_[4..10).
  // The sum is taken in 64 bits.
  const uint64_t start = e.pathOffset, end = start + e.pathLength;
  if (end <= basePathUnits_) return {basePaths_ + start, e.pathLength};
  // A range that straddles the boundary or runs past pool_ gives an empty view instead of reading
  // outside either buffer.
  if (start < basePathUnits_ || end - basePathUnits_ > pool_.size()) return {};
  return std::u16string_view(pool_).substr(size_t(start - basePathUnits_), e.pathLength);
}

Hit DocumentTable::MakeHit(uint32_t id) const {
  const DocEntry e = Entry(id);
  // The path is copied into the Hit, so the hit stays valid after pool_ grows or the table is
  // cleared.
  return {id, std::u16string(PathAt(e)), e.size, e.lastWrite, e.kind, e.outcome, e.textLength};
}

void DocumentTable::Attach(std::unique_ptr<Platform::MappedFile> entries, std::unique_ptr<Platform::MappedFile> paths,
                           uint32_t count, uint64_t pathUnits, std::vector<uint64_t> deleted, uint64_t deadBytes) {
  // Clearing first drops any previous mapping, tail and path map, so only the newly attached
  // committed part remains.
  Clear();
  entriesView_ = std::move(entries);
  pathsView_ = std::move(paths);
  baseEntries_ = entriesView_->bytes().data();
  basePaths_ = reinterpret_cast<const char16_t*>(pathsView_->bytes().data());
  baseCount_ = count;
  basePathUnits_ = pathUnits;
  deleted_ = std::move(deleted);
  // Extra bitmap words beyond ceil(count/64) are dropped, so ids appended later start out clear.
  if (deleted_.size() > (size_t(count) + 63) / 64) deleted_.resize((size_t(count) + 63) / 64);
  // Masks the spare bits of the last word. For example, count 70 keeps two words and masks the
  // second with (1<<6)-1 = 0x3F, so every set bit left is a real id and the popcount below is
  // exact.
  if (count % 64 != 0 && deleted_.size() == (size_t(count) + 63) / 64) {
    deleted_.back() &= (uint64_t(1) << (count % 64)) - 1;
  }
  int64_t dead = 0;
  for (uint64_t w : deleted_) dead += std::popcount(w);
  live_.store(int64_t(count) - dead, std::memory_order_relaxed);
  deadBytes_ = deadBytes;
}

uint32_t DocumentTable::Append(DocEntry fields, std::u16string_view path) {
  // Cutting first keeps the stored path, its length and its hash consistent with FindLive, which
  // cuts the probe path the same way.
  path = path.substr(0, kMaxStoredPathUnits);
  const uint32_t id = size();
  // The new path starts where the combined offset space ends, so after the append below PathAt
  // finds it in pool_.
  fields.pathOffset = uint32_t(PathUnits());
  fields.pathLength = uint16_t(path.size());
  entries_.push_back(fields);
  pool_.append(path);
  // Once the map exists, each new id must be added here. Before that, EnsurePathMap picks the id
  // up when it builds.
  if (pathMapReady_.load(std::memory_order_relaxed)) MapPath(id, HashOf(path));
  live_.fetch_add(1, std::memory_order_relaxed);
  return id;
}

bool DocumentTable::MarkDeleted(uint32_t id) {
  // Ids past the bitmap's end grow it with clear words, since the bitmap may be shorter than the
  // table.
  if (id / 64 >= deleted_.size()) deleted_.resize(id / 64 + 1, 0);
  uint64_t& word = deleted_[id / 64];
  const uint64_t bit = uint64_t(1) << (id % 64);
  // A repeated delete returns false and leaves the live count and dead bytes unchanged, so each id
  // is counted once.
  if (word & bit) return false;
  word |= bit;
  live_.fetch_sub(1, std::memory_order_relaxed);
  deadBytes_ += Entry(id).compressedLength;
  return true;
}

// The map stays at most half full; it doubles by re-reading the stored paths, which
// happens a logarithmic number of times.
void DocumentTable::MapPath(uint32_t id, uint64_t hash) const {
  // Grows before inserting once the map would pass half full. For example, 1024 slots with 512
  // used grow to 2048. Every old id is re-inserted by a recursive call, which cannot grow again
  // because the new size is at least double.
  if ((pathMapUsed_ + 1) * 2 > pathMap_.size()) {
    std::vector<uint64_t> old(std::max<size_t>(1024, pathMap_.size() * 2), 0);
    old.swap(pathMap_);
    pathMapUsed_ = 0;
    for (uint64_t slot : old) {
      // The hash is recomputed from the stored path because a slot keeps only the low 32 bits of
      // it. The id is the slot's low half minus one.
      if (slot != 0) MapPath(uint32_t(slot) - 1, HashOf(PathOf(uint32_t(slot) - 1)));
    }
  }
  // The size is always a power of two (1024, a doubling, or bit_ceil in EnsurePathMap), so the
  // mask wraps the linear probe.
  const size_t mask = pathMap_.size() - 1;
  const uint32_t tag = uint32_t(hash);
  size_t i = tag & mask;
  while (pathMap_[i] != 0) i = (i + 1) & mask;
  pathMap_[i] = (uint64_t(tag) << 32) | (uint64_t(id) + 1);
  ++pathMapUsed_;
}

void DocumentTable::EnsurePathMap() const {
  // The acquire load pairs with the release store below, so a reader that sees true also sees the
  // filled map. The second check under the mutex stops two first lookups from both building it.
  if (pathMapReady_.load(std::memory_order_acquire)) return;
  std::lock_guard lock(pathMapMutex_);
  if (pathMapReady_.load(std::memory_order_relaxed)) return;
  // Sized so the build stays at most half full and MapPath never grows during it. For example,
  // 1000 ids give bit_ceil(2002) = 2048.
  pathMap_.assign(std::bit_ceil(std::max<size_t>(1024, size_t(size()) * 2 + 2)), 0);
  pathMapUsed_ = 0;
  for (uint32_t id = 0; id < size(); ++id) MapPath(id, HashOf(PathOf(id)));
  pathMapReady_.store(true, std::memory_order_release);
}

std::optional<uint32_t> DocumentTable::FindLive(std::u16string_view path) const {
  EnsurePathMap();
  // Only 32-bit tags are compared in the probe. Equal tags still need PathsEqual, because
  // different paths can share a tag.
  const uint32_t tag = uint32_t(HashOf(path.substr(0, kMaxStoredPathUnits)));
  const size_t mask = pathMap_.size() - 1;
  for (size_t i = tag & mask; pathMap_[i] != 0; i = (i + 1) & mask) {
    const uint64_t slot = pathMap_[i];
    if (uint32_t(slot >> 32) != tag) continue;
    const uint32_t id = uint32_t(slot) - 1;
    // Deleted versions of the path stay in the map, so the probe skips them and goes on. The walk
    // ends at the first empty slot.
    if (!IsDeleted(id) && Platform::PathsEqual(PathOf(id), path, style_)) return id;
  }
  return std::nullopt;
}

std::vector<uint32_t> DocumentTable::LiveBelow(std::u16string_view folder) const {
  std::vector<uint32_t> ids;
  for (uint32_t id = 0; id < size(); ++id) {
    if (IsDeleted(id)) continue;
    std::u16string_view path = PathOf(id);
    // The unit just after the folder prefix must be a separator, so /a/bc is not below /a/b. A
    // path equal to the folder fails the length test.
    if (path.size() > folder.size() && Platform::IsPathSeparator(path[folder.size()], style_) &&
        Platform::ComparePaths(path.substr(0, folder.size()), folder, style_) == 0) {
      ids.push_back(id);
    }
  }
  return ids;
}

void DocumentTable::EncodeEntries(uint32_t from, uint32_t to, std::vector<uint8_t>& out) const {
  const size_t at = out.size();
  out.resize(at + size_t(to - from) * kEntryRecordBytes);
  for (uint32_t id = from; id < to; ++id) {
    // Entries are read from entries_ at id - baseCount_, so from must be at least MappedCount().
    EncodeEntry(entries_[id - baseCount_], out.data() + at + size_t(id - from) * kEntryRecordBytes);
  }
}

std::u16string_view DocumentTable::PathUnitsFrom(uint64_t fromUnit) const {
  // fromUnit counts from the mapped paths' start. For example, with 100 mapped units, fromUnit 120
  // yields pool_ from index 20 on.
  return std::u16string_view(pool_).substr(size_t(fromUnit - basePathUnits_));
}

void DocumentTable::Clear() {
  entriesView_.reset();
  pathsView_.reset();
  baseEntries_ = nullptr;
  basePaths_ = nullptr;
  baseCount_ = 0;
  basePathUnits_ = 0;
  entries_ = {};
  pool_ = {};
  deleted_ = {};
  live_.store(0, std::memory_order_relaxed);
  deadBytes_ = 0;
  // The map is reset under its mutex so it cannot overlap a build in EnsurePathMap. With the flag
  // false, the next lookup rebuilds it from the new contents.
  std::lock_guard lock(pathMapMutex_);
  pathMap_ = {};
  pathMapUsed_ = 0;
  pathMapReady_.store(false, std::memory_order_relaxed);
}

}  // namespace Corvan::Search
