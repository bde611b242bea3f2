/*
 * Builds PowerPoint binary records and wraps a document stream in a compound file. PptRecord
 * writes the header and payload; PptContainer and the text helpers call it with fixed versions and
 * types, so callers nest their results as children to build a record tree for WritePpt.
 */
#include "testing/ppt_writer.h"

#include "testing/cfb_writer.h"

namespace Corvan::Testing {

std::vector<uint8_t> PptRecord(uint16_t version, uint16_t type, Bytes payload, int64_t length) {
  std::vector<uint8_t> out;
  // Only the low four bits of the version are kept, and the remaining header bits of this field
  // stay zero.
  PutU16(out, version & 0xF);
  PutU16(out, type);
  // A negative `length` means the real payload size; any other value is written as given, even
  // when it disagrees with the payload.
  PutU32(out, length < 0 ? uint32_t(payload.size()) : uint32_t(length));
  out.insert(out.end(), payload.begin(), payload.end());
  return out;
}

std::vector<uint8_t> PptContainer(uint16_t type, std::initializer_list<std::vector<uint8_t>> children) {
  std::vector<uint8_t> payload;
  for (const auto& child : children) payload.insert(payload.end(), child.begin(), child.end());
  // Version 0xF marks the record as a container; its payload is just the children's bytes back to
  // back.
  return PptRecord(0xF, type, payload);
}

std::vector<uint8_t> PptTextChars(std::u16string_view text) {
  std::vector<uint8_t> payload;
  for (char16_t u : text) PutU16(payload, u);
  return PptRecord(0, PptType::kTextCharsAtom, payload);
}

std::vector<uint8_t> PptTextBytes(std::string_view latin1) {
  return PptRecord(0, PptType::kTextBytesAtom, AsBytes(latin1));
}

std::vector<uint8_t> WritePpt(Bytes document, bool encryptedSummary, bool withDocument) {
  CfbWriter cfb;
  if (withDocument) cfb.AddStream(u"PowerPoint Document", document);
  // The Current User stream is always present, as 20 zero bytes; the document stream is first only
  // when `withDocument` is set.
  cfb.AddStream(u"Current User", std::vector<uint8_t>(20, 0));
  if (encryptedSummary) cfb.AddStream(u"EncryptedSummary", std::vector<uint8_t>(64, 0));
  return cfb.Finish();
}

}  // namespace Corvan::Testing
