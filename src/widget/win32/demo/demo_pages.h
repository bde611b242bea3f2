// The demo program's pages for the input controls, one per control family: text
// boxes, menus, combo boxes, standard dialogs and toasts, in English, Korean or
// Japanese. Each page can also open its popup, dialog or toast by itself, for
// screenshots.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "widget/input/context_menu.h"
#include "widget/toolkit_text.h"
#include "widget/widget.h"

namespace Corvan::Widget {
class Window;
namespace Input {
class ComboBox;
}
}  // namespace Corvan::Widget

namespace Corvan::Widget::Demo {

enum class Page { Overview, Text, Menus, Combo, Dialogs, Toasts };

// The page named `name` ("overview", "text", "menus", "combo", "dialogs",
// "toasts"), nullopt for another name.
std::optional<Page> PageNamed(const std::string& name);

class Pages {
 public:
  Pages(Window& window, UiLanguage language);
  ~Pages();

  // The navigation captions, in page order.
  std::vector<std::u16string> Titles() const;
  // The content of a page other than the overview.
  std::unique_ptr<Widget> Build(Page page);
  // Opens the page's menu, list, dialog or toast as a person would. Dialogs run
  // modally, so this returns only after they closed.
  void Open(Page page);
  // The screen rectangle (pixels) to capture once everything opened is on the
  // screen, else nullopt (it then asks for the frames it waits for).
  std::optional<Rect> ShotArea(Page page);

 private:
  std::unique_ptr<Widget> TextPage();
  std::unique_ptr<Widget> MenuPage();
  std::unique_ptr<Widget> ComboPage();
  std::unique_ptr<Widget> DialogPage();
  std::unique_ptr<Widget> ToastPage();
  void ShowMenu(bool fromKeyboard);
  int32_t RunQuestion();
  uint64_t ShowToast(int severity, double displayTime);

  Window& window_;
  UiLanguage language_;
  Input::ContextMenu menu_;
  Widget* menuAnchor_ = nullptr;
  Input::ComboBox* combo_ = nullptr;
  Host* dialogHost_ = nullptr;
  uint64_t toast_ = 0;
};

}  // namespace Corvan::Widget::Demo
