// Running one format reader, or the dispatcher, on bytes in memory: the extraction
// tests' common step.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "extract/compound_file.h"
#include "extract/extract.h"
#include "extract/zip_archive.h"

namespace Corvan::Testing {

using Search::CompoundFile;
using Search::DocKind;
using Search::ExtractContext;
using Search::ExtractLimits;
using Search::ExtractOutcome;
using Search::TextSink;
using Search::ZipArchive;

struct Extracted {
  ExtractOutcome outcome = ExtractOutcome::NotReadable;
  DocKind kind = DocKind::None;
  std::u16string text;
};

// A binary-form reader on `bytes` opened as a compound file; Damaged when they do not
// open as one.
inline Extracted ReadCompound(const std::vector<uint8_t>& bytes,
                              ExtractOutcome (*read)(const CompoundFile&, ExtractContext&), ExtractLimits limits = {}) {
  Extracted e{ExtractOutcome::Damaged};
  auto file = CompoundFile::Open(bytes);
  if (!file) return e;
  TextSink sink(e.text, limits.maxTextUnits);
  ExtractContext context{limits, sink};
  e.outcome = read(*file, context);
  return e;
}

// An XML-form reader on `bytes`, which the test expects to open as a ZIP archive.
inline Extracted ReadZip(const std::vector<uint8_t>& bytes, ExtractOutcome (*read)(const ZipArchive&, ExtractContext&),
                         ExtractLimits limits = {}) {
  Extracted e;
  auto zip = ZipArchive::Open(bytes);
  EXPECT_TRUE(zip);
  if (!zip) return e;
  TextSink sink(e.text, limits.maxTextUnits);
  ExtractContext context{limits, sink};
  e.outcome = read(*zip, context);
  return e;
}

// The dispatcher on `bytes` of a file whose name gives `nameKind`.
inline Extracted Dispatch(const std::vector<uint8_t>& bytes, DocKind nameKind, ExtractLimits limits = {}) {
  Extracted e{ExtractOutcome::NotReadable, nameKind};
  TextSink sink(e.text, limits.maxTextUnits);
  ExtractContext context{limits, sink};
  e.outcome = Search::ExtractFromBytes(bytes, &e.kind, context);
  return e;
}

}  // namespace Corvan::Testing
