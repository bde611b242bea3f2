// The dispatcher's compound-file branch: kinds corrected within the family, the
// encrypted XML package, and each binary reader reached through it.
#include <gtest/gtest.h>

#include "extract/extract.h"
#include "extract/reader_test_support.h"
#include "testing/cfb_writer.h"
#include "testing/doc_writer.h"
#include "testing/hwp_writer.h"
#include "testing/ppt_writer.h"
#include "testing/xls_writer.h"

namespace Corvan::Search {
namespace {

using namespace Testing;

// Each compound document is dispatched under a name kind from its own family, binary or XML form.
// The result kind must be the binary form and the text must be the document's own; for example, an
// HWP file named as HWPX reports Hwp.
TEST(ExtractCompound, EachFamilyRunsItsBinaryReader) {
  HwpDocument hwp;
  std::vector<uint8_t> section;
  PutHwpParagraph(section, 0, u"한글 문서\r");
  hwp.sections = {{u"Section0", section}};
  DocDocument doc;
  doc.pieces = {{u"워드 문서\r", false}};
  XlsWorkbook xls;
  xls.sheets = {{u"시트", {}}};
  PutLabel(xls.sheets[0].cells, 0, 0, u"셀");
  std::vector<uint8_t> ppt = WritePpt(PptTextChars(u"슬라이드"));
  struct Case {
    std::vector<uint8_t> bytes;
    DocKind nameKind;
    DocKind kind;
    std::u16string text;
  } cases[] = {
      {WriteHwp(hwp), DocKind::Hwp, DocKind::Hwp, u"한글 문서\n"},
      {WriteHwp(hwp), DocKind::Hwpx, DocKind::Hwp, u"한글 문서\n"},
      {WriteDoc(doc), DocKind::Docx, DocKind::Doc, u"워드 문서\n"},
      {WriteXls(xls), DocKind::Xlsx, DocKind::Xls, u"시트\n셀\n"},
      {ppt, DocKind::Ppt, DocKind::Ppt, u"슬라이드\n"},
  };
  for (const Case& c : cases) {
    Extracted d = Dispatch(c.bytes, c.nameKind);
    EXPECT_EQ(d.outcome, ExtractOutcome::Read);
    EXPECT_EQ(d.kind, c.kind);
    EXPECT_EQ(d.text, c.text);
  }
  // The extension chooses the family: a workbook named .doc is not a Word document.
  Extracted d = Dispatch(WriteXls(xls), DocKind::Doc);
  // With the kind Doc the workbook goes to ReadDoc, which finds no WordDocument stream. The result
  // is Damaged and the kind stays Doc.
  EXPECT_EQ(d.outcome, ExtractOutcome::Damaged);
  EXPECT_EQ(d.kind, DocKind::Doc);
}

// The stream contents are filler: only a root-level EncryptedPackage name matters. Every family
// kind, named in either form, reports Encrypted with its XML form.
TEST(ExtractCompound, EncryptedPackageIsAnEncryptedXmlDocument) {
  CfbWriter w;
  w.AddStream(u"EncryptionInfo", std::vector<uint8_t>(200, 1));
  w.AddStream(u"EncryptedPackage", std::vector<uint8_t>(5000, 2));
  std::vector<uint8_t> bytes = w.Finish();
  for (DocKind name : {DocKind::Docx, DocKind::Doc, DocKind::Xls, DocKind::Pptx}) {
    Extracted d = Dispatch(bytes, name);
    EXPECT_EQ(d.outcome, ExtractOutcome::Encrypted);
    EXPECT_EQ(d.kind, XmlForm(name));
  }
  // Deeper down it is just another stream.
  CfbWriter nested;
  nested.AddStream(u"Storage/EncryptedPackage", std::vector<uint8_t>(100, 2));
  Extracted d = Dispatch(nested.Finish(), DocKind::Docx);
  // The nested stream is not at the root, so the .docx name drops to Doc and ReadDoc finds no
  // WordDocument stream.
  EXPECT_EQ(d.outcome, ExtractOutcome::Damaged);
  EXPECT_EQ(d.kind, DocKind::Doc);
}

}  // namespace
}  // namespace Corvan::Search
