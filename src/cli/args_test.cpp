#include "cli/args.h"

#include <gtest/gtest.h>

namespace Corvan::Cli {
namespace {

const std::vector<OptionInfo> kKnown = {
    {"kind", 'k', "KIND", ""}, {"json", 0, "", ""}, {"help", 'h', "", ""}, {"limit", 'n', "N", ""}};

TEST(Arguments, OptionsValuesAndPositionals) {
  std::string error;
  std::vector<std::string> args = {"report", "-k", "word", "--json", "--limit=5", "-5", "-x", "-draft", "--",
                                   "--not-an-option"};
  auto a = ParseArguments(args, kKnown, error);
  ASSERT_TRUE(a.has_value()) << error;
  EXPECT_EQ(a->Value("kind"), "word");
  EXPECT_TRUE(a->Has("json"));
  EXPECT_EQ(a->Value("limit"), "5");
  EXPECT_EQ(a->positional, (std::vector<std::string>{"report", "-5", "-x", "-draft", "--not-an-option"}));
  EXPECT_FALSE(a->Has("help"));
}

TEST(Arguments, ErrorsSayWhatIsWrong) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"--frob"}, "unknown option '--frob'"},
      {{"--kind"}, "option '--kind' needs a value (KIND)"},
      {{"--json=yes"}, "option '--json' takes no value"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseArguments(c.args, kKnown, error).has_value());
    EXPECT_EQ(error, c.error);
  }
}

TEST(Arguments, HelpLinesAlign) {
  std::string help = OptionHelp(kKnown);
  EXPECT_NE(help.find("  -k, --kind KIND"), std::string::npos);
  EXPECT_NE(help.find("      --json"), std::string::npos);
}

}  // namespace
}  // namespace Corvan::Cli
