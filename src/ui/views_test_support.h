// Helpers for driving the views' widget trees in tests: finding widgets by
// automation id and clicking them.
#pragma once

#include <string_view>

#include "widget/testing/test_host.h"
#include "widget/widget.h"

namespace Corvan::Search::App::Testing {

// The first widget in pre-order below `root` (itself included) with `id`, or null.
inline ::Corvan::Widget::Widget* FindById(::Corvan::Widget::Widget* root, std::u16string_view id) {
  if (!root) return nullptr;
  if (root->AccessAutomationId() == id) return root;
  for (::Corvan::Widget::Widget* child : root->Children()) {
    if (auto* found = FindById(child, id)) return found;
  }
  return nullptr;
}

template <class T>
T* FindById(::Corvan::Widget::Host& host, std::u16string_view id) {
  return dynamic_cast<T*>(FindById(host.root(), id));
}

// Lays the host out and clicks the middle of `widget`.
inline void ClickOn(::Corvan::Widget::Testing::TestHost& host, ::Corvan::Widget::Widget* widget) {
  host.Layout();
  ::Corvan::Widget::Size size = widget->size();
  host.Click(widget->LocalToWindow({size.width / 2, size.height / 2}));
}

}  // namespace Corvan::Search::App::Testing
