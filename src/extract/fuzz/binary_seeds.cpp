// Writes starting inputs for the fuzz targets: streams taken out of real documents
// (given on the command line) and small documents made by the test-side writers.
//   fuzz_binary_seeds OUT_DIR [DOCUMENT...]   -> OUT_DIR/{cfb,hwp,doc,xls,ppt}/...
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "extract/compound_file.h"
#include "extract/inflate.h"
#include "testing/doc_writer.h"
#include "testing/hwp_writer.h"
#include "testing/ppt_writer.h"
#include "testing/xls_writer.h"

using namespace Corvan;
using namespace Corvan::Search;
using namespace Corvan::Testing;
namespace fs = std::filesystem;

namespace {

// Set from the first argument before any seed is written; written counts seed files for the final
// report.
fs::path outDir;
int written = 0;

// Each target gets a subfolder under outDir, and a seed with the same name in the same target
// replaces the earlier one.
void Write(const char* target, const std::string& name, Bytes data) {
  fs::create_directories(outDir / target);
  std::ofstream(outDir / target / name, std::ios::binary)
      .write(reinterpret_cast<const char*>(data.data()), data.size());
  ++written;
}

// The leading bytes go before the stream. The HWP seeds use {1} before a section as stored and {0}
// before inflated records.
std::vector<uint8_t> Prefixed(std::initializer_list<uint8_t> prefix, Bytes rest) {
  std::vector<uint8_t> out(prefix);
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

// Matches the DOC fuzz input: a 16-bit length, the WordDocument stream, then the table stream.
// Longer word streams are cut at 0xFFFF, so a 70000-byte stream keeps its first 65535 bytes.
std::vector<uint8_t> DocInput(Bytes word, Bytes table) {
  word = word.first(std::min<size_t>(word.size(), 0xFFFF));
  std::vector<uint8_t> out;
  PutU16(out, uint16_t(word.size()));
  out.insert(out.end(), word.begin(), word.end());
  out.insert(out.end(), table.begin(), table.end());
  return out;
}

// The whole document becomes a cfb seed under its file name. If it opens as a compound file, each
// known stream, read with a 1 MiB cap, also becomes a seed for its reader.
void FromDocument(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  std::string stem = path.filename().string();
  Write("cfb", stem, bytes);
  auto file = CompoundFile::Open(bytes);
  if (!file) return;
  std::vector<uint8_t> a, b, inflated;
  const uint64_t max = 1u << 20;
  if (file->ReadStream(u"BodyText/Section0", max, a) == CfbReadResult::Ok) {
    Write("hwp", stem + ".stored", Prefixed({1}, a));
    // The raw-inflated section is seeded as well, but only when inflating succeeds.
    if (InflateRaw(a, max, inflated) == InflateStatus::Ok) Write("hwp", stem + ".records", Prefixed({0}, inflated));
  }
  // 1Table is tried first, and 0Table only when 1Table does not read.
  if (file->ReadStream(u"WordDocument", max, a) == CfbReadResult::Ok &&
      (file->ReadStream(u"1Table", max, b) == CfbReadResult::Ok ||
       file->ReadStream(u"0Table", max, b) == CfbReadResult::Ok)) {
    Write("doc", stem, DocInput(a, b));
  }
  if (file->ReadStream(u"Workbook", max, a) == CfbReadResult::Ok) Write("xls", stem, a);
  if (file->ReadStream(u"PowerPoint Document", max, a) == CfbReadResult::Ok) Write("ppt", stem, a);
}

// Builds small documents with the test writers and seeds each one twice: as the bare stream its
// reader's target takes, and as a whole compound file for the cfb target.
void FromWriters() {
  std::vector<uint8_t> records;
  PutHwpParagraph(records, 0, u"문단\t" + HwpTab() + u"끝\r");
  PutHwpTable(records, 0, u"표", {u"칸1", u"칸2"});
  PutHwpRecord(records, HwpTag::kParaText, 1, std::vector<uint8_t>{'x', 0}, true);
  Write("hwp", "writer.records", Prefixed({0}, records));
  Write("hwp", "writer.deflated", Prefixed({1}, RawDeflate(records)));
  Write("hwp", "writer.distribution", Prefixed({4}, std::vector<uint8_t>{'a', 0, '\n', 0, 'b', 0}));
  HwpDocument hwp;
  hwp.sections = {{u"Section0", records}};
  Write("cfb", "writer.hwp", WriteHwp(hwp));

  DocDocument doc;
  doc.pieces = {{u"8-bit \x93text\x94\r", true}, {u"필드 \x13 HYPERLINK x \x14결과\x15\x07칸\x07\x07\r", false}};
  DocStreams streams = BuildDocStreams(doc);
  Write("doc", "writer", DocInput(streams.wordDocument, streams.table));
  Write("cfb", "writer.doc", WriteDoc(doc));
  Word6Document word6{{"Word 95 \x13 HYPERLINK x \x14\xB0\xE1\xB0\xFA\x15\x07", "\xC4\xAD\x07\x07\r"}, 0x0412};
  // The Word 6 seed has no table stream, so its DOC input ends right after the WordDocument
  // stream.
  Write("doc", "writer6", DocInput(BuildWord6Stream(word6).wordDocument, {}));
  Write("cfb", "writer6.doc", WriteWord6Doc(word6));

  XlsWorkbook xls;
  xls.formats = {{164, u"000-0000"}};
  xls.cellFormats = {0, 14, 164};
  xls.sharedStrings = {u"short", u"ASCII then 한국어 across records", std::u16string(100, u'x')};
  xls.sstMaxPayload = 30;
  xls.sheets = {{u"Sheet", {}}};
  PutLabelSst(xls.sheets[0].cells, 0, 0, 1);
  PutNumber(xls.sheets[0].cells, 0, 1, 45292, 1);
  PutMulRk(xls.sheets[0].cells, 1, 0, {{0, 0x3FF00000}, {2, (1234567 << 2) | 2}});
  PutFormula(xls.sheets[0].cells, 2, 0, 0);
  PutBiffRecord(xls.sheets[0].cells, XlsType::kString, XlString(u"결과"));
  Write("xls", "writer", BuildWorkbookStream(xls));
  Write("cfb", "writer.xls", WriteXls(xls));

  std::vector<uint8_t> ppt =
      PptContainer(PptType::kDocument,
                   {PptContainer(PptType::kSlide, {PptTextChars(u"제목\r본문"), PptTextBytes("bytes")})});
  Write("ppt", "writer", ppt);
  Write("cfb", "writer.ppt", WritePpt(ppt));
}

}  // namespace

// Requires at least OUT_DIR. Writer seeds come first, then every document named after it, and the
// count is printed at the end.
int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUT_DIR [DOCUMENT...]\n", argv[0]);
    return 2;
  }
  outDir = argv[1];
  FromWriters();
  for (int i = 2; i < argc; ++i) FromDocument(argv[i]);
  std::printf("%d seed files in %s\n", written, outDir.string().c_str());
  return 0;
}
