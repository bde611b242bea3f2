// The two controls of the search window's top bar that differ from the
// toolkit's: the search box, which hands Down and Escape to the window, and the
// filter list, which is marked while its filter narrows the search.
#pragma once

#include <functional>

#include "ui/result_rows.h"
#include "widget/input/combo_box.h"
#include "widget/input/text_box.h"

namespace Corvan::Search::App {

class SearchBox : public Toolkit::Input::TextBox {
 public:
  // Down and Escape (outside an IME composition); true when handled.
  std::function<bool()> onDown;
  std::function<bool()> onEscape;

  // True while the input method composes (the text holds the composition).
  bool Composing() const { return model().composition().active; }
  std::u16string ClassName() const override { return u"SearchBox"; }

 protected:
  bool OnKeyDown(const Toolkit::KeyEvent& e) override;
};

class FilterComboBox : public Toolkit::Input::ComboBox {
 public:
  void SetActive(bool active);
  bool active() const { return active_; }
  std::u16string ClassName() const override { return u"FilterComboBox"; }

 protected:
  void OnRenderOverlay(Toolkit::Canvas& canvas) override;

 private:
  bool active_ = false;
};

}  // namespace Corvan::Search::App
