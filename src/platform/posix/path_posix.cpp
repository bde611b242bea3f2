/*
 * Makes a POSIX path absolute by joining it to the working directory and normalising it; if the
 * path is already absolute, or getcwd fails, it is only normalised.
 */
#include <unistd.h>

#include <string>

#include "platform/path.h"
#include "platform/posix/native_path.h"

namespace Corvan::Platform {

std::u16string AbsolutePath(std::u16string_view path) {
  if (path.starts_with(u"/")) return NormalizePath(path, PathStyle::Posix);
  std::string cwd(4096, '\0');
  if (!::getcwd(cwd.data(), cwd.size())) return NormalizePath(path, PathStyle::Posix);
  // getcwd writes a NUL-terminated string, so the 4096-byte buffer is cut at the first NUL.
  cwd.resize(cwd.find('\0'));
  return NormalizePath(JoinPath(FromNativeName(cwd), path, PathStyle::Posix), PathStyle::Posix);
}

}  // namespace Corvan::Platform
