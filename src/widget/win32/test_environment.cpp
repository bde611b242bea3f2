// Starts the toolkit once for a Windows test program, as the application does.
#include <gtest/gtest.h>

#include "widget/win32/toolkit.h"

namespace Corvan::Widget {
namespace {

class ToolkitEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { ASSERT_TRUE(InitToolkit({false, true}, u"CorvanWidgetTest", u"CorvanWidgetTest")); }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new ToolkitEnvironment);

}  // namespace
}  // namespace Corvan::Widget
