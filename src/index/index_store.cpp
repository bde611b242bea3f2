// Opening, loading, the manifest, reset and close.
#include "index/index_store.h"

#include "index/document_log.h"
#include "index/manifest.h"

namespace Corvan::Search {

using Platform::IoStatus;

namespace {

constexpr std::u16string_view kManifestName = u"manifest.dat";
constexpr std::u16string_view kLogName = u"docs.log";
constexpr std::u16string_view kEntriesName = u"docs.dat";
constexpr std::u16string_view kPathsName = u"paths.dat";
constexpr std::u16string_view kTextName = u"text.dat";

std::u16string WithoutTrailingSeparators(std::u16string_view folder, Platform::PathStyle style) {
  return std::u16string(Platform::TrimTrailingSeparators(folder, style, 1));
}

}  // namespace

// Every name containing ".dat", and the log of the older form.
bool IndexStore::IsIndexFileName(std::u16string_view name, Platform::PathStyle style) {
  if (Platform::PathsEqual(name, kLogName, style)) return true;
  for (size_t i = 0; i + 4 <= name.size(); ++i) {
    if (Platform::PathsEqual(name.substr(i, 4), u".dat", style)) return true;
  }
  return false;
}

IndexStore::IndexStore(Platform::Env* env, Platform::PathStyle style) : env_(env), style_(style), table_(style) {}

IndexStore::~IndexStore() { Close(); }

std::u16string IndexStore::FilePath(std::u16string_view name) const {
  return Platform::JoinPath(folder_, name, style_);
}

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
  AssertNoOtherThread();
  return OpenFolder();
}

bool IndexStore::OpenReadOnly(std::u16string_view folder) {
  Close();
  readOnly_ = true;
  folder_ = WithoutTrailingSeparators(folder, style_);
  AssertNoOtherThread();
  // A writer that commits meanwhile may remove a segment the manifest just read still
  // names; reading the new manifest then succeeds.
  for (int attempt = 0; attempt < 5; ++attempt) {
    openFailure_ = LoadForReading();
    if (openFailure_.ok()) return open_ = true;
    ReleaseAll();
  }
  return false;
}

StoreStatus IndexStore::LoadForReading() {
  std::string bytes;
  const std::u16string manifestPath = FilePath(kManifestName);
  if (IoStatus s = Platform::ReadWholeFile(*env_, manifestPath, &bytes); s != IoStatus::Ok) {
    return StoreStatus::Io(s, manifestPath);
  }
  std::optional<Manifest> manifest = DecodeManifest(AsBytes(bytes));
  if (!manifest) return StoreStatus::Damaged(manifestPath);
  documentsInSegments_ = manifest->documentsInSegments;
  nextSegment_ = manifest->nextSegment;
  version_ = manifest->version;
  StoreStatus s = manifest->legacy ? LoadLegacyTable(*manifest)
                                   : MapCommittedTable(*env_, FilePath(kEntriesName), FilePath(kPathsName),
                                                       manifest->documentsInSegments, manifest->pathsLength,
                                                       std::move(manifest->deleted), manifest->deadBytes, table_);
  if (s.ok()) s = text_.OpenForReading(*env_, FilePath(kTextName), manifest->textLength);
  if (!s.ok()) return s;
  return OpenSegments(*manifest);
}

// The table of an index of the older form, rebuilt by replaying its whole log.
StoreStatus IndexStore::LoadLegacyTable(const Manifest& manifest) {
  std::string log;
  const std::u16string logPath = FilePath(kLogName);
  if (StoreStatus s = ReadCommittedLog(*env_, logPath, manifest.logLength, &log); !s.ok()) return s;
  if (!ReplayLog(AsBytes(log), table_) || table_.size() != manifest.documentsInSegments) {
    return StoreStatus::Damaged(logPath);
  }
  return {};
}

// A damaged index is replaced; an unavailable one is left as it is for a later open.
bool IndexStore::OpenFolder() {
  openFailure_ = {};
  FinishInterruptedCompaction();
  env_->CreateFolder(folder_);
  Platform::FileInfo info;
  IoStatus s = env_->GetFileInfo(folder_, &info);
  if (s == IoStatus::Ok && !info.IsDirectory()) s = IoStatus::AlreadyExists;
  if (s != IoStatus::Ok) {
    openFailure_ = StoreStatus::Io(s, folder_);
    return false;
  }
  StoreStatus loaded = Load();
  if (loaded.damaged()) {
    Reset();
    loaded = Load();
  }
  if (loaded.ok()) return open_ = true;
  ReleaseAll();
  openFailure_ = loaded;
  return false;
}

// A compaction moves the index folder aside before it moves the rebuilt one in; a
// crash between the two moves leaves only the ".old" folder, which still holds the
// last committed index. Once the index folder is in place, whatever a compaction cut
// short left in ".new" and ".old" is of no further use.
void IndexStore::FinishInterruptedCompaction() {
  const std::u16string old = folder_ + u".old";
  Platform::FileInfo info;
  if (env_->GetFileInfo(folder_, &info) == IoStatus::NotFound && env_->GetFileInfo(old, &info) == IoStatus::Ok &&
      info.IsDirectory()) {
    env_->Move(old, folder_, false);
  }
  if (env_->GetFileInfo(folder_, &info) != IoStatus::Ok) return;
  Platform::RemoveTree(*env_, old, style_);
  Platform::RemoveTree(*env_, folder_ + u".new", style_);
}

StoreStatus IndexStore::Load() {
  std::string bytes;
  const std::u16string manifestPath = FilePath(kManifestName);
  const IoStatus read = Platform::ReadWholeFile(*env_, manifestPath, &bytes);
  if (read == IoStatus::NotFound) return StartNewIndex();
  if (read == IoStatus::InvalidArgument) return StoreStatus::Damaged(manifestPath);  // far too large
  if (read != IoStatus::Ok) return StoreStatus::Io(read, manifestPath);
  std::optional<Manifest> manifest = DecodeManifest(AsBytes(bytes));
  if (!manifest) return StoreStatus::Damaged(manifestPath);
  return LoadCommitted(*manifest);
}

// An index of the older form is converted: its table is written to docs.dat and
// paths.dat by the first commit, here, after which its log goes. Until a commit
// succeeds its manifest stays in force.
StoreStatus IndexStore::LoadCommitted(const Manifest& manifest) {
  documentsInSegments_ = manifest.documentsInSegments;
  nextSegment_ = manifest.nextSegment;
  version_ = manifest.version;
  const uint32_t mapped = manifest.legacy ? 0 : manifest.documentsInSegments;
  const uint64_t pathBytes = manifest.legacy ? 0 : manifest.pathsLength;
  const std::u16string entriesPath = FilePath(kEntriesName), pathsPath = FilePath(kPathsName);
  StoreStatus s = files_.Open(*env_, entriesPath, pathsPath, mapped, pathBytes);
  if (s.ok()) {
    s = manifest.legacy ? LoadLegacyTable(manifest)
                        : MapCommittedTable(*env_, entriesPath, pathsPath, mapped, pathBytes, manifest.deleted,
                                            manifest.deadBytes, table_);
  }
  if (s.ok()) s = text_.Open(*env_, FilePath(kTextName), manifest.textLength);
  if (s.ok()) s = OpenSegments(manifest);
  if (!s.ok()) return s;
  legacyLog_ = true;  // also a log left behind by a conversion cut short after its commit
  if (manifest.legacy) {
    if (StoreStatus w = WriteManifest(); !w.ok()) NoteSaveFailure(w);
  } else {
    RemoveLegacyLog();
  }
  return {};
}

void IndexStore::RemoveLegacyLog() {
  if (!legacyLog_) return;
  const std::u16string path = FilePath(kLogName);
  Platform::FileInfo info;
  if (env_->GetFileInfo(path, &info) != IoStatus::NotFound) env_->RemoveFile(path);
  legacyLog_ = false;
}

StoreStatus IndexStore::OpenSegments(const Manifest& manifest) {
  for (uint32_t number : manifest.segments) {
    const std::u16string path = SegmentPath(number);
    IoStatus mapped = IoStatus::Ok;
    std::shared_ptr<Segment> segment = Segment::Open(*env_, path, &mapped);
    if (!segment) {
      // A listed segment that is missing or malformed is damage; anything else may pass.
      const bool damaged = mapped == IoStatus::Ok || mapped == IoStatus::NotFound;
      return damaged ? StoreStatus::Damaged(path) : StoreStatus::Io(mapped, path);
    }
    segments_.push_back(std::move(segment));
    segmentNumbers_.push_back(number);
  }
  return {};
}

StoreStatus IndexStore::StartNewIndex() {
  version_ = kManifestVersion;
  StoreStatus s = files_.Open(*env_, FilePath(kEntriesName), FilePath(kPathsName), 0, 0);
  if (s.ok()) s = text_.Open(*env_, FilePath(kTextName), 0);
  if (s.ok()) s = WriteManifest();
  return s;
}

StoreStatus IndexStore::WriteManifest() {
  if (StoreStatus s = files_.Sync(table_); !s.ok()) return s;
  if (StoreStatus s = text_.Sync(); !s.ok()) return s;
  Manifest manifest;
  manifest.documentsInSegments = documentsInSegments_;
  manifest.nextSegment = nextSegment_;
  manifest.textLength = text_.Length();
  manifest.segments = segmentNumbers_;
  manifest.version = version_;
  manifest.pathsLength = files_.WrittenPathBytes();
  manifest.deadBytes = table_.DeadBytes();
  const std::span<const uint64_t> deleted = table_.DeletedWords();
  manifest.deleted.assign(deleted.begin(), deleted.end());
  const std::u16string path = FilePath(kManifestName);
  StoreStatus s = StoreStatus::Io(Platform::ReplaceFileContents(*env_, path, EncodeManifest(manifest)), path);
  if (s.ok()) RemoveLegacyLog();
  return s;
}

void IndexStore::NoteSaveFailure(const StoreStatus& why) {
  Platform::MutexLock lock(saveErrorMutex_);
  saveError_ = why;
  saveFailed_ = true;
}

void IndexStore::NoteSaved() {
  Platform::MutexLock lock(saveErrorMutex_);
  saveError_ = {};
  saveFailed_ = false;
}

StoreStatus IndexStore::LastSaveError() const {
  Platform::MutexLock lock(saveErrorMutex_);
  return saveError_;
}

bool IndexStore::TermsOutdated() const {
  Platform::ReaderLock lock(lock_);
  return version_ < kManifestVersion;
}

void IndexStore::ReleaseAll() {
  open_ = false;
  legacyLog_ = false;
  files_.Close();
  text_.Close();
  segments_.clear();
  segmentNumbers_.clear();
  obsoleteSegments_.clear();
  table_.Clear();
  pending_.Clear();
  documentsInSegments_ = 0;
}

void IndexStore::Reset() {
  AssertNoOtherThread();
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
  Platform::WriterLock lock(lock_);
  ReleaseAll();
}

}  // namespace Corvan::Search
