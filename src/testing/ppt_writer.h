// Test-side writer of PowerPoint binary presentations: record trees (containers,
// text atoms, any other record) and the compound file around the document stream.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/bytes.h"

namespace Corvan::Testing {

namespace PptType {
constexpr uint16_t kDocument = 0x03E8;
constexpr uint16_t kSlide = 0x03EE;
constexpr uint16_t kSlideListWithText = 0x0FF0;
constexpr uint16_t kTextHeaderAtom = 0x0F9F;
constexpr uint16_t kTextCharsAtom = 0x0FA0;
constexpr uint16_t kTextBytesAtom = 0x0FA8;
constexpr uint16_t kCryptSession10Container = 0x2F14;
}  // namespace PptType

// One record; `length` overrides the stored length (to make it lie).
std::vector<uint8_t> PptRecord(uint16_t version, uint16_t type, Bytes payload, int64_t length = -1);
std::vector<uint8_t> PptContainer(uint16_t type, std::initializer_list<std::vector<uint8_t>> children);
std::vector<uint8_t> PptTextChars(std::u16string_view text);
std::vector<uint8_t> PptTextBytes(std::string_view latin1);

// A compound file with "PowerPoint Document" (unless `withDocument` is false) and,
// when asked, an "EncryptedSummary" stream.
std::vector<uint8_t> WritePpt(Bytes document, bool encryptedSummary = false, bool withDocument = true);

}  // namespace Corvan::Testing
