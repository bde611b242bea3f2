/*
 * Parses command-line words against a table of known options into value lists keyed by long name
 * plus positional words, and formats that table as aligned help lines. Parsing makes one pass.
 * After "--", and in query style for single-dash words after the first positional, words are
 * positional. Long options may carry "=value". An option that takes a value uses the next word. An
 * unknown long option, a value given to a flag, or a missing value ends parsing with a message.
 */
#include "cli/args.h"

#include <algorithm>

namespace Corvan::Cli {

std::optional<std::string> Arguments::Value(const std::string& name) const {
  auto it = options.find(name);
  // An absent name gives nothing. When an option is repeated the last value wins: --limit 3
  // --limit 5 gives "5".
  if (it == options.end() || it->second.empty()) return std::nullopt;
  return it->second.back();
}

namespace {

const OptionInfo* FindLong(std::span<const OptionInfo> known, std::string_view name) {
  for (const auto& s : known) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

const OptionInfo* FindShort(std::span<const OptionInfo> known, char c) {
  for (const auto& s : known) {
    if (s.shortName == c) return &s;
  }
  return nullptr;
}

}  // namespace

std::optional<Arguments> ParseArguments(std::span<const std::string> args, std::span<const OptionInfo> known,
                                        std::string& error, ArgumentStyle style) {
  Arguments out;
  bool optionsEnded = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // A single-dash word becomes a query word only once a positional word exists, so options
    // placed before the query's first word still parse.
    const bool queryWord =
        style == ArgumentStyle::Query && !out.positional.empty() && arg.size() >= 2 && arg[0] == '-' && arg[1] != '-';
    // Words without a leading dash are positional, and so are one-character words such as "-".
    if (optionsEnded || queryWord || arg.size() < 2 || arg[0] != '-') {
      out.positional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    const OptionInfo* option;
    std::optional<std::string> inlineValue;
    std::string shown = arg;
    if (arg[1] == '-') {
      std::string_view body = std::string_view(arg).substr(2);
      size_t eq = body.find('=');
      if (eq != std::string_view::npos) {
        inlineValue = std::string(body.substr(eq + 1));
        body = body.substr(0, eq);
        // Messages name the option without its value: --json=yes is shown as --json.
        shown = "--" + std::string(body);
      }
      option = FindLong(known, body);
    } else {
      // A single dash starts a short option only when one is known by that letter;
      // "-5", "-draft" and the like are words (a query excludes with a minus).
      option = arg.size() == 2 ? FindShort(known, arg[1]) : nullptr;
      if (!option) {
        out.positional.push_back(arg);
        continue;
      }
    }
    if (!option) {
      error = "unknown option '" + shown + "'";
      return std::nullopt;
    }
    // The entry is created before the checks below. A flag given twice holds two empty strings.
    std::vector<std::string>& values = out.options[option->name];
    if (option->valueName.empty()) {
      if (inlineValue) {
        error = "option '" + shown + "' takes no value";
        return std::nullopt;
      }
      values.push_back("");
      continue;
    }
    if (inlineValue) {
      values.push_back(*inlineValue);
    } else if (i + 1 < args.size()) {
      // The next word is taken as the value even if it starts with a dash: "--index --json" makes
      // "--json" the folder.
      values.push_back(args[++i]);
    } else {
      error = "option '" + shown + "' needs a value (" + option->valueName + ")";
      return std::nullopt;
    }
  }
  return out;
}

std::string OptionHelp(std::span<const OptionInfo> known) {
  std::vector<std::string> left;
  size_t width = 0;
  for (const auto& s : known) {
    std::string l = s.shortName ? std::string("-") + s.shortName + ", " : "    ";
    l += "--" + s.name;
    if (!s.valueName.empty()) l += " " + s.valueName;
    width = std::max(width, l.size());
    left.push_back(std::move(l));
  }
  std::string out;
  for (size_t i = 0; i < known.size(); ++i) {
    out += "  " + left[i] + std::string(width - left[i].size() + 2, ' ') + known[i].help + "\n";
  }
  return out;
}

}  // namespace Corvan::Cli
