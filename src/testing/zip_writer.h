// A small ZIP writer for tests: each test states the entries it needs, including the
// unusual ones (ZIP64 fields, lying sizes, other methods, the encrypted flag), and
// can patch the bytes afterwards at the offsets the writer reports.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Corvan::Testing {

struct ZipEntrySpec {
  std::string name;
  std::string data;     // the entry's uncompressed bytes
  uint16_t method = 8;  // 8 deflates; any other method stores `data` unchanged
  uint16_t flags = 0;
  // Written to the central directory instead of the true uncompressed size.
  std::optional<uint64_t> declaredSize;
  // Sizes and offset go through the ZIP64 extra field (32-bit fields all ones).
  bool zip64 = false;
};

struct ZipBytes {
  std::vector<uint8_t> bytes;
  std::vector<size_t> localHeaders;    // offset of each entry's local header
  std::vector<size_t> centralRecords;  // offset of each central-directory record
  size_t centralDirectory = 0;
  size_t endRecord = 0;
};

class ZipWriter {
 public:
  ZipWriter& Add(ZipEntrySpec entry);
  ZipWriter& Add(std::string name, std::string data, uint16_t method = 8);
  // The archive comment.
  ZipWriter& Comment(std::string comment);
  // Writes the ZIP64 end record and locator, with all-ones fields in the end record.
  ZipWriter& Zip64End();

  ZipBytes Finish() const;

 private:
  std::vector<ZipEntrySpec> entries_;
  std::string comment_;
  bool zip64End_ = false;
};

// Raw DEFLATE of `data` at a middle level.
std::vector<uint8_t> DeflateRaw(std::string_view data);

}  // namespace Corvan::Testing
