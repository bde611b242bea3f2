/*
 * Turns one document file into text. ExtractText takes the kind from the path and reads the whole
 * file into an uninitialised buffer; text files are capped and checked for binary content first.
 * ExtractFromBytes then decides the container from the leading bytes and passes it to the matching
 * zip or compound-file reader, rewriting the kind to the XML or binary form the content shows.
 * Running out of memory while parsing becomes TooLarge, and any outcome other than Read releases
 * the text.
 */
#include "extract/extract.h"

#include <algorithm>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "extract/compound_file.h"
#include "extract/doc_kind.h"
#include "extract/doc_reader.h"
#include "extract/docx_reader.h"
#include "extract/hwp_reader.h"
#include "extract/hwpx_reader.h"
#include "extract/pdf_reader.h"
#include "extract/ppt_reader.h"
#include "extract/pptx_reader.h"
#include "extract/text_decode.h"
#include "extract/xls_reader.h"
#include "extract/xlsx_reader.h"
#include "extract/zip_archive.h"

namespace Corvan::Search {
namespace {

using Platform::IoStatus;

// A text file's first 64 KiB are read and passed to LooksBinary before the rest is read.
constexpr size_t kBinaryTestBytes = 65536;
// ReadUpTo splits any read into requests of at most 64 MiB.
constexpr size_t kMaxReadCall = 64u << 20;
// Input shorter than a full compound-file header is never treated as one.
constexpr size_t kCompoundHeaderSize = 512;
constexpr uint8_t kZipSignature[] = {0x50, 0x4B, 0x03, 0x04};
constexpr uint8_t kCompoundSignature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

// A file's bytes, read without zero-filling the buffer first.
struct FileBytes {
  std::unique_ptr<uint8_t[]> data;
  size_t size = 0;
  Bytes bytes() const { return {data.get(), size}; }
};

// Reads bytes [size, target) of the file onto the end of `held`, in calls of at
// most 64 MiB; a read that returns nothing ends the file early.
bool ReadUpTo(Platform::File& file, FileBytes& held, size_t target) {
  // When a read returns no bytes the loop ends with held.size below target and still returns true.
  // Callers then use only what was read: a file that shrinks from 10 MB to 4 MB after GetSize
  // yields 4 MB.
  while (held.size < target) {
    size_t want = std::min(target - held.size, kMaxReadCall), got = 0;
    if (file.Read(held.size, held.data.get() + held.size, want, &got) != IoStatus::Ok) return false;
    if (got == 0) break;
    held.size += got;
  }
  return true;
}

bool Allocate(FileBytes& held, size_t size) {
  // The nothrow form returns null on failure, so the caller can report TooLarge without an
  // exception.
  held.data.reset(new (std::nothrow) uint8_t[size]);
  return held.data != nullptr;
}

ExtractResult TooLarge(ExtractResult& result) {
  result.outcome = ExtractOutcome::TooLarge;
  return std::move(result);
}

template <size_t N>
bool StartsWith(Bytes bytes, const uint8_t (&signature)[N]) {
  // Input shorter than the signature never matches.
  return bytes.size() >= N && std::equal(signature, signature + N, bytes.begin());
}

ExtractOutcome ReadZipDocument(Bytes bytes, DocKind kind, ExtractContext& context) {
  std::optional<ZipArchive> archive = ZipArchive::Open(bytes);
  if (!archive) return ExtractOutcome::Damaged;
  switch (kind) {
    case DocKind::Hwpx: return ReadHwpx(*archive, context);
    case DocKind::Docx: return ReadDocx(*archive, context);
    case DocKind::Pptx: return ReadPptx(*archive, context);
    case DocKind::Xlsx: return ReadXlsx(*archive, context);
    // A family kind with no XML-form reader.
    default: return ExtractOutcome::NotReadable;
  }
}

// An "EncryptedPackage" below the root is a password-protected XML-form document.
ExtractOutcome ReadCompoundDocument(Bytes bytes, DocKind* kind, ExtractContext& context) {
  *kind = BinaryForm(*kind);
  std::optional<CompoundFile> file = CompoundFile::Open(bytes);
  if (!file) return ExtractOutcome::Damaged;
  if (file->Find(u"EncryptedPackage") >= 0) {
    *kind = XmlForm(*kind);
    return ExtractOutcome::Encrypted;
  }
  switch (*kind) {
    case DocKind::Hwp: return ReadHwp(*file, context);
    case DocKind::Doc: return ReadDoc(*file, context);
    case DocKind::Xls: return ReadXls(*file, context);
    case DocKind::Ppt: return ReadPpt(*file, context);
    default: return ExtractOutcome::NotReadable;
  }
}

}  // namespace

ExtractOutcome ExtractFromBytes(Bytes bytes, DocKind* kind, ExtractContext& context) {
  // Text and PDF skip container detection. An empty PDF or an empty family file reads as empty
  // text with outcome Read.
  if (*kind == DocKind::Text) return DecodeText(bytes, context);
  if (*kind == DocKind::Pdf) return bytes.empty() ? ExtractOutcome::Read : ReadPdf(bytes, context);
  if (!IsFamilyKind(*kind)) return ExtractOutcome::NotReadable;
  if (bytes.empty()) return ExtractOutcome::Read;
  if (StartsWith(bytes, kZipSignature)) {
    *kind = XmlForm(*kind);
    return ReadZipDocument(bytes, *kind, context);
  }
  // The size check ensures the whole header is present before the compound-file reader sees the
  // bytes.
  if (bytes.size() >= kCompoundHeaderSize && StartsWith(bytes, kCompoundSignature)) {
    return ReadCompoundDocument(bytes, kind, context);
  }
  return ExtractOutcome::NotReadable;
}

ExtractResult ExtractText(std::u16string_view path, const ExtractLimits& limits, Platform::Env& env) {
  ExtractResult result;
  result.kind = KindOf(path);
  if (result.kind == DocKind::None) return result;
  // Every early return below reports OpenFailed unless it sets TooLarge or NotReadable itself.
  result.outcome = ExtractOutcome::OpenFailed;
  std::unique_ptr<Platform::File> file;
  Platform::OpenOptions options;
  options.sequential = true;
  if (env.OpenFile(path, options, &file) != IoStatus::Ok) return result;
  uint64_t size = 0;
  if (file->GetSize(&size) != IoStatus::Ok) return result;

  FileBytes held;
  if (result.kind == DocKind::Text) {
    // Text files are cut at four bytes per permitted text unit, or at maxFileBytes if that is
    // lower. With maxTextUnits = 1,000,000 at most 4,000,000 bytes are read.
    uint64_t textCap = std::min(limits.maxFileBytes, 4 * limits.maxTextUnits);
    size_t target = size_t(std::min(size, textCap));
    if (!Allocate(held, target)) return TooLarge(result);
    // The second ReadUpTo carries on from held.size, so the sampled bytes are not read twice.
    if (!ReadUpTo(*file, held, std::min(target, kBinaryTestBytes))) return result;
    if (LooksBinary(held.bytes())) {
      result.outcome = ExtractOutcome::NotReadable;
      return result;
    }
    if (!ReadUpTo(*file, held, target)) return result;
  } else {
    // Other kinds are refused whole above maxFileBytes rather than truncated, since a cut
    // container would not parse.
    if (size > limits.maxFileBytes || !Allocate(held, size_t(size))) return TooLarge(result);
    if (!ReadUpTo(*file, held, size_t(size))) return result;
  }
  // The file is closed before parsing, which may take longer than the read.
  file.reset();

  TextSink sink(result.text, limits.maxTextUnits);
  ExtractContext context{limits, sink};
  try {
    result.outcome = ExtractFromBytes(held.bytes(), &result.kind, context);
  } catch (const std::bad_alloc&) {
    // A part or text the memory cannot hold: this document is too large for now.
    result.outcome = ExtractOutcome::TooLarge;
  }
  if (result.outcome != ExtractOutcome::Read) {
    // Swapping with an empty string frees the buffer, which clear() would keep.
    std::u16string().swap(result.text);
  } else if (result.text.capacity() - result.text.size() > result.text.size() / 4) {
    result.text.shrink_to_fit();  // the text may wait in queues: hand it over compact
  }
  return result;
}

}  // namespace Corvan::Search
