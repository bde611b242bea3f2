#include "platform/posix/native_path.h"

#include "base/utf.h"

namespace Corvan::Platform {

std::string ToNativePath(std::u16string_view path) {
  std::string out;
  out.reserve(path.size());
  size_t run = 0;
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size() && !(path[i] >= 0xDC80 && path[i] <= 0xDCFF &&
                             (i == 0 || !IsHighSurrogate(path[i - 1])))) {
      continue;
    }
    AppendUtf8(path.substr(run, i - run), out);
    if (i < path.size()) out.push_back(char(path[i] - 0xDC00));
    run = i + 1;
  }
  return out;
}

std::u16string FromNativeName(std::string_view name) {
  std::u16string out;
  out.reserve(name.size());
  size_t i = 0;
  while (i < name.size()) {
    char32_t cp;
    size_t n = Utf8SequenceLength(name.substr(i), &cp);
    if (n == 0) {
      out.push_back(char16_t(0xDC00 + static_cast<unsigned char>(name[i])));
      ++i;
      continue;
    }
    if (cp < 0x10000) {
      out.push_back(char16_t(cp));
    } else {
      out.push_back(char16_t(0xD800 + ((cp - 0x10000) >> 10)));
      out.push_back(char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    }
    i += n;
  }
  return out;
}

}  // namespace Corvan::Platform
