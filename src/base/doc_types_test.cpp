/*
 * Checks the family mapping in both directions, that a form already in place maps to itself, and
 * that Text and None stay unchanged.
 */
#include "base/doc_types.h"

#include <gtest/gtest.h>

namespace Corvan::Search {
namespace {

TEST(DocKind, Families) {
  EXPECT_EQ(XmlForm(DocKind::Doc), DocKind::Docx);
  EXPECT_EQ(XmlForm(DocKind::Docx), DocKind::Docx);
  EXPECT_EQ(BinaryForm(DocKind::Hwpx), DocKind::Hwp);
  EXPECT_EQ(BinaryForm(DocKind::Ppt), DocKind::Ppt);
  EXPECT_EQ(XmlForm(DocKind::Text), DocKind::Text);
  EXPECT_EQ(BinaryForm(DocKind::None), DocKind::None);
}

}  // namespace
}  // namespace Corvan::Search
