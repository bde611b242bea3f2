// StoreStatus: why an index file could not be used. Either its bytes are damaged
// (they are not what the manifest promises; the index is replaced by a new one), or
// the platform refused the open, read or write for the reason it gave (the file is
// unavailable now: nothing is deleted and a later attempt may succeed). A plain value;
// copy it freely.
#pragma once

#include <string>
#include <string_view>

#include "platform/env.h"

namespace Corvan::Search {

class StoreStatus {
 public:
  StoreStatus() = default;  // ok
  static StoreStatus Damaged(std::u16string_view file) { return StoreStatus(Platform::IoStatus::Ok, true, file); }
  // The platform's status for `file`; IoStatus::Ok gives an ok status.
  static StoreStatus Io(Platform::IoStatus io, std::u16string_view file) {
    return io == Platform::IoStatus::Ok ? StoreStatus() : StoreStatus(io, false, file);
  }

  bool ok() const { return !damaged_ && io_ == Platform::IoStatus::Ok; }
  bool damaged() const { return damaged_; }
  Platform::IoStatus io() const { return io_; }
  const std::u16string& file() const { return file_; }

  // "disk full: FILE", "access denied: FILE", "damaged: FILE"; "ok" when ok.
  std::string ToString() const;

 private:
  StoreStatus(Platform::IoStatus io, bool damaged, std::u16string_view file)
      : io_(io), damaged_(damaged), file_(file) {}

  Platform::IoStatus io_ = Platform::IoStatus::Ok;
  bool damaged_ = false;
  std::u16string file_;
};

}  // namespace Corvan::Search
