// MenuPanel: the contents of one open menu level: its rows laid out and painted,
// the hot row highlighted. It only shows; the MenuSession decides what the
// pointer and the keys do with it.
//
// The panel reads the items it was given for as long as it lives (the session
// keeps them alive and unchanged while the level is open). UI thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "widget/input/menu_item.h"
#include "widget/text_layout.h"
#include "widget/widget.h"

namespace Corvan::Widget::Input {

class MenuPanel : public Widget {
 public:
  static constexpr float kTop = 4;
  static constexpr float kRowHeight = 32;
  static constexpr float kSeparatorHeight = 9;
  static constexpr float kTextLeft = 40;
  static constexpr float kMinWidth = 160;

  MenuPanel(const std::vector<MenuItem>* items, int32_t level, bool showAccessKeys);

  const std::vector<MenuItem>& items() const { return *items_; }
  int32_t level() const { return level_; }
  void SetHot(int32_t index);
  int32_t hot() const { return hot_; }
  void SetDrawsBackground(bool draws);
  // The items changed (checked flags); the panel paints them again.
  void ItemsChanged();

  // The size of the laid-out panel.
  Size PanelSize();
  // The row at local `y`, -1 above, below or between rows.
  int32_t RowAt(float y);
  // The row's rectangle in local coordinates (full panel width).
  Rect RowRect(int32_t index);

  bool IsTabStop() const override { return false; }
  std::u16string ClassName() const override { return u"MenuPanel"; }

 protected:
  Size MeasureOverride(Size available) override;
  void OnRender(Canvas& canvas) override;
  void OnThemeChanged() override { InvalidateRows(); }
  void OnDpiChanged() override { InvalidateRows(); }

 private:
  struct Row {
    float top = 0;
    float height = 0;
    TextLayout text;
    TextLayout shortcut;
    float textWidth = 0;
    float shortcutWidth = 0;
    int32_t accessKeyIndex = -1;
  };
  void EnsureRows();
  void InvalidateRows();
  void PaintRow(Canvas& canvas, const MenuItem& item, Row& row);

  const std::vector<MenuItem>* items_;
  int32_t level_;
  bool showAccessKeys_;
  bool drawsBackground_ = false;
  int32_t hot_ = -1;
  std::vector<Row> rows_;
  float width_ = 0;
  float height_ = 0;
  bool rowsValid_ = false;
};

}  // namespace Corvan::Widget::Input
