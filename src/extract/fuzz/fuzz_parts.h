// Turns a fuzz input into a package of named parts, so that the format readers are
// fuzzed on their XML rather than on the ZIP container (which has a target of its
// own). The input is split at each "\xFF\xFE" into the contents of `names`, in order.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "testing/zip_writer.h"

namespace Corvan::Search::Fuzz {

inline std::vector<uint8_t> PackageOfParts(const uint8_t* data, size_t size, const std::vector<std::string>& names) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  Testing::ZipWriter zip;
  for (const std::string& name : names) {
    size_t cut = input.find("\xFF\xFE");
    zip.Add(name, std::string(input.substr(0, cut)), 0);
    if (cut == input.npos) break;
    input.remove_prefix(cut + 2);
  }
  return zip.Finish().bytes;
}

}  // namespace Corvan::Search::Fuzz
