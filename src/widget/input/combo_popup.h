// ComboPopup: the drop-down list of a ComboBox: a popup window holding a Panel
// with one 32 DIP row per item, at most a given number of rows visible at once.
// A row under the pointer is highlighted; a left release on a row chooses it; the
// wheel scrolls three rows per notch. A press outside closes the popup.
//
// Owned by its ComboBox, which tells it what to show and learns through the
// callbacks what the user did. UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "widget/accessibility.h"
#include "widget/text_layout.h"
#include "widget/widget.h"
#include "widget/window_services.h"

namespace Corvan::Widget::Input {

class ComboPopup {
 public:
  static constexpr float kRowHeight = 32;
  static constexpr float kPadding = 4;

  class Panel : public Widget {
   public:
    explicit Panel(ComboPopup& popup) : popup_(popup) { SetRole(Role::List); }

    void SetItems(const std::vector<std::u16string>* items, int32_t visibleRows);
    void SetHighlight(int32_t index);
    int32_t highlight() const { return highlight_; }
    int32_t selected = -1;
    // The first row shown.
    int32_t topRow() const { return topRow_; }
    void ScrollIntoView(int32_t index);
    void ScrollBy(int32_t rows);
    // The row at local `y`, -1 outside the rows.
    int32_t RowAt(float y) const;
    int32_t visibleRows() const { return visibleRows_; }

    std::u16string ClassName() const override { return u"ComboPopup.Panel"; }

   protected:
    bool OnPointerMove(const PointerEvent& e) override;
    bool OnPointerDown(const PointerEvent& e) override;
    bool OnPointerUp(const PointerEvent& e) override;
    bool OnWheel(const WheelEvent& e) override;
    void OnRender(Canvas& canvas) override;
    void OnDpiChanged() override { layouts_.clear(); }
    void OnThemeChanged() override { layouts_.clear(); }

   private:
    int32_t Count() const { return items_ ? int32_t(items_->size()) : 0; }

    ComboPopup& popup_;
    const std::vector<std::u16string>* items_ = nullptr;
    int32_t visibleRows_ = 1;
    int32_t highlight_ = -1;
    int32_t topRow_ = 0;
    std::vector<TextLayout> layouts_;
  };

  // A row was chosen by the pointer.
  std::function<void(int32_t index)> onChosen;
  // Closed by a press outside or by losing the pointer.
  std::function<void()> onDismissed;

  // Shows `items` below `anchor` (screen pixels), `width` DIPs wide, with
  // `selected` highlighted. False when no popup could be made.
  bool Open(Host* owner, const std::vector<std::u16string>* items, int32_t selected, int32_t maxVisible, Rect anchor,
            float width);
  void Close();
  bool IsOpen() const { return surface_ && surface_->IsOpen(); }
  Panel* panel() const { return panel_; }
  IPopupSurface* surface() const { return surface_.get(); }

 private:
  std::unique_ptr<IPopupSurface> surface_;
  Panel* panel_ = nullptr;
};

}  // namespace Corvan::Widget::Input
