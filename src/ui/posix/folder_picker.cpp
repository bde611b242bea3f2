#include "ui/folder_list.h"

namespace Corvan::Search::App {

// There is no system folder chooser outside Windows; only an installed picker answers.
std::optional<std::u16string> SystemPickFolder(::Corvan::Widget::Host*, const std::u16string&, const std::u16string&) {
  return std::nullopt;
}

}  // namespace Corvan::Search::App
