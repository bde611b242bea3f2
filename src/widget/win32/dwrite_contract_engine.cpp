#include "widget/testing/contract_engine.h"
#include "widget/win32/dwrite_text_engine.h"
#include "widget/win32/win32_util.h"

namespace Corvan::Widget::Testing {

std::shared_ptr<ITextEngine> ContractEngine() { return std::make_shared<DWriteTextEngine>(); }

// Wine's DirectWrite wraps whole words only, whatever the wrapping mode.
ContractLimits ContractEngineLimits() { return {!Detail::RunningUnderWine()}; }

}  // namespace Corvan::Widget::Testing
