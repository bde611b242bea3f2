// A fresh folder on the real file system for one test, removed with all its
// contents when the object goes away.
#pragma once

#include <string>

#include "platform/env.h"

namespace Corvan::Testing {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::u16string& Path() const { return path_; }
  // Path() joined with `name` by the host's separator.
  std::u16string Join(std::u16string_view name) const;

 private:
  std::u16string path_;
};

}  // namespace Corvan::Testing
