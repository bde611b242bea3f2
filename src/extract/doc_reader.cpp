#include "extract/doc_reader.h"

#include <vector>

#include "extract/text_decode.h"
#include "platform/text.h"

namespace Corvan::Search {
namespace {

constexpr uint16_t kWordIdent = 0xA5EC;
constexpr uint16_t kWord6Ident = 0xA5DC;  // Word 6.0 and Word 95
constexpr uint16_t kFirstWord97Fib = 193;
constexpr uint16_t kComplex = 0x0004;
constexpr uint16_t kEncrypted = 0x0100;
constexpr uint16_t kWhichTableStream = 0x0200;
constexpr uint16_t kObfuscated = 0x8000;
constexpr uint32_t kFcMask = 0x3FFFFFFF;
constexpr uint32_t kCompressed = 0x40000000;

// Bytes 0x80 to 0x9F of code page 1252; the five unassigned ones map to themselves.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char16_t FromCp1252(uint8_t b) { return b >= 0x80 && b < 0xA0 ? kCp1252High[b - 0x80] : char16_t(b); }

// Drops field instructions (between field begin and separator, at any nesting
// depth) and turns Word's special characters into the shared line and cell shape.
class CharacterFilter {
 public:
  explicit CharacterFilter(TextSink& sink) : sink_(sink) {}

  void Put(char16_t u) {
    switch (u) {
      case 19:
        fields_.push_back(true);
        ++inInstruction_;
        return;
      case 20:
        if (!fields_.empty() && fields_.back()) {
          fields_.back() = false;
          --inInstruction_;
        }
        return;
      case 21:
        if (!fields_.empty()) {
          if (fields_.back()) --inInstruction_;
          fields_.pop_back();
        }
        return;
    }
    if (inInstruction_ > 0) return;
    if (u >= 32 && u != 160) {
      sink_.AppendUnit(u);
      return;
    }
    switch (u) {
      case 7: AppendCellEnd(); break;
      case 9: sink_.AppendUnit(u'\t'); break;
      case 11:
      case 12:
      case 13: sink_.EndLine(); break;
      case 30: sink_.AppendUnit(u'-'); break;
      case 160: sink_.AppendUnit(u' '); break;
      default: break;  // pictures, note references, drawn objects, ...
    }
  }

 private:
  // A row end mark right after a cell's TAB adds nothing, so rows run on in one line.
  void AppendCellEnd() {
    const std::u16string& text = sink_.Text();
    if (text.empty() || text.back() == u'\t' || text.back() == u'\n') return;
    sink_.AppendCellSeparator();
  }

  TextSink& sink_;
  std::vector<bool> fields_;  // per open field: still in its instruction part
  size_t inInstruction_ = 0;  // how many entries of fields_ are true
};

struct Fib {
  uint16_t flags = 0;
  uint32_t fcClx = 0;
  uint32_t lcbClx = 0;
};

bool ParseFibPointers(Bytes word, Fib& fib) {
  uint16_t csw = 0, cslw = 0, cbRgFcLcb = 0;
  if (!ReadU16At(word, 32, csw)) return false;
  size_t cslwAt = 34 + 2 * size_t(csw);
  if (!ReadU16At(word, cslwAt, cslw)) return false;
  size_t cbAt = cslwAt + 2 + 4 * size_t(cslw);
  if (!ReadU16At(word, cbAt, cbRgFcLcb)) return false;
  size_t rgFcLcb = cbAt + 2;
  if (cbRgFcLcb <= 33 || rgFcLcb > word.size() || word.size() - rgFcLcb <= 271) return false;
  fib.fcClx = LoadU32(word.data() + rgFcLcb + 264);
  fib.lcbClx = LoadU32(word.data() + rgFcLcb + 268);
  return true;
}

// The piece table (PlcPcd) inside the Clx: skips the property blocks before it.
bool FindPieceTable(Bytes clx, Bytes& plcPcd) {
  size_t pos = 0;
  while (pos < clx.size()) {
    uint8_t type = clx[pos];
    if (type == 1) {
      uint16_t cb = 0;
      if (!ReadU16At(clx, pos + 1, cb) || clx.size() - pos - 3 < cb) return false;
      pos += 3 + size_t(cb);
    } else if (type == 2) {
      uint32_t lcb = 0;
      if (!ReadU32At(clx, pos + 1, lcb) || clx.size() - pos - 5 < lcb) return false;
      if (lcb <= 15 || (lcb - 4) % 12 != 0) return false;
      plcPcd = clx.subspan(pos + 5, lcb);
      return true;
    } else {
      return false;
    }
  }
  return false;
}

// A budget of characters for pieces: those of a sound document cover disjoint parts
// of the stream, so overlapping pieces of a hostile one cost at most a few passes.
class PieceBudget {
 public:
  explicit PieceBudget(Bytes stream) : left_(2 * uint64_t(stream.size())) {}
  bool Take(uint64_t bytes) {
    if (bytes > left_) return false;
    left_ -= bytes;
    return true;
  }

 private:
  uint64_t left_;
};

// The code page of a Word 6.0 or Word 95 document, from the language of the program
// that saved it; an unknown language gives the system's ANSI code page.
uint32_t CodePageOfLanguage(uint16_t lid) {
  switch (lid & 0x3FF) {
    case 0x12: return 949;                                                          // Korean
    case 0x11: return 932;                                                          // Japanese
    case 0x04: return lid == 0x0404 || lid == 0x0C04 || lid == 0x1404 ? 950 : 936;  // Chinese
    case 0x02:
    case 0x19:
    case 0x22:
    case 0x23:
    case 0x2F: return 1251;  // Cyrillic
    case 0x05:
    case 0x0E:
    case 0x15:
    case 0x18:
    case 0x1B:
    case 0x1C:
    case 0x24: return 1250;                         // Central European
    case 0x1A: return lid == 0x0C1A ? 1251 : 1250;  // Serbian in Cyrillic, Croatian
    case 0x08: return 1253;                         // Greek
    case 0x1F: return 1254;                         // Turkish
    case 0x0D: return 1255;                         // Hebrew
    case 0x01:
    case 0x29: return 1256;  // Arabic, Farsi
    case 0x25:
    case 0x26:
    case 0x27: return 1257;  // Baltic
    case 0x1E: return 874;   // Thai
    case 0x2A: return 1258;  // Vietnamese
    case 0x03:
    case 0x06:
    case 0x07:
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0F:
    case 0x10:
    case 0x13:
    case 0x14:
    case 0x16:
    case 0x1D:
    case 0x2D: return Platform::kCodePageWindows1252;  // Western
    default: return Platform::AnsiCodePage();
  }
}

// 8-bit text in one code page, converted in batches (a document of very many small
// pieces costs no conversion per piece) and handed to the filter; Windows-1252 when
// the code page cannot be converted here. Flush hands over what is still pending.
class CodePageText {
 public:
  CodePageText(uint32_t codePage, CharacterFilter& filter, const TextSink& sink)
      : codePage_(codePage), filter_(filter), sink_(sink) {}

  void Add(Bytes bytes) {
    if (pending_.size() + bytes.size() > kBatchBytes) Flush();
    if (bytes.size() > kBatchBytes) return Convert(bytes);
    pending_.insert(pending_.end(), bytes.begin(), bytes.end());
  }
  void Flush() {
    Convert(pending_);
    pending_.clear();
  }

 private:
  static constexpr size_t kBatchBytes = 1 << 16;

  void Convert(Bytes bytes) {
    if (bytes.empty() || sink_.IsFull()) return;
    bool converted = ConvertMultiByte(codePage_, bytes, [&](std::u16string_view units) {
      for (size_t i = 0; i < units.size() && !sink_.IsFull(); ++i) filter_.Put(units[i]);
      return !sink_.IsFull();
    });
    if (converted) return;
    for (size_t i = 0; i < bytes.size() && !sink_.IsFull(); ++i) filter_.Put(FromCp1252(bytes[i]));
  }

  uint32_t codePage_;
  CharacterFilter& filter_;
  const TextSink& sink_;
  std::vector<uint8_t> pending_;
};

// Word 6.0 and Word 95: the FIB has a fixed layout, a fast-saved ("complex") document
// keeps its piece table in the main stream, and a full-saved one its text from fcMin
// to fcMac; the text is 8-bit in the document's code page. Whatever does not fit
// that shape is not readable here rather than damaged.
ExtractOutcome ReadWord6(Bytes word, TextSink& sink) {
  constexpr size_t kFcMin = 0x18, kFcMac = 0x1C, kFcClx = 0x160, kFibBytes = 0x168;
  if (word.size() < kFibBytes) return ExtractOutcome::NotReadable;
  const uint16_t flags = LoadU16(word.data() + 10);
  if (flags & kEncrypted) return ExtractOutcome::Encrypted;
  CharacterFilter filter(sink);
  CodePageText text(CodePageOfLanguage(LoadU16(word.data() + 6)), filter, sink);
  if (flags & kComplex) {
    uint32_t fcClx = LoadU32(word.data() + kFcClx), lcbClx = LoadU32(word.data() + kFcClx + 4);
    Bytes plcPcd;
    if (lcbClx == 0 || uint64_t(fcClx) + lcbClx > word.size() || !FindPieceTable(word.subspan(fcClx, lcbClx), plcPcd)) {
      return ExtractOutcome::NotReadable;
    }
    const size_t n = (plcPcd.size() - 4) / 12;
    const uint8_t* pcds = plcPcd.data() + 4 * (n + 1);
    PieceBudget budget(word);
    for (size_t i = 0; i < n && !sink.IsFull(); ++i) {
      uint32_t cpStart = LoadU32(plcPcd.data() + 4 * i), cpEnd = LoadU32(plcPcd.data() + 4 * i + 4);
      uint64_t offset = LoadU32(pcds + 8 * i + 2) & kFcMask;
      if (cpStart >= cpEnd || offset > word.size() || word.size() - offset < cpEnd - cpStart) continue;
      if (!budget.Take(cpEnd - cpStart)) break;
      text.Add(word.subspan(offset, cpEnd - cpStart));
    }
  } else {
    uint32_t fcMin = LoadU32(word.data() + kFcMin), fcMac = LoadU32(word.data() + kFcMac);
    if (fcMin > fcMac || fcMac > word.size()) return ExtractOutcome::NotReadable;
    text.Add(word.subspan(fcMin, fcMac - fcMin));
  }
  text.Flush();
  sink.EndLine();
  return ExtractOutcome::Read;
}

ExtractOutcome StreamFailure(CfbReadResult r) {
  return r == CfbReadResult::TooLarge ? ExtractOutcome::TooLarge : ExtractOutcome::Damaged;
}

void EmitPieces(Bytes word, Bytes plcPcd, TextSink& sink) {
  const size_t n = (plcPcd.size() - 4) / 12;
  const uint8_t* cps = plcPcd.data();
  const uint8_t* pcds = plcPcd.data() + 4 * (n + 1);
  PieceBudget budget(word);
  CharacterFilter filter(sink);
  for (size_t i = 0; i < n && !sink.IsFull(); ++i) {
    uint32_t cpStart = LoadU32(cps + 4 * i), cpEnd = LoadU32(cps + 4 * i + 4);
    if (cpStart >= cpEnd) continue;
    uint64_t count = cpEnd - cpStart;
    uint32_t fc = LoadU32(pcds + 8 * i + 2);
    bool compressed = fc & kCompressed;
    uint64_t offset = compressed ? (fc & kFcMask) / 2 : (fc & kFcMask);
    uint64_t bytes = compressed ? count : 2 * count;
    if (offset > word.size() || word.size() - offset < bytes) continue;
    if (!budget.Take(bytes)) return;
    const uint8_t* p = word.data() + offset;
    for (uint64_t k = 0; k < count && !sink.IsFull(); ++k) {
      filter.Put(compressed ? FromCp1252(p[k]) : char16_t(LoadU16(p + 2 * k)));
    }
  }
}

}  // namespace

ExtractOutcome ReadDoc(const CompoundFile& file, ExtractContext& ctx) {
  std::vector<uint8_t> word;
  if (CfbReadResult r = file.ReadStream(u"WordDocument", ctx.limits.maxPartBytes, word); r != CfbReadResult::Ok) {
    return StreamFailure(r);
  }
  if (word.size() >= 2 && LoadU16(word.data()) == kWord6Ident) return ReadWord6(word, ctx.sink);
  if (word.size() < 512 || LoadU16(word.data()) != kWordIdent) return ExtractOutcome::Damaged;
  if (LoadU16(word.data() + 2) < kFirstWord97Fib) return ExtractOutcome::NotReadable;
  Fib fib;
  fib.flags = LoadU16(word.data() + 10);
  if (fib.flags & (kEncrypted | kObfuscated)) return ExtractOutcome::Encrypted;
  if (!ParseFibPointers(word, fib)) return ExtractOutcome::Damaged;

  std::vector<uint8_t> table;
  const char16_t* tableName = fib.flags & kWhichTableStream ? u"1Table" : u"0Table";
  if (CfbReadResult r = file.ReadStream(tableName, ctx.limits.maxPartBytes, table); r != CfbReadResult::Ok) {
    return StreamFailure(r);
  }
  if (fib.lcbClx == 0 || uint64_t(fib.fcClx) + fib.lcbClx > table.size()) return ExtractOutcome::Damaged;
  Bytes plcPcd;
  if (!FindPieceTable(Bytes(table).subspan(fib.fcClx, fib.lcbClx), plcPcd)) return ExtractOutcome::Damaged;

  EmitPieces(word, plcPcd, ctx.sink);
  ctx.sink.EndLine();
  return ExtractOutcome::Read;
}

}  // namespace Corvan::Search
