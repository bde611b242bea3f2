/*
 * Console sends all output through Write. On a Windows console, Write converts UTF-8 to UTF-16 for
 * WriteConsoleW; otherwise it writes the bytes with fwrite, and flushes each stderr write. Whether
 * each stream is a terminal is checked once, at construction, and SetColor sets the colour flag
 * from that. Out and Err both erase a pending progress line first, so ordinary output never lands
 * on the end of a status line. Err also flushes stdout, so buffered stdout text comes out before
 * the stderr text that follows it.
 */
#include "cli/console.h"

#include <cstdio>
#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#include <io.h>
#else
#include <unistd.h>
#endif

#include "base/utf.h"

namespace Corvan::Cli {
namespace {

#ifdef _WIN32
// Stream 1 means stdout, and any other number means stderr.
HANDLE StreamHandle(int stream) { return GetStdHandle(stream == 1 ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE); }

bool IsConsole(HANDLE h) {
  DWORD mode;
  return h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode);
}

// Escape codes work once the console interprets them; older consoles do not.
bool EnableEscapes(HANDLE h) {
  DWORD mode;
  // Turning on escape processing can fail on older consoles. SetColor then leaves colour off.
  return GetConsoleMode(h, &mode) && SetConsoleMode(h, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}
#endif

bool IsTerminal(int stream) {
#ifdef _WIN32
  return IsConsole(StreamHandle(stream));
#else
  // On POSIX the stream numbers 1 and 2 are the file descriptors themselves.
  return ::isatty(stream) == 1;
#endif
}

const char* Escape(Style style) {
  switch (style) {
    case Style::Path: return "\x1b[35m";
    case Style::Match: return "\x1b[1;31m";
    case Style::Dim: return "\x1b[2m";
    case Style::Warning: return "\x1b[33m";
    case Style::Heading: return "\x1b[1m";
    case Style::Plain: return "";
  }
  return "";
}

}  // namespace

// Both terminal flags are set in the initializer list, before SetColor reads stdoutTerminal_ in
// the body.
Console::Console() : stdoutTerminal_(IsTerminal(1)), stderrTerminal_(IsTerminal(2)) { SetColor(ColorChoice::Auto); }

// A status line still shown at destruction is erased, so the shell prompt starts on a clean line.
Console::~Console() { EndProgress(); }

void Console::SetColor(ColorChoice choice) {
  const char* noColor = std::getenv("NO_COLOR");
  // Always ignores both the terminal check and NO_COLOR, and Never always gives false. An empty
  // NO_COLOR counts as unset.
  bool wanted =
      choice == ColorChoice::Always || (choice == ColorChoice::Auto && stdoutTerminal_ && !(noColor && *noColor));
#ifdef _WIN32
  if (wanted && stdoutTerminal_) wanted = EnableEscapes(StreamHandle(1));
#endif
  color_ = wanted;
}

std::string Console::Paint(std::string_view text, Style style) const {
  // Plain style, empty text, or colour off returns the text unchanged. Otherwise every painted
  // piece ends with the reset code, so styles do not leak into the next piece.
  if (!color_ || style == Style::Plain || text.empty()) return std::string(text);
  return std::string(Escape(style)) + std::string(text) + "\x1b[0m";
}

void Console::Write(int stream, std::string_view utf8) {
#ifdef _WIN32
  HANDLE h = StreamHandle(stream);
  if (IsConsole(h)) {
    std::u16string wide = Utf8ToUtf16(utf8);
    DWORD written;
    WriteConsoleW(h, wide.data(), DWORD(wide.size()), &written, nullptr);
    return;
  }
#endif
  std::FILE* f = stream == 1 ? stdout : stderr;
  std::fwrite(utf8.data(), 1, utf8.size(), f);
  if (stream == 2) std::fflush(f);
}

void Console::Out(std::string_view utf8) {
  EndProgress();
  Write(1, utf8);
}

void Console::Err(std::string_view utf8) {
  EndProgress();
  std::fflush(stdout);
  Write(2, utf8);
}

void Console::Progress(std::string_view line) {
  if (!stderrTerminal_) return;
  // A carriage return plus erase-line rewrites the same row each time.
  std::string text = "\r\x1b[2K";
  text += line;
  Write(2, text);
  progressShown_ = true;
}

void Console::EndProgress() {
  if (!progressShown_) return;
  progressShown_ = false;
  Write(2, "\r\x1b[2K");
}

bool Console::ReadLine(std::string& line) {
  line.clear();
  std::fflush(stdout);
#ifdef _WIN32
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode;
  if (GetConsoleMode(in, &mode)) {
    std::u16string wide;
    for (;;) {
      wchar_t c;
      DWORD got = 0;
      // At end of input, a partly read line still counts as a line, and false comes only when
      // nothing was read.
      if (!ReadConsoleW(in, &c, 1, &got, nullptr) || got == 0) return !wide.empty();
      if (c == L'\n') break;
      if (c != L'\r') wide.push_back(char16_t(c));
    }
    line = Utf16ToUtf8(wide);
    return true;
  }
#endif
  int c;
  bool any = false;
  while ((c = std::fgetc(stdin)) != EOF) {
    any = true;
    if (c == '\n') break;
    line.push_back(char(c));
  }
  // From a pipe or file, a trailing carriage return is dropped, so CRLF input gives the same line
  // as LF input.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return any;
}

}  // namespace Corvan::Cli
