// Shared by the fuzz targets of the binary readers: limits small enough to keep each
// run quick, and a helper that runs one reader on an opened compound file.
#pragma once

#include <string>

#include "extract/compound_file.h"
#include "extract/extract_types.h"

namespace Corvan::Search::Fuzz {

inline ExtractLimits Limits() {
  ExtractLimits limits;
  limits.maxPartBytes = 16u << 20;
  limits.maxTextUnits = 1u << 20;
  return limits;
}

template <typename Reader>
void RunReader(const CompoundFile& file, Reader read) {
  ExtractLimits limits = Limits();
  std::u16string text;
  TextSink sink(text, limits.maxTextUnits);
  ExtractContext context{limits, sink};
  read(file, context);
}

}  // namespace Corvan::Search::Fuzz
