// Opening, loading, the manifest, reset and close.
#include "index/index_store.h"

#include "index/manifest.h"

namespace Corvan::Search {

using Platform::IoStatus;

namespace {

constexpr std::u16string_view kManifestName = u"manifest.dat";
constexpr std::u16string_view kLogName = u"docs.log";
constexpr std::u16string_view kTextName = u"text.dat";

// Index files are the manifest, the text store and the segments (with their ".tmp"
// siblings): every name containing ".dat", and the log.
bool IsIndexFileName(std::u16string_view name, Platform::PathStyle style) {
  if (Platform::PathsEqual(name, kLogName, style)) return true;
  for (size_t i = 0; i + 4 <= name.size(); ++i) {
    if (Platform::PathsEqual(name.substr(i, 4), u".dat", style)) return true;
  }
  return false;
}

std::u16string WithoutTrailingSeparators(std::u16string_view folder, Platform::PathStyle style) {
  while (folder.size() > 1 && Platform::IsPathSeparator(folder.back(), style)) folder.remove_suffix(1);
  return std::u16string(folder);
}

}  // namespace

IndexStore::IndexStore(Platform::Env* env, Platform::PathStyle style) : env_(env), style_(style), table_(style) {}

IndexStore::~IndexStore() { Close(); }

std::u16string IndexStore::FilePath(std::u16string_view name) const { return Platform::JoinPath(folder_, name, style_); }

std::u16string IndexStore::SegmentPath(uint32_t number) const {
  std::u16string name = u"seg-";
  for (char c : std::to_string(number)) name.push_back(char16_t(c));
  name += u".dat";
  return FilePath(name);
}

void IndexStore::RemoveSegmentFiles(uint32_t number) {
  const std::u16string path = SegmentPath(number);
  env_->RemoveFile(path);
  env_->RemoveFile(path + u".tmp");
}

bool IndexStore::Open(std::u16string_view folder) {
  Close();
  readOnly_ = false;
  folder_ = WithoutTrailingSeparators(folder, style_);
  return OpenFolder();
}

bool IndexStore::OpenReadOnly(std::u16string_view folder) {
  Close();
  readOnly_ = true;
  folder_ = WithoutTrailingSeparators(folder, style_);
  // A writer that commits meanwhile may remove a segment the manifest just read still
  // names; reading the new manifest then succeeds.
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (LoadForReading()) return true;
    ReleaseAll();
  }
  return false;
}

bool IndexStore::LoadForReading() {
  std::string bytes;
  if (Platform::ReadWholeFile(*env_, FilePath(kManifestName), &bytes) != IoStatus::Ok) return false;
  std::optional<Manifest> manifest = DecodeManifest(AsBytes(bytes));
  if (!manifest) return false;
  documentsInSegments_ = manifest->documentsInSegments;
  nextSegment_ = manifest->nextSegment;
  version_ = manifest->version;
  std::string log;
  if (!log_.OpenForReading(*env_, FilePath(kLogName), manifest->logLength, &log)) return false;
  if (!text_.OpenForReading(*env_, FilePath(kTextName), manifest->textLength)) return false;
  return ReplayLog(AsBytes(log), table_) && table_.size() == documentsInSegments_ && OpenSegments(*manifest);
}

bool IndexStore::OpenFolder() {
  RecoverInterruptedSwap();
  env_->CreateFolder(folder_);
  Platform::FileInfo info;
  if (env_->GetFileInfo(folder_, &info) != IoStatus::Ok || !info.IsDirectory()) return false;
  if (Load()) return true;
  Reset();
  return Load();
}

// A compaction moves the index folder aside before it moves the rebuilt one in; a
// crash between the two moves leaves only the ".old" folder, which still holds the
// last committed index.
void IndexStore::RecoverInterruptedSwap() {
  Platform::FileInfo info;
  if (env_->GetFileInfo(folder_, &info) != IoStatus::NotFound) return;
  const std::u16string old = folder_ + u".old";
  if (env_->GetFileInfo(old, &info) == IoStatus::Ok && info.IsDirectory()) env_->Move(old, folder_, false);
}

bool IndexStore::Load() {
  std::string bytes;
  if (Platform::ReadWholeFile(*env_, FilePath(kManifestName), &bytes) != IoStatus::Ok) return StartNewIndex();
  std::optional<Manifest> manifest = DecodeManifest(AsBytes(bytes));
  return manifest && LoadCommitted(*manifest);
}

bool IndexStore::LoadCommitted(const Manifest& manifest) {
  documentsInSegments_ = manifest.documentsInSegments;
  nextSegment_ = manifest.nextSegment;
  version_ = manifest.version;
  std::string log;
  if (!log_.Open(*env_, FilePath(kLogName), manifest.logLength, &log)) return false;
  if (!text_.Open(*env_, FilePath(kTextName), manifest.textLength)) return false;
  return ReplayLog(AsBytes(log), table_) && table_.size() == documentsInSegments_ && OpenSegments(manifest);
}

bool IndexStore::OpenSegments(const Manifest& manifest) {
  for (uint32_t number : manifest.segments) {
    std::shared_ptr<Segment> segment = Segment::Open(*env_, SegmentPath(number));
    if (!segment) return false;
    segments_.push_back(std::move(segment));
    segmentNumbers_.push_back(number);
  }
  return true;
}

bool IndexStore::StartNewIndex() {
  version_ = kManifestVersion;
  std::string none;
  return log_.Open(*env_, FilePath(kLogName), 0, &none) && text_.Open(*env_, FilePath(kTextName), 0) &&
         WriteManifest();
}

bool IndexStore::WriteManifest() {
  if (!log_.Sync() || !text_.Sync()) return false;
  Manifest manifest{documentsInSegments_, nextSegment_, log_.Length(), text_.Length(), segmentNumbers_, version_};
  std::vector<uint8_t> bytes = EncodeManifest(manifest);
  return Platform::ReplaceFileContents(*env_, FilePath(kManifestName), bytes) == IoStatus::Ok;
}

bool IndexStore::TermsOutdated() const {
  std::shared_lock lock(lock_);
  return version_ < kManifestVersion;
}

void IndexStore::ReleaseAll() {
  log_.Close();
  text_.Close();
  segments_.clear();
  segmentNumbers_.clear();
  obsoleteSegments_.clear();
  table_.Clear();
  pending_.Clear();
  documentsInSegments_ = 0;
}

void IndexStore::Reset() {
  ReleaseAll();
  if (readOnly_) return;  // a reader never deletes what a writer may hold
  nextSegment_ = 1;
  RemoveIndexFiles();
}

void IndexStore::RemoveIndexFiles() {
  std::vector<std::u16string> names;
  env_->ListFolder(folder_, [&](const Platform::DirEntry& entry) {
    if (!entry.info.IsDirectory() && IsIndexFileName(entry.name, style_)) names.push_back(entry.name);
    return true;
  });
  for (const auto& name : names) env_->RemoveFile(FilePath(name));
}

void IndexStore::Close() {
  if (!IsOpen()) return;
  if (!readOnly_) Flush();
  std::unique_lock lock(lock_);
  ReleaseAll();
}

}  // namespace Corvan::Search
