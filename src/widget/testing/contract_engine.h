// The text engine the shared TextLayout contract tests run against. Each test
// program that compiles text_layout_contract_test.cpp defines it: the native
// tests with the deterministic fake, the Windows tests with DirectWrite.
#pragma once

#include <memory>

#include "widget/text_engine.h"

namespace Corvan::Widget::Testing {

std::shared_ptr<ITextEngine> ContractEngine();

// What the engine is known not to do; those tests are skipped, visibly.
struct ContractLimits {
  bool breaksLongWords = true;
};
ContractLimits ContractEngineLimits();

}  // namespace Corvan::Widget::Testing
