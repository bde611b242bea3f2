#include <windows.h>

#include "widget/testing/contract_engine.h"
#include "widget/win32/dwrite_text_engine.h"

namespace Corvan::Widget::Testing {

std::shared_ptr<ITextEngine> ContractEngine() { return std::make_shared<DWriteTextEngine>(); }

// Wine's DirectWrite wraps whole words only, whatever the wrapping mode.
ContractLimits ContractEngineLimits() {
  bool wine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
  return {!wine};
}

}  // namespace Corvan::Widget::Testing
