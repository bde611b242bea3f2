// Console: what the command-line tool writes and reads, in UTF-8 everywhere.
//
// On Windows a real console gets UTF-16 through the console API (so Korean and
// Japanese show whatever the console code page is) and pipes get UTF-8 bytes. Colour
// is used only on a terminal, never when NO_COLOR is set, unless forced.
#pragma once

#include <string>
#include <string_view>

namespace Corvan::Cli {

enum class Style { Plain, Path, Match, Dim, Warning, Heading };
enum class ColorChoice { Auto, Always, Never };

class Console {
 public:
  Console();
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  void SetColor(ColorChoice choice);
  bool Color() const { return color_; }
  bool StdoutIsTerminal() const { return stdoutTerminal_; }
  bool StderrIsTerminal() const { return stderrTerminal_; }

  void Out(std::string_view utf8);
  void Err(std::string_view utf8);
  // `text` wrapped in the escape codes of `style` when colour is on.
  std::string Paint(std::string_view text, Style style) const;

  // A one-line status on a terminal's stderr, rewritten in place; nothing otherwise.
  void Progress(std::string_view line);
  void EndProgress();

  // One line from stdin without its line end; false at the end of input.
  bool ReadLine(std::string& line);

 private:
  void Write(int stream, std::string_view utf8);

  bool stdoutTerminal_ = false, stderrTerminal_ = false;
  bool color_ = false;
  bool progressShown_ = false;
};

}  // namespace Corvan::Cli
