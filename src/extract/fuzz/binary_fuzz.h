// Shared by the fuzz targets of the binary readers: limits small enough to keep each
// run quick, and helpers that run one reader on a compound file.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "extract/compound_file.h"
#include "extract/extract_types.h"
#include "testing/cfb_writer.h"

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

// Wraps the fuzzer's streams in a compound file and runs the reader on it.
template <typename Reader>
void RunReaderOnStreams(std::initializer_list<std::pair<std::u16string_view, Bytes>> streams, Reader read) {
  Testing::CfbWriter writer;
  for (const auto& [name, bytes] : streams) writer.AddStream(name, bytes);
  std::vector<uint8_t> file = writer.Finish();
  if (auto opened = CompoundFile::Open(file)) RunReader(*opened, read);
}

}  // namespace Corvan::Search::Fuzz
