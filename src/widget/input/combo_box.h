// ComboBox: a drop-down selector over a list of strings, optionally editable.
//
// The box shows the selected item; its list opens in a ComboPopup below it (at
// most maxVisibleItems rows) by click, Alt+Down, F4, or Space and Enter. While the
// list is open it has the keyboard (through the input router): the arrows move the
// highlight, Enter chooses, Escape closes. Closed, the arrows step through the
// items and typed characters search them as a list does. An editable box holds a
// TextBox for free text; its drop-down button sits at the right end.
//
// onSelectionChanged runs on every change of the selected index, whoever made it
// (SetItems and SetSelected included). UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "widget/input/combo_popup.h"
#include "widget/input/text_box.h"
#include "widget/input_router.h"
#include "widget/list/type_ahead.h"
#include "widget/text_layout.h"
#include "widget/widget.h"

namespace Corvan::Widget::Input {

class ComboBox : public Widget {
 public:
  static constexpr float kButtonWidth = 30;
  static constexpr char32_t kChevronGlyph = 0xE70D;

  ComboBox();
  ~ComboBox() override;

  // Closes the list; a selected index beyond the new items becomes -1.
  void SetItems(std::vector<std::u16string> items);
  const std::vector<std::u16string>& items() const { return items_; }
  // -1 clears; other indexes outside the items are ignored.
  void SetSelected(int32_t index);
  int32_t Selected() const { return selected_; }
  // The text of the selected item, empty for none.
  std::u16string SelectedText() const;
  void SetEditable(bool editable);
  bool editable() const { return textBox_ != nullptr; }
  // The inner text box of an editable box, null otherwise. The combo box uses its
  // onFocusLost to close the list.
  TextBox* textBox() const { return textBox_; }
  // A non-editable box opens its list on Home, End and the arrows.
  void SetOpensOnNavigation(bool opens) { opensOnNavigation_ = opens; }
  void SetMaxVisibleItems(int32_t count) { maxVisibleItems_ = std::max(1, count); }

  void Open();
  void Close();
  bool IsOpen() const { return open_; }
  ComboPopup& popup() { return popup_; }

  std::function<void(int32_t index)> onSelectionChanged;

  bool IsFocusable() const override { return !editable(); }
  Widget* HitTest(Point local) override;
  std::u16string ClassName() const override { return u"ComboBox"; }
  std::u16string AccessValue() const override { return SelectedText(); }
  int32_t AccessExpandState() const override { return open_ ? 1 : 0; }

 protected:
  bool OnPointerDown(const PointerEvent& e) override;
  bool OnPointerUp(const PointerEvent& e) override;
  bool OnKeyDown(const KeyEvent& e) override;
  bool OnChar(const CharEvent& e) override;
  void OnFocusChanged(bool focused) override;
  void OnVisualStateChanged() override { InvalidateVisual(); }
  void OnThemeChanged() override { layout_ = {}; }
  void OnDpiChanged() override { layout_ = {}; }
  void OnDetached() override { Close(); }
  Size MeasureOverride(Size available) override;
  void ArrangeOverride(Size final) override;
  void OnRender(Canvas& canvas) override;
  void OnRenderOverlay(Canvas& canvas) override;

 private:
  Rect ButtonArea() const;
  void Toggle();
  void Choose(int32_t index);
  bool OnPopupKey(const KeyEvent& e);
  bool OnPopupChar(const CharEvent& e);
  // Type-ahead over the items from `current`; the match, or -1.
  int32_t TypeAhead(char32_t c, int32_t current);
  double NowMs() const;

  std::vector<std::u16string> items_;
  int32_t selected_ = -1;
  TextBox* textBox_ = nullptr;
  bool opensOnNavigation_ = false;
  int32_t maxVisibleItems_ = 8;
  bool open_ = false;
  ComboPopup popup_;
  InputRouter::Registration keyboard_;
  List::TypeAheadSearch typeAhead_{1000};
  TextLayout layout_;
  float layoutWidth_ = -1;
};

}  // namespace Corvan::Widget::Input
