// A second start, for the single-instance tests:
//   kit_instance_peer probe ID         exit 3 when first, 2 when another instance runs
//   kit_instance_peer send ID COUNT    sends COUNT characters (PeerText); exit 0 when
//                                      accepted, 1 otherwise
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
  if (argc < 3) return 9;
  Corvan::Widget::Kit::SingleInstance instance(Ascii(argv[2]));
  std::string verb = argv[1];
  if (verb == "probe") return instance.IsFirst() ? 3 : 2;
  if (verb == "send" && argc == 4) return instance.Send(PeerText(std::strtoul(argv[3], nullptr, 10)), 5000) ? 0 : 1;
  return 9;
}
