/*
 * Pulls the text out of a spreadsheet ZIP package: the number formats and cell formats from the
 * styles part, the shared string table, the sheet names, then the cells of every sheet found.
 * ReadXlsx fixes the order. Styles and shared strings load first because every sheet is written
 * against them. The workbook part then writes the names and yields relationship ids, which
 * FindSheets maps to entries, falling back to the numbered sheet parts. One byte buffer is reused
 * for every part, so each reader copies out what it keeps before the next read overwrites it. The
 * XML is walked through ScanXml callbacks; the readers hold only flags and depths, and SheetWriter
 * holds the cell in progress.
 */
#include "extract/xlsx_reader.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/ascii.h"
#include "base/utf.h"
#include "extract/number_format.h"
#include "extract/xml_scan.h"

namespace Corvan::Search {
namespace {

// Format codes longer than this are cut by the TextSink before DefineFormat sees them.
constexpr size_t kMaxFormatCodeUnits = 256;
// Cap on one cell's decoded value. The tests show a 200,000-unit inline string kept as 65,536
// units.
constexpr size_t kMaxCellValueUnits = 65536;
// Stored numbers longer than this are not parsed at all. This is also the size of ParseNumber's
// stack buffer.
constexpr size_t kMaxNumberUnits = 24;
// Stored numbers up to this length are written as stored; longer ones are parsed and reformatted.
constexpr size_t kMaxStoredNumberUnits = 15;
// Only whole numbers of up to this many digits go through a digit pattern.
constexpr size_t kMaxPatternDigits = 18;
// With at most 9 digits, the index EmitCell builds stays below one billion and cannot overflow.
// The tests show a ten-digit index with leading zeros giving no text.
constexpr size_t kMaxSharedStringDigits = 9;

// Gives nothing for a missing or empty attribute, a character from_chars rejects, trailing text,
// or a value past uint32_t, e.g. "12a" or "4294967296".
std::optional<uint32_t> ParseUnsigned(std::optional<std::string_view> text) {
  uint32_t value = 0;
  if (!text || text->empty()) return std::nullopt;
  auto r = std::from_chars(text->data(), text->data() + text->size(), value);
  if (r.ec != std::errc() || r.ptr != text->data() + text->size()) return std::nullopt;
  return value;
}

// A stored number of at most kMaxNumberUnits units, read whole.
std::optional<double> ParseNumber(std::u16string_view value) {
  char ascii[kMaxNumberUnits];
  if (value.size() > kMaxNumberUnits) return std::nullopt;
  // Units outside ASCII become '?', which from_chars cannot accept, so such a value fails instead
  // of being misread.
  for (size_t i = 0; i < value.size(); ++i) ascii[i] = value[i] < 0x80 ? char(value[i]) : '?';
  double number = 0;
  auto r = std::from_chars(ascii, ascii + value.size(), number);
  // The whole value must be a number: for "3.5x" the parse stops short of the end and fails.
  if (r.ec != std::errc() || r.ptr != ascii + value.size()) return std::nullopt;
  return number;
}

// True for an empty view; callers only reach it after EmitCell has dropped empty values.
bool AllDigits(std::u16string_view s) {
  for (char16_t c : s) {
    if (c < u'0' || c > u'9') return false;
  }
  return true;
}

// Opening or self-closing: the tags that start something or stand alone.
bool Opens(const XmlTag& tag) { return !tag.closing; }

// Follows a flag by a tag that is not self-closing: set on opening, cleared on closing.
void Follow(bool& flag, const XmlTag& tag) {
  if (!tag.selfClosing) flag = !tag.closing;
}

// Counts nested open tags of one name. The count is clamped at 0, so an unmatched closing tag
// cannot push it negative.
void Nest(int& depth, const XmlTag& tag) {
  if (!tag.selfClosing) depth = tag.closing ? std::max(depth - 1, 0) : depth + 1;
}

// Every shared string in one buffer, so a large table costs no allocation per string.
class SharedStrings {
 public:
  size_t size() const { return ends_.size(); }
  // Requires i < size(); EmitCell checks this before calling.
  std::u16string_view At(size_t i) const {
    size_t start = i == 0 ? 0 : ends_[i - 1];
    return std::u16string_view(units_).substr(start, ends_[i] - start);
  }
  void Load(Bytes xml, uint64_t maxUnitsPerString);

 private:
  std::u16string units_;
  // ends_[i] is the end of string i in units_, and string i begins where string i-1 ends. Indexes
  // therefore match the order of <si> elements, empty ones included.
  std::vector<size_t> ends_;
};

// Text counts only inside an <si>, inside a <t> and outside any <rPh>. Phonetic readings are left
// out, while the rich runs of one string join into one.
void SharedStrings::Load(Bytes xml, uint64_t maxUnitsPerString) {
  bool inString = false;
  int textDepth = 0, phoneticDepth = 0;
  auto onText = [&](std::string_view raw, bool decode) {
    if (!inString || textDepth == 0 || phoneticDepth > 0) return;
    size_t start = ends_.empty() ? 0 : ends_.back();
    // The TextSink limit is a total length of units_, so the string's start is added to make the
    // cap apply to each string.
    TextSink sink(units_, start + maxUnitsPerString);
    DecodeXmlText(raw, decode, sink);
  };
  auto onTag = [&](const XmlTag& tag) {
    std::string_view name = tag.localName;
    if (name == "si") {
      if (tag.closing || tag.selfClosing) {
        // A closing or self-closing <si> fixes the string's end, so <si/> still takes an index as
        // an empty string.
        ends_.push_back(units_.size());
        inString = false;
      } else {
        units_.resize(ends_.empty() ? 0 : ends_.back());  // an unfinished string is dropped
        inString = true;
        textDepth = phoneticDepth = 0;
      }
    } else if (name == "t") {
      Nest(textDepth, tag);
    } else if (name == "rPh") {
      Nest(phoneticDepth, tag);
    }
  };
  ScanXml(xml, onText, onTag);
}

// Custom number formats come from <numFmt>. Cell formats are only the <xf> entries inside
// <cellXfs>, appended in order so their positions match a cell's s attribute; <xf> entries
// elsewhere are ignored.
void LoadStyles(Bytes xml, CellFormats& formats) {
  bool inCellFormats = false;
  auto onTag = [&](const XmlTag& tag) {
    std::string_view name = tag.localName;
    if (name == "numFmt" && Opens(tag)) {
      std::optional<uint32_t> id = ParseUnsigned(FindAttribute(tag.attributes, "numFmtId"));
      if (!id) return;
      std::u16string code;
      TextSink sink(code, kMaxFormatCodeUnits);
      DecodeXmlText(FindAttribute(tag.attributes, "formatCode").value_or(""), true, sink);
      formats.DefineFormat(*id, std::move(code));
    } else if (name == "cellXfs") {
      Follow(inCellFormats, tag);
    } else if (name == "xf" && Opens(tag) && inCellFormats) {
      // An xf without numFmtId uses format 0.
      formats.AddCellFormat(ParseUnsigned(FindAttribute(tag.attributes, "numFmtId")).value_or(0));
    }
  };
  ScanXml(
      xml, [](std::string_view, bool) {}, onTag);
}

// Writes one sheet's rows. Lives for one sheet; the cell being read is its state.
class SheetWriter {
 public:
  // All three references must outlive the writer; ReadXlsx builds a new one for each sheet.
  SheetWriter(const CellFormats& formats, const SharedStrings& strings, TextSink& sink)
      : formats_(formats), strings_(strings), sink_(sink) {}

  void Scan(Bytes xml) {
    ScanXml(
        xml, [this](std::string_view raw, bool decode) { OnText(raw, decode); },
        [this](const XmlTag& tag) { OnTag(tag); });
  }

 private:
  void OnTag(const XmlTag& tag);
  void OnText(std::string_view raw, bool decode);
  void EmitCell();
  // The text of a number cell, or nothing; may use numberText_ for its storage.
  std::u16string_view NumberText();

  const CellFormats& formats_;
  const SharedStrings& strings_;
  TextSink& sink_;
  bool firstCell_ = true;
  // Views either the c tag's attribute inside the sheet XML or a string literal, so it is read
  // only while that buffer stays unchanged.
  std::string_view type_;
  uint32_t styleIndex_ = 0;
  std::u16string value_;
  std::u16string numberText_;
  bool inCell_ = false, inValue_ = false, inInlineString_ = false, inInlineText_ = false;
};

// A row start resets the first-cell flag, and a row end or a self-closing row ends the line; the
// tests show an empty row adding no blank line. A self-closing <c> leaves inCell_ false and has no
// closing tag, so it never reaches EmitCell.
void SheetWriter::OnTag(const XmlTag& tag) {
  std::string_view name = tag.localName;
  if (name == "row") {
    if (tag.closing || tag.selfClosing) {
      sink_.EndLine();
    } else {
      firstCell_ = true;
    }
  } else if (name == "c") {
    if (tag.closing) {
      EmitCell();
      inCell_ = false;
    } else {
      // A missing t leaves the type empty, which EmitCell treats as a number.
      type_ = FindAttribute(tag.attributes, "t").value_or("");
      styleIndex_ = ParseUnsigned(FindAttribute(tag.attributes, "s")).value_or(0);
      value_.clear();
      inCell_ = !tag.selfClosing;
    }
  } else if (name == "v" && inCell_) {
    Follow(inValue_, tag);
  } else if (name == "is" && inCell_) {
    Follow(inInlineString_, tag);
  } else if (name == "t" && inInlineString_) {
    Follow(inInlineText_, tag);
  }
}

// Chunks of one value append to value_ under one cap on their total, so several <t> runs of an
// inline string join, e.g. "rich " and "인라인".
void SheetWriter::OnText(std::string_view raw, bool decode) {
  if (!inValue_ && !inInlineText_) return;
  TextSink valueSink(value_, kMaxCellValueUnits);
  DecodeXmlText(raw, decode, valueSink);
  // Inline text sets the type even when the c tag has no t attribute.
  if (inInlineText_) type_ = "inlineStr";
}

// Worked cases: with a digit-pattern format, 1234567 becomes "123-4567" while 1234.5 falls through
// to the later steps; "3.14" is returned as stored; "0.30000000000000004" has 19 units, so it is
// reparsed and comes out as "0.3".
std::u16string_view SheetWriter::NumberText() {
  // A value over 24 units gives no text, whatever its format.
  if (value_.size() > kMaxNumberUnits) return {};
  CellStyleKind kind = formats_.KindAt(styleIndex_);
  if (kind == CellStyleKind::Date || kind == CellStyleKind::DateTime) {
    std::optional<double> serial = ParseNumber(value_);
    // Text that is not a number, such as "soon", gives no cell. The tests also show a date serial
    // of 0.5 giving no cell.
    if (!serial) return {};
    numberText_ = FormatSerialDate(*serial, kind == CellStyleKind::DateTime);
    return numberText_;
  }
  if (kind == CellStyleKind::DigitPattern && AllDigits(value_) && value_.size() <= kMaxPatternDigits) {
    numberText_ = ApplyDigitPattern(formats_.CodeAt(styleIndex_), value_);
    return numberText_;
  }
  // Returns a view of value_ itself, valid until the next cell starts. The value is not checked,
  // so a stored "x" is written as it is.
  if (value_.size() <= kMaxStoredNumberUnits) return value_;
  // Longer stored numbers are long whole numbers or binary fractions written with 17
  // digits (0.0617 as 6.1699999999999998E-2): written as the binary form writes them.
  std::optional<double> number = ParseNumber(value_);
  if (!number) return {};
  numberText_ = FormatGeneralNumber(*number);
  return numberText_;
}

// Only shared-string, inline, formula-string and number types give text; b, e, d and other types
// give none. A TAB goes before every written cell except the row's first, so skipped cells leave
// no empty columns.
void SheetWriter::EmitCell() {
  if (value_.empty()) return;
  std::u16string_view text;
  if (type_ == "s") {
    if (value_.size() <= kMaxSharedStringDigits && AllDigits(value_)) {
      size_t index = 0;
      for (char16_t c : value_) index = index * 10 + (c - u'0');
      // An index out of range, or a value with a non-digit, leaves the text empty and the cell
      // unwritten.
      if (index < strings_.size()) text = strings_.At(index);
    }
  } else if (type_ == "inlineStr" || type_ == "str") {
    text = value_;
  } else if (type_ == "n" || type_.empty()) {
    text = NumberText();
  }
  if (text.empty()) return;
  if (!firstCell_) sink_.AppendUnit(u'\t');
  firstCell_ = false;
  for (char16_t unit : text) sink_.AppendUnit(unit);
}

// False when the entry is missing or fails to read, which includes an entry over maxPartBytes.
bool ReadPart(const ZipArchive& archive, std::string_view name, const ExtractContext& context,
              std::vector<uint8_t>& buffer) {
  const ZipEntry* entry = archive.Find(name);
  return entry && archive.ReadEntry(*entry, context.limits.maxPartBytes, buffer) == ZipReadResult::Ok;
}

// Writes the sheet names, one per line, and returns the relationship ids of the
// sheets in the workbook's order.
std::vector<std::string> ReadWorkbook(Bytes xml, TextSink& sink) {
  // Every name is written, even when its sheet is never found. The ids keep workbook order, with
  // an empty id where the attribute is missing; the tests' r:id attributes are found under "id".
  std::vector<std::string> ids;
  auto onTag = [&](const XmlTag& tag) {
    if (tag.localName != "sheet" || !Opens(tag)) return;
    // Names are entity-decoded, so "&amp;" becomes "&".
    DecodeXmlText(FindAttribute(tag.attributes, "name").value_or(""), true, sink);
    sink.EndLine();
    ids.emplace_back(FindAttribute(tag.attributes, "id").value_or(""));
  };
  ScanXml(
      xml, [](std::string_view, bool) {}, onTag);
  return ids;
}

// An attribute value with its references decoded, in UTF-8.
std::string DecodedAttribute(std::string_view raw) {
  std::u16string text;
  TextSink sink(text, kMaxCellValueUnits);
  // Uses the same cap as a cell value.
  DecodeXmlText(raw, true, sink);
  return Utf16ToUtf8(text);
}

// The part a relationship target names: "/" starts from the package root, anything
// else from `folder`; "." and ".." segments are resolved.
std::string ResolveTarget(std::string_view folder, std::string_view target) {
  // Trace: folder "xl/" with target "../xl/./worksheets/data%20x.xml" joins to
  // "xl/../xl/./worksheets/data%20x.xml", whose segments resolve to xl, worksheets and
  // data%20x.xml. A leading "/" only adds an empty segment, which is dropped.
  std::string joined = target.starts_with('/') ? std::string(target) : std::string(folder) + std::string(target);
  std::vector<std::string_view> segments;
  std::string_view rest = joined;
  while (!rest.empty()) {
    size_t slash = rest.find('/');
    std::string_view segment = rest.substr(0, slash);
    rest = slash == rest.npos ? std::string_view() : rest.substr(slash + 1);
    if (segment == "..") {
      // A ".." at the root is dropped rather than stepping outside the package.
      if (!segments.empty()) segments.pop_back();
    } else if (!segment.empty() && segment != ".") {
      // Percent escapes stay as written; the test's part is itself named with "%20".
      segments.push_back(segment);
    }
  }
  std::string part;
  for (std::string_view segment : segments) {
    if (!part.empty()) part += '/';
    part += segment;
  }
  return part;
}

// The parts inside the package that the relationships part names, by relationship id.
std::map<std::string, std::string, std::less<>> ReadRelationships(Bytes xml, std::string_view folder) {
  std::map<std::string, std::string, std::less<>> parts;
  auto onTag = [&](const XmlTag& tag) {
    if (tag.localName != "Relationship" || !Opens(tag)) return;
    // Targets marked External lie outside the package and are skipped.
    if (FindAttribute(tag.attributes, "TargetMode").value_or("") == "External") return;
    std::optional<std::string_view> id = FindAttribute(tag.attributes, "Id");
    std::optional<std::string_view> target = FindAttribute(tag.attributes, "Target");
    // emplace keeps the first relationship when an Id repeats.
    if (id && target) parts.emplace(*id, ResolveTarget(folder, DecodedAttribute(*target)));
  };
  ScanXml(
      xml, [](std::string_view, bool) {}, onTag);
  return parts;
}

// Entry names as ZipArchive::Find compares them: no leading '/', ASCII lower case.
std::string EntryKey(std::string_view name) {
  if (name.starts_with('/')) name.remove_prefix(1);
  return AsciiLowered(std::string(name));
}

// The workbook's sheets through its relationships (generators name them freely),
// each part once; the parts named "sheet" + number when that finds none. Lookups go
// through one table, so a workbook of very many sheets costs no search per sheet.
std::vector<const ZipEntry*> FindSheets(const ZipArchive& archive, const std::vector<std::string>& ids,
                                        const ExtractContext& context, std::vector<uint8_t>& buffer) {
  std::vector<const ZipEntry*> sheets;
  // Without sheet ids or a relationships part, only the numbered fallback can find sheets.
  if (!ids.empty() && ReadPart(archive, "xl/_rels/workbook.xml.rels", context, buffer)) {
    auto parts = ReadRelationships(buffer, "xl/");
    std::unordered_map<std::string, const ZipEntry*> entries;
    // Keys are normalized the way Find compares names. When two entries share a key, the first in
    // archive order wins.
    for (const ZipEntry& entry : archive.Entries()) entries.emplace(EntryKey(entry.name), &entry);
    std::unordered_set<const ZipEntry*> taken;
    for (const std::string& id : ids) {
      auto part = parts.find(id);
      if (part == parts.end()) continue;
      auto entry = entries.find(EntryKey(part->second));
      // taken keeps a part named by two ids from being written twice.
      if (entry != entries.end() && taken.insert(entry->second).second) sheets.push_back(entry->second);
    }
  }
  // Also used when the relationships name only absent parts. In the tests the numbered parts come
  // in numeric order: sheet1, sheet2, then sheet10.
  if (sheets.empty()) sheets = archive.ListNumbered("xl/worksheets/sheet", ".xml");
  return sheets;
}

}  // namespace

ExtractOutcome ReadXlsx(const ZipArchive& archive, ExtractContext& context) {
  std::vector<uint8_t> buffer;
  CellFormats formats;
  // A missing styles part leaves every cell general, and a missing shared-string table leaves
  // every t="s" cell empty.
  if (ReadPart(archive, "xl/styles.xml", context, buffer)) LoadStyles(buffer, formats);
  SharedStrings strings;
  // Each shared string is capped at the whole text budget.
  if (ReadPart(archive, "xl/sharedStrings.xml", context, buffer)) strings.Load(buffer, context.limits.maxTextUnits);
  bool workbookRead = ReadPart(archive, "xl/workbook.xml", context, buffer);
  std::vector<std::string> sheetIds;
  // The names go to the sink here, ahead of every sheet's rows.
  if (workbookRead) sheetIds = ReadWorkbook(buffer, context.sink);
  // Reuses buffer, which overwrites the workbook XML; sheetIds already holds copies of the ids.
  std::vector<const ZipEntry*> sheets = FindSheets(archive, sheetIds, context, buffer);
  // When no sheet is found, the result is Read if the workbook part was read, and Damaged
  // otherwise.
  if (sheets.empty()) return workbookRead ? ExtractOutcome::Read : ExtractOutcome::Damaged;
  for (const ZipEntry* sheet : sheets) {
    // A sheet that fails to read is skipped, and the other sheets are still written.
    if (archive.ReadEntry(*sheet, context.limits.maxPartBytes, buffer) != ZipReadResult::Ok) continue;
    SheetWriter(formats, strings, context.sink).Scan(buffer);
    // Ends a last line the sheet left open, such as a final row without its </row>.
    context.sink.EndLine();
    // Stops reading further parts once the text budget is used up.
    if (context.sink.IsFull()) break;
  }
  return ExtractOutcome::Read;
}

}  // namespace Corvan::Search
