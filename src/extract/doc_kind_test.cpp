/*
 * Checks KindOf over a table of paths: both separators, mixed case, lock files, extensions of 12
 * and 13 characters, trailing dots and separators, a dot in a folder name, a Korean file name and
 * a non-ASCII extension.
 */
#include "extract/doc_kind.h"

#include <gtest/gtest.h>

#include "base/utf.h"

namespace Corvan::Search {
namespace {

TEST(KindOf, NamesAndExtensions) {
  struct Case {
    std::u16string_view path;
    DocKind kind;
  } cases[] = {
      {u"C:\\Work\\report.DOCX", DocKind::Docx},
      {u"/home/a/plan.hwp", DocKind::Hwp},
      {u"C:\\a/b\\sheet.XlSm", DocKind::Xlsx},
      {u"deck.pps", DocKind::Ppt},
      {u"form.potx", DocKind::Pptx},
      {u"notes.txt", DocKind::Text},
      {u"lib.c++", DocKind::Text},
      {u"Dockerfile.dockerfile", DocKind::Text},
      {u"C:\\repo\\.gitignore", DocKind::Text},  // the whole name is the extension
      {u"x.editorconfig", DocKind::Text},        // 12 characters
      {u"C:\\Work\\~$report.docx", DocKind::None},
      {u"archive.tar.gz", DocKind::None},
      {u"README", DocKind::None},
      {u"C:\\dir.txt\\README", DocKind::None},  // a dot in a folder name does not count
      {u"name.", DocKind::None},
      {u"x.abcdefghijklm", DocKind::None},  // 13 characters
      {u"C:\\folder\\", DocKind::None},
      {u"", DocKind::None},
      {u"paper.pdf", DocKind::Pdf},
      {u"SCAN.PDF", DocKind::Pdf},
      {u"보고서.HWPX", DocKind::Hwpx},
      {u"x.t\u00c5t", DocKind::None},
  };
  // The path goes into the failure message as UTF-8 so a failing row names itself.
  for (const auto& c : cases) EXPECT_EQ(KindOf(c.path), c.kind) << Utf16ToUtf8(c.path);
}

}  // namespace
}  // namespace Corvan::Search
