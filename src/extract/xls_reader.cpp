/*
 * Reads text from a BIFF8 workbook held in a compound file's Workbook stream. After the first BOF
 * record is checked, a first pass up to the first EOF collects number formats, cell formats, sheet
 * names and the shared string table. That pass treats a FILEPASS record as encryption. Sheet names
 * are then written one per line. A second pass from the stream's start writes cells until the sink
 * fills, one line per row with a tab between cells of the same row.
 */
#include "extract/xls_reader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace Corvan::Search {
namespace {

namespace Record {
constexpr uint16_t kBof = 0x0809;
constexpr uint16_t kEof = 0x000A;
constexpr uint16_t kFilePass = 0x002F;
constexpr uint16_t kFormat = 0x041E;
constexpr uint16_t kXf = 0x00E0;
constexpr uint16_t kBoundSheet = 0x0085;
constexpr uint16_t kSst = 0x00FC;
constexpr uint16_t kContinue = 0x003C;
constexpr uint16_t kFormula = 0x0006;
constexpr uint16_t kShrFmla = 0x04BC;
constexpr uint16_t kArray = 0x0221;
constexpr uint16_t kTable = 0x0236;
constexpr uint16_t kString = 0x0207;
constexpr uint16_t kLabelSst = 0x00FD;
constexpr uint16_t kLabel = 0x0204;
constexpr uint16_t kRString = 0x00D6;
constexpr uint16_t kNumber = 0x0203;
constexpr uint16_t kRk = 0x027E;
constexpr uint16_t kMulRk = 0x00BD;
}  // namespace Record

// kHighByte, kExtSt and kRichSt are bits of a string's option byte: 16-bit characters, extended
// data present, and rich-text runs present.
constexpr uint16_t kBiff8 = 0x0600;
constexpr uint8_t kHighByte = 0x01;
constexpr uint8_t kExtSt = 0x04;
constexpr uint8_t kRichSt = 0x08;
// Caps the reservation made from the table's own unique count, which comes straight from the file.
constexpr uint32_t kMaxReservedStrings = 1048576;

struct BiffRecord {
  uint16_t type;
  Bytes payload;
};

// Records in stream order; a record that does not fit in the stream ends the walk.
class RecordReader {
 public:
  explicit RecordReader(Bytes stream) : stream_(stream) {}

  bool Next(BiffRecord& record) {
    // A record is a 2-byte type, a 2-byte length and that many payload bytes. A truncated header
    // or payload returns false without moving.
    if (stream_.size() - pos_ < 4) return false;
    uint16_t length = LoadU16(stream_.data() + pos_ + 2);
    if (stream_.size() - pos_ - 4 < length) return false;
    record = {LoadU16(stream_.data() + pos_), stream_.subspan(pos_ + 4, length)};
    pos_ += 4 + size_t(length);
    return true;
  }
  // The next record's type without moving, or 0 at the end.
  uint16_t PeekType() const { return stream_.size() - pos_ >= 4 ? LoadU16(stream_.data() + pos_) : 0; }

 private:
  Bytes stream_;
  size_t pos_ = 0;
};

void AppendChars(Bytes chars, bool high, std::u16string& out) {
  if (high) {
    for (size_t i = 0; i + 1 < chars.size(); i += 2) out.push_back(char16_t(LoadU16(chars.data() + i)));
  } else {
    for (uint8_t b : chars) out.push_back(char16_t(b));  // 8-bit characters are Latin-1
  }
}

// A string inside one record: count (8 or 16 bits), option byte, the rich-text run
// count and the extended data size when flagged, then the characters.
bool ReadXlString(Bytes payload, size_t offset, bool wideCount, std::u16string& out) {
  out.clear();
  ByteReader r(payload);
  r.Seek(offset);
  uint32_t count = wideCount ? r.U16() : r.U8();
  uint8_t options = r.U8();
  if (options & kRichSt) r.Skip(2);
  if (options & kExtSt) r.Skip(4);
  bool high = options & kHighByte;
  Bytes chars = r.Span(size_t(count) * (high ? 2 : 1));
  if (!r.ok()) return false;
  AppendChars(chars, high, out);
  return true;
}

// The shared string table's logical byte sequence: the SST payload and the CONTINUE
// payloads after it. Values may straddle segments; a character run that reaches the
// end of a segment goes on after the next segment's own option byte.
class SegmentReader {
 public:
  explicit SegmentReader(std::vector<Bytes> segments) : segments_(std::move(segments)) {}

  bool U8(uint8_t& v) {
    if (!SkipEmpty()) return false;
    v = segments_[index_][pos_++];
    return true;
  }
  bool U16(uint16_t& v) {
    uint8_t a = 0, b = 0;
    if (!U8(a) || !U8(b)) return false;
    v = uint16_t(a | (b << 8));
    return true;
  }
  bool U32(uint32_t& v) {
    uint16_t a = 0, b = 0;
    if (!U16(a) || !U16(b)) return false;
    v = a | (uint32_t(b) << 16);
    return true;
  }
  bool Skip(uint64_t n) {
    while (n > 0) {
      if (!SkipEmpty()) return false;
      size_t take = size_t(std::min<uint64_t>(n, segments_[index_].size() - pos_));
      pos_ += take;
      n -= take;
    }
    return true;
  }
  bool Chars(uint32_t count, bool high, std::u16string& out) {
    while (count > 0) {
      if (pos_ == segments_[index_].size()) {
        if (index_ + 1 >= segments_.size() || segments_[index_ + 1].empty()) return false;
        ++index_;
        pos_ = 0;
        // Each further segment starts with its own option byte, which may switch between 8- and
        // 16-bit characters in the middle of a string. Only its high-byte flag is used.
        high = segments_[index_][pos_++] & kHighByte;
        continue;
      }
      size_t width = high ? 2 : 1;
      // Example: with 5 bytes left, 16-bit characters and 10 still to read, fit is 2. With 1 byte
      // left, fit is 0.
      size_t fit = std::min<size_t>(count, (segments_[index_].size() - pos_) / width);
      if (fit == 0) return false;  // half a character before the segment's end
      AppendChars(segments_[index_].subspan(pos_, fit * width), high, out);
      pos_ += fit * width;
      count -= uint32_t(fit);
    }
    return true;
  }

 private:
  bool SkipEmpty() {
    // Steps over exhausted and empty segments; it returns false only when no segment remains.
    while (pos_ == segments_[index_].size()) {
      if (index_ + 1 >= segments_.size()) return false;
      ++index_;
      pos_ = 0;
    }
    return true;
  }

  std::vector<Bytes> segments_;
  size_t index_ = 0;
  size_t pos_ = 0;
};

// Reads the strings of the table; the first string that cannot be read whole ends it.
void ReadSharedStrings(std::vector<Bytes> segments, std::vector<std::u16string>& strings) {
  SegmentReader r(std::move(segments));
  uint32_t total = 0, unique = 0;
  if (!r.U32(total) || !r.U32(unique)) return;
  strings.reserve(std::min(unique, kMaxReservedStrings));
  std::u16string s;
  for (uint32_t i = 0; i < unique; ++i) {
    uint16_t count = 0, runs = 0;
    uint8_t options = 0;
    uint32_t extSize = 0;
    s.clear();
    if (!r.U16(count) || !r.U8(options)) return;
    if ((options & kRichSt) && !r.U16(runs)) return;
    if ((options & kExtSt) && !r.U32(extSize)) return;
    // Rich-text runs take 4 bytes each and the extended data takes extSize bytes; both are skipped
    // after the characters.
    if (!r.Chars(count, options & kHighByte, s) || !r.Skip(4 * uint64_t(runs) + extSize)) return;
    strings.push_back(s);
  }
}

struct Globals {
  CellFormats formats;
  std::vector<std::u16string> sheetNames;
  std::vector<std::u16string> sharedStrings;
};

// The first pass, up to the first EOF. False when the workbook is encrypted.
bool ReadGlobals(Bytes stream, Globals& g) {
  RecordReader records(stream);
  BiffRecord rec;
  std::u16string text;
  while (records.Next(rec) && rec.type != Record::kEof) {
    switch (rec.type) {
      // FILEPASS marks an encrypted workbook, and nothing after it is read.
      case Record::kFilePass: return false;
      case Record::kFormat:
        // FORMAT holds a 2-byte format index, then a string with a 16-bit count at offset 2.
        if (rec.payload.size() >= 5 && ReadXlString(rec.payload, 2, true, text)) {
          g.formats.DefineFormat(LoadU16(rec.payload.data()), text);
        }
        break;
      case Record::kXf:
        // Each XF record appends one cell format in stream order, which is the order a cell's ixfe
        // indexes in FormatXlsNumber.
        if (rec.payload.size() >= 4) g.formats.AddCellFormat(LoadU16(rec.payload.data() + 2));
        break;
      case Record::kBoundSheet:
        // In BOUNDSHEET the name is a string with an 8-bit count at offset 6.
        if (ReadXlString(rec.payload, 6, false, text)) g.sheetNames.push_back(text);
        break;
      case Record::kSst: {
        std::vector<Bytes> segments{rec.payload};
        while (records.PeekType() == Record::kContinue && records.Next(rec)) segments.push_back(rec.payload);
        ReadSharedStrings(std::move(segments), g.sharedStrings);
        break;
      }
      default: break;
    }
  }
  return true;
}

double RkValue(uint32_t rk) {
  double value;
  if (rk & 0x02) {
    // With bit 1 set, the upper 30 bits are a signed integer shifted down. Otherwise they become
    // the top bits of a double whose remaining bits are zero. Bit 0 then divides by 100; for
    // example, integer 1234 with bit 0 set gives 12.34.
    value = double(int32_t(rk) >> 2);
  } else {
    uint64_t bits = uint64_t(rk & 0xFFFFFFFC) << 32;
    std::memcpy(&value, &bits, sizeof value);
  }
  return rk & 0x01 ? value / 100 : value;
}

std::u16string Digits(uint64_t n) {
  std::u16string digits;
  // Builds the decimal digits most significant first; zero gives "0" because the loop body runs
  // once.
  do {
    digits.insert(digits.begin(), char16_t(u'0' + n % 10));
    n /= 10;
  } while (n > 0);
  return digits;
}

// The second pass: cells of every substream, one line per row.
class CellWriter {
 public:
  CellWriter(const Globals& g, TextSink& sink) : g_(g), sink_(sink) {}

  void Run(Bytes stream) {
    RecordReader records(stream);
    BiffRecord rec;
    std::u16string text;
    while (!sink_.IsFull() && records.Next(rec)) {
      // A STRING record counts only right after a FORMULA record, or after one of the records
      // allowed between them. Any other record clears the flag.
      bool stringExpected = formulaPending_;
      formulaPending_ = false;
      const Bytes& p = rec.payload;
      switch (rec.type) {
        case Record::kBof:
          // Each BOF starts a substream, so the open line is ended and the row reset; the next
          // cell then starts a line instead of adding a tab.
          sink_.EndLine();
          row_ = -1;
          break;
        case Record::kFormula:
          if (p.size() >= 2) {
            formulaPending_ = true;
            formulaRow_ = LoadU16(p.data());
          }
          break;
        case Record::kShrFmla:
        case Record::kArray:
        case Record::kTable:
          formulaPending_ = stringExpected;  // these may sit between a formula and its string
          break;
        case Record::kString:
          // The string result goes into the row of the formula that produced it.
          if (stringExpected && ReadXlString(p, 0, true, text)) Emit(formulaRow_, text);
          break;
        case Record::kLabelSst:
          if (p.size() >= 10) {
            uint32_t isst = LoadU32(p.data() + 6);
            if (isst < g_.sharedStrings.size()) Emit(LoadU16(p.data()), g_.sharedStrings[isst]);
          }
          break;
        case Record::kLabel:
        case Record::kRString:
          if (p.size() >= 6 && ReadXlString(p, 6, true, text)) Emit(LoadU16(p.data()), text);
          break;
        case Record::kNumber:
          if (p.size() >= 14) {
            double value;
            std::memcpy(&value, p.data() + 6, sizeof value);
            // NUMBER holds the row at offset 0, the format index at 4 and the 8-byte double at 6.
            EmitNumber(LoadU16(p.data()), LoadU16(p.data() + 4), value);
          }
          break;
        case Record::kRk:
          if (p.size() >= 10) EmitNumber(LoadU16(p.data()), LoadU16(p.data() + 4), RkValue(LoadU32(p.data() + 6)));
          break;
        case Record::kMulRk:
          if (p.size() >= 12) {
            // MULRK holds the row, the first column, then 6-byte entries (format index, RK value),
            // with a 2-byte last column at the end. Example: an 18-byte payload holds two entries,
            // at offsets 4 and 10.
            for (size_t at = 4; at + 6 <= p.size() - 2; at += 6) {
              EmitNumber(LoadU16(p.data()), LoadU16(p.data() + at), RkValue(LoadU32(p.data() + at + 2)));
            }
          }
          break;
        default: break;
      }
    }
  }

 private:
  void EmitNumber(uint16_t row, uint16_t ixfe, double value) { Emit(row, FormatXlsNumber(value, ixfe, g_.formats)); }

  // A cell never breaks its line: CR and LF inside it become spaces.
  void Emit(uint16_t row, std::u16string_view text) {
    // Empty text leaves the row state untouched, so it adds neither a tab nor a line.
    if (text.empty()) return;
    if (row == row_) {
      sink_.AppendUnit(u'\t');
    } else {
      // A new row ends the previous line unless nothing has been written since the last BOF. Rows
      // are compared only for equality, so rows out of order each start a new line.
      if (row_ != -1) sink_.EndLine();
      row_ = row;
    }
    for (char16_t u : text) sink_.AppendUnit(u == u'\r' || u == u'\n' ? u' ' : u);
  }

  const Globals& g_;
  TextSink& sink_;
  int32_t row_ = -1;
  bool formulaPending_ = false;
  uint16_t formulaRow_ = 0;
};

// The stream must open with a BIFF8 BOF; an older BOF means an older format. The
// version is the first field of the BOF's payload (the document type follows it).
ExtractOutcome CheckFirstRecord(Bytes stream) {
  if (stream.size() < 8) {
    // A BOF type with too few bytes after it is NotReadable; anything else this short is Damaged.
    return stream.size() >= 2 && LoadU16(stream.data()) == Record::kBof ? ExtractOutcome::NotReadable
                                                                        : ExtractOutcome::Damaged;
  }
  // A length of at least 4 is needed for the version field to lie inside the payload.
  if (LoadU16(stream.data()) != Record::kBof || LoadU16(stream.data() + 2) <= 3) return ExtractOutcome::Damaged;
  return LoadU16(stream.data() + 4) == kBiff8 ? ExtractOutcome::Read : ExtractOutcome::NotReadable;
}

}  // namespace

std::u16string FormatXlsNumber(double value, size_t ixfe, const CellFormats& formats) {
  std::u16string text;
  // Formats are consulted only for a known ixfe. Dates use the serial-date form, and digit
  // patterns apply only to whole values from 0 to below 1e18. Every other case, or an empty
  // result, uses general formatting.
  if (ixfe < formats.size()) {
    CellStyleKind kind = formats.KindAt(ixfe);
    if (kind == CellStyleKind::Date || kind == CellStyleKind::DateTime) {
      text = FormatSerialDate(value, kind == CellStyleKind::DateTime);
    } else if (kind == CellStyleKind::DigitPattern && value >= 0 && value < 1e18 && value == std::floor(value)) {
      text = ApplyDigitPattern(formats.CodeAt(ixfe), Digits(uint64_t(value)));
    }
  }
  return text.empty() ? FormatGeneralNumber(value) : text;
}

ExtractOutcome ReadXls(const CompoundFile& file, ExtractContext& ctx) {
  std::vector<uint8_t> stream;
  CfbReadResult r = file.ReadStream(u"Workbook", ctx.limits.maxPartBytes, stream);
  if (r == CfbReadResult::NotFound) {
    // Without a Workbook stream, a stream named Book gives NotReadable; with neither, the file is
    // Damaged.
    return file.Find(u"Book") >= 0 ? ExtractOutcome::NotReadable : ExtractOutcome::Damaged;
  }
  if (r == CfbReadResult::TooLarge) return ExtractOutcome::TooLarge;
  if (r != CfbReadResult::Ok) return ExtractOutcome::Damaged;
  if (ExtractOutcome first = CheckFirstRecord(stream); first != ExtractOutcome::Read) return first;

  Globals globals;
  if (!ReadGlobals(stream, globals)) return ExtractOutcome::Encrypted;
  for (const std::u16string& name : globals.sheetNames) {
    for (char16_t u : name) ctx.sink.AppendUnit(u);
    ctx.sink.EndLine();
  }
  // The cell pass walks the whole stream again from its first record, using the globals gathered
  // above.
  CellWriter(globals, ctx.sink).Run(stream);
  ctx.sink.EndLine();
  return ExtractOutcome::Read;
}

}  // namespace Corvan::Search
