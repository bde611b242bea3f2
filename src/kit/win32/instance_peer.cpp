// A later start, for the single-instance tests:
//   kit_instance_peer ID [COUNT...]
// creates the SingleInstance of ID and prints "first" or "second", then sends one
// command of COUNT characters (PeerText) for each COUNT and prints "accepted" or
// "rejected" for each. One process for several sends: under Wine every start is slow.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kit/win32/single_instance.h"

namespace {

std::u16string Ascii(const char* s) { return std::u16string(s, s + std::char_traits<char>::length(s)); }

// Korean and Latin characters, so that the text is checked unit by unit.
std::u16string PeerText(size_t count) {
  std::u16string text;
  for (size_t i = 0; i < count; ++i) text.push_back(i % 3 == 0 ? char16_t(u'가' + i % 100) : char16_t(u'a' + i % 26));
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 9;
  Corvan::Widget::Kit::SingleInstance instance(Ascii(argv[1]));
  std::string answer = instance.IsFirst() ? "first" : "second";
  for (int i = 2; i < argc; ++i) {
    bool accepted = instance.Send(PeerText(std::strtoul(argv[i], nullptr, 10)), 5000);
    answer += accepted ? " accepted" : " rejected";
  }
  std::printf("%s\n", answer.c_str());
  return 0;
}
