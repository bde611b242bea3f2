// IListDataSource: the rows a ListView shows, supplied by the application.
//
// The list asks only for rows in [0, RowCount()) and only for what it paints,
// measures or searches, so a source may hold millions of rows. A returned text
// view must stay valid until the next call on the source. UI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "widget/canvas.h"

namespace Corvan::Widget::List {

class IListDataSource {
 public:
  virtual ~IListDataSource() = default;
  virtual int64_t RowCount() = 0;
  // Empty for rows or columns out of range.
  virtual std::u16string_view CellText(int64_t row, int32_t columnId) = 0;
  // An icon of `pixelSize` pixels square, or none.
  virtual std::shared_ptr<PixelImage> CellIcon(int64_t /*row*/, int32_t /*columnId*/, int32_t /*pixelSize*/) {
    return nullptr;
  }
};

}  // namespace Corvan::Widget::List
