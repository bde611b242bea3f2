/*
 * Builds a ZIP archive in memory from the entries, comment and ZIP64 choice a test queued; Finish
 * only reads that state, so it can run more than once. Finish writes every local header followed
 * by its stored bytes, then one central-directory record per entry, then the optional ZIP64 end
 * record and locator, and last the classic end record with the comment. As it writes, it records
 * the offset of each of these structures in ZipBytes, so a test can patch bytes at known places.
 */
#include "testing/zip_writer.h"

#include <libdeflate.h>

#include "base/bytes.h"

namespace Corvan::Testing {
namespace {

void PutBytes(std::vector<uint8_t>& out, std::string_view s) { out.insert(out.end(), s.begin(), s.end()); }

}  // namespace

// Compresses with a fresh libdeflate compressor at level 6 into a buffer sized by the compress
// bound, then shrinks the vector to the byte count the compressor returns.
std::vector<uint8_t> DeflateRaw(std::string_view data) {
  libdeflate_compressor* c = libdeflate_alloc_compressor(6);
  std::vector<uint8_t> out(libdeflate_deflate_compress_bound(c, data.size()));
  out.resize(libdeflate_deflate_compress(c, data.data(), data.size(), out.data(), out.size()));
  libdeflate_free_compressor(c);
  return out;
}

ZipWriter& ZipWriter::Add(ZipEntrySpec entry) {
  entries_.push_back(std::move(entry));
  return *this;
}

ZipWriter& ZipWriter::Add(std::string name, std::string data, uint16_t method) {
  return Add(ZipEntrySpec{std::move(name), std::move(data), method});
}

ZipWriter& ZipWriter::Comment(std::string comment) {
  comment_ = std::move(comment);
  return *this;
}

ZipWriter& ZipWriter::Zip64End() {
  zip64End_ = true;
  return *this;
}

ZipBytes ZipWriter::Finish() const {
  ZipBytes zip;
  std::vector<uint8_t>& out = zip.bytes;
  // Keeps the bytes actually written for each entry, so the central-directory pass can give
  // compressed sizes without compressing again.
  std::vector<std::vector<uint8_t>> stored;
  for (const ZipEntrySpec& e : entries_) {
    zip.localHeaders.push_back(out.size());
    // Any method other than 8 copies the data unchanged, so declaring another method changes only
    // the header field, not the bytes.
    stored.push_back(e.method == 8 ? DeflateRaw(e.data) : std::vector<uint8_t>(e.data.begin(), e.data.end()));
    PutU32(out, 0x04034B50);
    PutU16(out, 20);
    PutU16(out, e.flags);
    PutU16(out, e.method);
    PutU32(out, 0);  // time and date
    PutU32(out, 0);  // CRC-32, which readers do not check
    // The local header always carries the true compressed and uncompressed sizes. declaredSize and
    // zip64 change only the central record.
    PutU32(out, uint32_t(stored.back().size()));
    PutU32(out, uint32_t(e.data.size()));
    PutU16(out, uint16_t(e.name.size()));
    PutU16(out, 0);
    PutBytes(out, e.name);
    out.insert(out.end(), stored.back().begin(), stored.back().end());
  }
  zip.centralDirectory = out.size();
  for (size_t i = 0; i < entries_.size(); ++i) {
    const ZipEntrySpec& e = entries_[i];
    // declaredSize replaces the true size only here. For example, 10 bytes of data with
    // declaredSize 1<<40 put 1<<40 in the ZIP64 field, or, with zip64 off, its low 32 bits (0) in
    // the plain field.
    uint64_t size = e.declaredSize.value_or(e.data.size());
    std::vector<uint8_t> extra;
    if (e.zip64) {
      PutU16(extra, 0x0001);
      // 24 covers the three 8-byte values that follow: uncompressed size, compressed size and
      // local header offset, in that order.
      PutU16(extra, 24);
      PutU64(extra, size);
      PutU64(extra, stored[i].size());
      PutU64(extra, zip.localHeaders[i]);
    }
    zip.centralRecords.push_back(out.size());
    PutU32(out, 0x02014B50);
    PutU16(out, 45);
    PutU16(out, 20);
    PutU16(out, e.flags);
    PutU16(out, e.method);
    PutU32(out, 0);
    PutU32(out, 0);
    PutU32(out, e.zip64 ? 0xFFFFFFFF : uint32_t(stored[i].size()));
    PutU32(out, e.zip64 ? 0xFFFFFFFF : uint32_t(size));
    PutU16(out, uint16_t(e.name.size()));
    PutU16(out, uint16_t(extra.size()));
    PutU16(out, 0);  // comment length
    PutU16(out, 0);  // disk
    PutU16(out, 0);  // internal attributes
    PutU32(out, 0);  // external attributes
    PutU32(out, e.zip64 ? 0xFFFFFFFF : uint32_t(zip.localHeaders[i]));
    PutBytes(out, e.name);
    out.insert(out.end(), extra.begin(), extra.end());
  }
  uint64_t directorySize = out.size() - zip.centralDirectory;
  if (zip64End_) {
    size_t record = out.size();
    PutU32(out, 0x06064B50);
    // Size of the rest of the record after this field: 2+2+4+4+8+8+8+8 = 44 bytes.
    PutU64(out, 44);
    PutU16(out, 45);
    PutU16(out, 45);
    PutU32(out, 0);
    PutU32(out, 0);
    PutU64(out, entries_.size());
    PutU64(out, entries_.size());
    PutU64(out, directorySize);
    PutU64(out, zip.centralDirectory);
    // The locator follows: disk 0, the offset of the ZIP64 end record saved above, and a total of
    // 1 disk.
    PutU32(out, 0x07064B50);
    PutU32(out, 0);
    PutU64(out, record);
    PutU32(out, 1);
  }
  zip.endRecord = out.size();
  PutU32(out, 0x06054B50);
  PutU16(out, 0);
  PutU16(out, 0);
  // The count saturates at 0xFFFF when the ZIP64 end is requested or there are more than 65535
  // entries. With 70000 entries and no Zip64End, the counts read 0xFFFF while the size and offset
  // still hold real 32-bit values.
  uint16_t count = zip64End_ || entries_.size() > 0xFFFF ? 0xFFFF : uint16_t(entries_.size());
  PutU16(out, count);
  PutU16(out, count);
  PutU32(out, zip64End_ ? 0xFFFFFFFF : uint32_t(directorySize));
  PutU32(out, zip64End_ ? 0xFFFFFFFF : uint32_t(zip.centralDirectory));
  PutU16(out, uint16_t(comment_.size()));
  PutBytes(out, comment_);
  return zip;
}

}  // namespace Corvan::Testing
