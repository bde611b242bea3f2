/*
 * Binds the contract tests to the fake engine, with default limits, so long-word breaking is
 * expected.
 */
#include "widget/testing/contract_engine.h"
#include "widget/testing/fake_text_engine.h"

namespace Corvan::Widget::Testing {

std::shared_ptr<ITextEngine> ContractEngine() { return std::make_shared<FakeTextEngine>(); }
ContractLimits ContractEngineLimits() { return {}; }

}  // namespace Corvan::Widget::Testing
