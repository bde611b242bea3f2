// Stack: visible children in a column (vertical) or a row, with a fixed gap.
#pragma once

#include "widget/widget.h"

namespace Corvan::Widget {

class Stack : public Widget {
 public:
  explicit Stack(bool vertical = true, float spacing = 0) : vertical_(vertical), spacing_(spacing) {}

  bool vertical() const { return vertical_; }
  float spacing() const { return spacing_; }
  std::u16string ClassName() const override { return u"Stack"; }

 protected:
  Size MeasureOverride(Size available) override;
  void ArrangeOverride(Size final) override;

 private:
  bool vertical_;
  float spacing_;
};

}  // namespace Corvan::Widget
