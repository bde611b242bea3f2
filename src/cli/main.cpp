// The entry of the `corvan` executable: arguments as UTF-8, then Cli::Run.
#include <string>
#include <vector>

#include "base/utf.h"
#include "cli/cli.h"

#ifdef _WIN32
#include <windows.h>  // first: the headers below need its types

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#endif

int main(int argc, char** argv) {
  std::vector<std::string> args;
#ifdef _WIN32
  // The narrow arguments are in the ANSI code page; the wide ones hold every name.
  (void)argc;
  (void)argv;
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  for (int i = 1; wide && i < count; ++i) {
    std::wstring_view w = wide[i];
    args.push_back(Corvan::Utf16ToUtf8(std::u16string(w.begin(), w.end())));
  }
  LocalFree(wide);
  // Output into pipes and files is UTF-8 with "\n" line ends, as on every system.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  _setmode(_fileno(stdin), _O_BINARY);
#else
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
#endif
  Corvan::Cli::Console console;
  return Corvan::Cli::Run(args, console);
}
