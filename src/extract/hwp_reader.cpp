/*
 * Reads the text of HWP compound files. ReadHwp checks the FileHeader stream's signature and
 * property byte, then either refuses a password document, hands a distribution document to the
 * PrvText preview, or lists the BodyText children named as sections, sorts them by number and
 * reads each one. A section is inflated as raw DEFLATE when the compressed bit is set, and
 * WalkRecords passes only paragraph text records to EmitParagraphText, which maps control units
 * through kControls. One TextSink is shared by every step, and each loop stops once it is full.
 */
#include "extract/hwp_reader.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "base/ascii.h"
#include "extract/inflate.h"

namespace Corvan::Search {
namespace {

constexpr char kSignature[] = "HWP Document File";
// Bits of the property byte at offset 36 of FileHeader.
constexpr uint8_t kCompressed = 0x01;
constexpr uint8_t kPassword = 0x02;
constexpr uint8_t kDistribution = 0x04;
// Compared with the low 10 bits of a record header.
constexpr uint16_t kParaTextTag = 67;
// A 12-bit size field with every bit set means the real size is the next 32-bit value.
constexpr uint32_t kExtendedSize = 0xFFF;
// Checked before each multiply, so the largest accepted number is 1,000,009 (100000 * 10 + 9) and
// uint32_t cannot overflow.
constexpr uint32_t kMaxSectionNumber = 100000;

// What a unit below 32 of a paragraph text record stands for.
enum class Control : uint8_t { Nothing, Tab, LineEnd, Hyphen, Space, Skip8 };

// Units 1 to 23 default to Skip8 before 9, 10 and 13 are overridden; 0 and 25 to 29 stay Nothing,
// so they vanish without output.
constexpr std::array<Control, 32> MakeControlTable() {
  std::array<Control, 32> t{};
  for (int u = 1; u <= 23; ++u) t[u] = Control::Skip8;  // extended and inline controls with their data
  t[9] = Control::Tab;
  t[10] = Control::LineEnd;
  t[13] = Control::LineEnd;
  t[24] = Control::Hyphen;
  t[30] = Control::Space;
  t[31] = Control::Space;
  return t;
}
constexpr std::array<Control, 32> kControls = MakeControlTable();

// Reads the payload as 16-bit units, and an odd trailing byte is ignored. Skip8 and Tab consume
// the control unit plus 7 data units: "a", control 11, 7 units, "b" gives "ab". A control cut by
// the record's end pushes i past units, which ends the loop. A line end is always added after the
// loop, even when the sink filled.
void EmitParagraphText(Bytes payload, TextSink& sink) {
  const size_t units = payload.size() / 2;
  const uint8_t* p = payload.data();
  for (size_t i = 0; i < units && !sink.IsFull();) {
    char16_t u = char16_t(LoadU16(p + 2 * i));
    if (u >= 32) {
      sink.AppendUnit(u);
      ++i;
      continue;
    }
    switch (kControls[u]) {
      case Control::Nothing: break;
      case Control::Tab: sink.AppendUnit(u'\t'); break;
      case Control::LineEnd: sink.EndLine(); break;
      case Control::Hyphen: sink.AppendUnit(u'-'); break;
      case Control::Space: sink.AppendUnit(u' '); break;
      case Control::Skip8: break;
    }
    // Tab is also followed by 7 data units, so it advances 8 like the inline controls.
    i += kControls[u] == Control::Skip8 || kControls[u] == Control::Tab ? 8 : 1;
  }
  sink.EndLine();
}

// Every record but paragraph text is skipped, at any level: text in tables, text
// boxes, headers and notes sits in further paragraph text records of the same stream.
void WalkRecords(Bytes section, TextSink& sink) {
  size_t pos = 0;
  while (section.size() - pos >= 4 && !sink.IsFull()) {
    uint32_t header = LoadU32(section.data() + pos);
    pos += 4;
    uint32_t size = header >> 20;
    if (size == kExtendedSize) {
      if (section.size() - pos < 4) return;
      size = LoadU32(section.data() + pos);
      pos += 4;
    }
    if (size > section.size() - pos) return;
    if ((header & 0x3FF) == kParaTextTag) EmitParagraphText(section.subspan(pos, size), sink);
    pos += size;
  }
}

// Only '\n' ends a line, so "\r\n" gives one line end; '\r' and other units below 32 except tab
// are dropped. No line end is added at the end.
void EmitPreviewText(Bytes preview, TextSink& sink) {
  const size_t units = preview.size() / 2;
  for (size_t i = 0; i < units && !sink.IsFull(); ++i) {
    char16_t u = char16_t(LoadU16(preview.data() + 2 * i));
    if (u == u'\n') {
      sink.EndLine();
    } else if (u >= 32 || u == u'\t') {
      sink.AppendUnit(u);
    }
  }
}

bool HasSignature(const std::vector<uint8_t>& header) {
  // At least 40 bytes are required so that header[36] can be read; the 17 signature characters are
  // compared without the terminator.
  return header.size() >= 40 && std::memcmp(header.data(), kSignature, sizeof kSignature - 1) == 0;
}

// "Section" (any case) followed by decimal digits only; false for other names.
bool SectionNumber(std::u16string_view name, uint32_t& number) {
  static constexpr std::u16string_view kPrefix = u"section";
  if (name.size() < 8) return false;
  for (size_t i = 0; i < kPrefix.size(); ++i) {
    if (AsciiLower(name[i]) != kPrefix[i]) return false;
  }
  number = 0;
  for (char16_t c : name.substr(kPrefix.size())) {
    if (c < u'0' || c > u'9' || number > kMaxSectionNumber) return false;
    number = number * 10 + (c - u'0');
  }
  return true;
}

// entry is the child's index in file.Entries(), which ReadStream takes.
struct Section {
  uint32_t number;
  uint32_t entry;
};

std::vector<Section> ListSections(const CompoundFile& file, uint32_t bodyText) {
  std::vector<Section> sections;
  for (uint32_t child : file.Children(bodyText)) {
    uint32_t number = 0;
    if (SectionNumber(file.Entries()[child].name, number)) sections.push_back({number, child});
  }
  // Sorting by number puts Section10 after Section2, unlike name order; stable_sort keeps
  // directory order for equal numbers such as Section1 and Section01.
  std::stable_sort(sections.begin(), sections.end(),
                   [](const Section& a, const Section& b) { return a.number < b.number; });
  return sections;
}

ExtractOutcome ReadDistribution(const CompoundFile& file, ExtractContext& ctx) {
  std::vector<uint8_t> preview;
  // PrvText is read only in distribution mode. A read failure or fewer than 2 bytes (no whole
  // unit) gives Encrypted rather than Damaged, because the body cannot be read either way.
  if (file.ReadStream(u"PrvText", ctx.limits.maxPartBytes, preview) != CfbReadResult::Ok || preview.size() < 2) {
    return ExtractOutcome::Encrypted;
  }
  EmitPreviewText(preview, ctx.sink);
  return ExtractOutcome::Read;
}

}  // namespace

ExtractOutcome ReadHwp(const CompoundFile& file, ExtractContext& ctx) {
  std::vector<uint8_t> header;
  // The header is capped at 4096 bytes, whatever the part limit is.
  if (file.ReadStream(u"FileHeader", 4096, header) != CfbReadResult::Ok || !HasSignature(header)) {
    return ExtractOutcome::Damaged;
  }
  const uint8_t properties = header[36];
  if (properties & kPassword) return ExtractOutcome::Encrypted;
  if (properties & kDistribution) return ReadDistribution(file, ctx);

  int32_t bodyText = file.Find(u"BodyText");
  if (bodyText < 0) return ExtractOutcome::Damaged;
  std::vector<Section> sections = ListSections(file, uint32_t(bodyText));
  if (sections.empty()) return ExtractOutcome::Damaged;

  // Holds the outcome of the most recent failing section, and is returned only when no section was
  // read.
  ExtractOutcome failure = ExtractOutcome::Damaged;
  bool anyRead = false;
  // Both buffers are reused across sections; records points into one of them, so they must not
  // change while WalkRecords runs.
  std::vector<uint8_t> stored, inflated;
  for (const Section& section : sections) {
    CfbReadResult r = file.ReadStream(section.entry, ctx.limits.maxPartBytes, stored);
    if (r != CfbReadResult::Ok) {
      failure = r == CfbReadResult::TooLarge ? ExtractOutcome::TooLarge : ExtractOutcome::Damaged;
      continue;
    }
    Bytes records = stored;
    // The compressed bit is one flag for the whole document, so every section is inflated or none
    // is.
    if (properties & kCompressed) {
      InflateStatus s = InflateRaw(stored, size_t(ctx.limits.maxPartBytes), inflated);
      if (s != InflateStatus::Ok) {
        failure = s == InflateStatus::TooLarge ? ExtractOutcome::TooLarge : ExtractOutcome::Damaged;
        continue;
      }
      records = inflated;
    }
    WalkRecords(records, ctx.sink);
    anyRead = true;
    if (ctx.sink.IsFull()) break;
  }
  return anyRead ? ExtractOutcome::Read : failure;
}

}  // namespace Corvan::Search
