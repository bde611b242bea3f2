// Command-line arguments in the usual style: "--name value", "--name=value", short
// "-x" flags, positional arguments, and "--" ending the options.
#pragma once

#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Corvan::Cli {

struct OptionInfo {
  std::string name;       // without the leading "--"
  char shortName = 0;     // 0 when there is none
  std::string valueName;  // empty for a flag without a value
  std::string help;
};

struct Arguments {
  std::map<std::string, std::vector<std::string>> options;  // by long name; flags hold ""
  std::vector<std::string> positional;

  bool Has(const std::string& name) const { return options.count(name) != 0; }
  // The last value given for `name`.
  std::optional<std::string> Value(const std::string& name) const;
};

// How single-dash words are read. Query: after the first positional argument (the
// first word of a query), a word starting with a single "-" is always positional, so
// "report -r" excludes the word r; long options still count anywhere.
enum class ArgumentStyle { Plain, Query };

// Parses `args` against `known`. On failure returns nothing and sets `error` to a
// one-line message such as "unknown option '--frob'".
std::optional<Arguments> ParseArguments(std::span<const std::string> args, std::span<const OptionInfo> known,
                                        std::string& error, ArgumentStyle style = ArgumentStyle::Plain);

// The option lines of a help text, aligned.
std::string OptionHelp(std::span<const OptionInfo> known);

}  // namespace Corvan::Cli
