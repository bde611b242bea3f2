// The real registry behind IRegistry (Windows only). The object is stateless and
// lives for the whole process; keys it opens may be used on any one thread.
#pragma once

#include "kit/registry.h"

namespace Corvan::Widget::Kit {

IRegistry& SystemRegistry();

}  // namespace Corvan::Widget::Kit
