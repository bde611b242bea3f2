#include "index/document_table.h"

#include "base/hash.h"

namespace Corvan::Search {

uint64_t DocumentTable::HashOf(std::u16string_view path) const {
  return PathHash(path, Platform::PathHashCaseTable(style_));
}

Hit DocumentTable::MakeHit(uint32_t id) const {
  const DocEntry& e = entries_[id];
  return {id, std::u16string(PathOf(id)), e.size, e.lastWrite, e.kind, e.outcome, e.textLength};
}

uint32_t DocumentTable::Append(DocEntry fields, std::u16string_view path) {
  path = path.substr(0, kMaxStoredPathUnits);
  const uint32_t id = uint32_t(entries_.size());
  fields.pathOffset = uint32_t(pool_.size());
  fields.pathLength = uint16_t(path.size());
  entries_.push_back(fields);
  pool_.append(path);
  pathMap_.emplace(HashOf(path), id);
  live_.fetch_add(1, std::memory_order_relaxed);
  return id;
}

bool DocumentTable::MarkDeleted(uint32_t id) {
  if (id / 64 >= deleted_.size()) deleted_.resize(id / 64 + 1, 0);
  uint64_t& word = deleted_[id / 64];
  const uint64_t bit = uint64_t(1) << (id % 64);
  if (word & bit) return false;
  word |= bit;
  live_.fetch_sub(1, std::memory_order_relaxed);
  deadBytes_ += entries_[id].compressedLength;
  return true;
}

std::optional<uint32_t> DocumentTable::FindLive(std::u16string_view path) const {
  auto [first, last] = pathMap_.equal_range(HashOf(path));
  for (auto it = first; it != last; ++it) {
    if (!IsDeleted(it->second) && Platform::PathsEqual(PathOf(it->second), path, style_)) return it->second;
  }
  return std::nullopt;
}

std::vector<uint32_t> DocumentTable::LiveBelow(std::u16string_view folder) const {
  std::vector<uint32_t> ids;
  for (uint32_t id = 0; id < entries_.size(); ++id) {
    if (IsDeleted(id)) continue;
    std::u16string_view path = PathOf(id);
    if (path.size() > folder.size() && Platform::IsPathSeparator(path[folder.size()], style_) &&
        Platform::ComparePaths(path.substr(0, folder.size()), folder, style_) == 0) {
      ids.push_back(id);
    }
  }
  return ids;
}

void DocumentTable::Clear() {
  entries_ = {};
  pool_ = {};
  pathMap_ = {};
  deleted_ = {};
  live_.store(0, std::memory_order_relaxed);
  deadBytes_ = 0;
}

}  // namespace Corvan::Search
