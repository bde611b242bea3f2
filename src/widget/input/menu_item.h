// MenuItem: one entry of a pop-up menu: a command, a check or radio item, a
// separator or a submenu with its own items. A plain record; the menu that shows
// it may flip `checked` when the user chooses a check or radio item.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Corvan::Widget::Input {

enum class MenuItemKind : int32_t { Command = 0, Check = 1, Radio = 2, Separator = 3, Submenu = 4 };

struct MenuItem {
  MenuItemKind kind = MenuItemKind::Command;
  std::u16string text;      // '&' marks the access key
  std::u16string shortcut;  // shown right-aligned, e.g. "Ctrl+Z"
  // The command's id; an id in the icon font's private-use range (U+E000..U+F8FF)
  // is also drawn as that glyph before the text.
  int32_t id = 0;
  bool enabled = true;
  bool checked = false;
  int32_t radioGroup = 0;
  std::function<void()> action;
  std::vector<MenuItem> children;  // submenus

  static MenuItem Command(std::u16string text, int32_t id = 0, std::function<void()> action = {},
                          std::u16string shortcut = {}) {
    MenuItem item;
    item.text = std::move(text);
    item.id = id;
    item.action = std::move(action);
    item.shortcut = std::move(shortcut);
    return item;
  }
  static MenuItem Separator() {
    MenuItem item;
    item.kind = MenuItemKind::Separator;
    return item;
  }
  static MenuItem Submenu(std::u16string text, std::vector<MenuItem> children) {
    MenuItem item;
    item.kind = MenuItemKind::Submenu;
    item.text = std::move(text);
    item.children = std::move(children);
    return item;
  }
  // Enabled and not a separator: the pointer and the keys can make it hot.
  bool Selectable() const { return enabled && kind != MenuItemKind::Separator; }
  // Whether the id is drawn as an icon glyph.
  bool HasGlyph() const { return kind == MenuItemKind::Command && id >= 0xE000 && id <= 0xF8FF; }
};

}  // namespace Corvan::Widget::Input
