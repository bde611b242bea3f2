// ASCII case for names that are compared the same way on every system (extensions,
// archive entry names, language tags): only "A"-"Z" change; every other byte or unit,
// non-ASCII letters included, is kept.
#pragma once

#include <string>

namespace Corvan {

template <typename Unit>
constexpr Unit AsciiLower(Unit c) {
  return c >= Unit('A') && c <= Unit('Z') ? Unit(c + ('a' - 'A')) : c;
}

template <typename Unit>
std::basic_string<Unit> AsciiLowered(std::basic_string<Unit> text) {
  for (Unit& c : text) c = AsciiLower(c);
  return text;
}

}  // namespace Corvan
