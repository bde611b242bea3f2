/*
 * Tests the argument parser and help formatter against a small table: a value option, a flag
 * without a short name, a short flag and a numeric option.
 */
#include "cli/args.h"

#include <gtest/gtest.h>

namespace Corvan::Cli {
namespace {

const std::vector<OptionInfo> kKnown = {{"kind", 'k', "KIND", ""},
                                        {"json", 0, "", ""},
                                        {"help", 'h', "", ""},
                                        {"limit", 'n', "N", ""}};

TEST(Arguments, OptionsValuesAndPositionals) {
  std::string error;
  std::vector<std::string> args = {"report", "-k", "word",   "--json", "--limit=5",
                                   "-5",     "-x", "-draft", "--",     "--not-an-option"};
  // -5, -x and -draft match no known short option, so they stay positional. Everything after -- is
  // positional, even a word shaped like a long option.
  auto a = ParseArguments(args, kKnown, error);
  ASSERT_TRUE(a.has_value()) << error;
  EXPECT_EQ(a->Value("kind"), "word");
  EXPECT_TRUE(a->Has("json"));
  EXPECT_EQ(a->Value("limit"), "5");
  EXPECT_EQ(a->positional, (std::vector<std::string>{"report", "-5", "-x", "-draft", "--not-an-option"}));
  EXPECT_FALSE(a->Has("help"));
}

// In a query, "-r" after a word excludes the word r; before the first word it is still
// the option.
TEST(Arguments, AfterTheFirstQueryWordASingleDashWordIsAQueryWord) {
  std::string error;
  // The first -k comes before any word and takes hwp as its value. After "report", -k, -h and -n
  // are words, while --json is still read as an option.
  const std::vector<std::string> args = {"-k", "hwp", "report", "-k", "-h", "--json", "-n"};
  auto query = ParseArguments(args, kKnown, error, ArgumentStyle::Query);
  ASSERT_TRUE(query.has_value()) << error;
  EXPECT_EQ(query->Value("kind"), "hwp");
  EXPECT_TRUE(query->Has("json"));
  EXPECT_FALSE(query->Has("help"));
  EXPECT_EQ(query->positional, (std::vector<std::string>{"report", "-k", "-h", "-n"}));
  // In plain style, the same -k after a positional word is an option again.
  auto plain = ParseArguments(std::vector<std::string>{"folder", "-k", "hwp"}, kKnown, error);
  ASSERT_TRUE(plain.has_value()) << error;
  EXPECT_EQ(plain->Value("kind"), "hwp");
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
  // A flag without a short name gets four spaces in place of "-x, ", so its long name lines up
  // with the others.
  EXPECT_NE(help.find("      --json"), std::string::npos);
}

}  // namespace
}  // namespace Corvan::Cli
