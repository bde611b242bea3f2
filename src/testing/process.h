// Runs a program to its end for a test, capturing what it writes.
#pragma once

#include <atomic>
#include <string>
#include <utility>
#include <vector>

namespace Corvan::Testing {

struct ProcessResult {
  int exitCode = -1;  // -1 when it could not be started or was killed on timeout
  std::string out, err;
};

struct ProcessOptions {
  std::string input;                                             // written to its standard input, which is then closed
  std::vector<std::pair<std::string, std::string>> environment;  // added to this process's
  unsigned timeoutMs = 120000;
  // When this becomes true the program is interrupted as by Ctrl+C (SIGINT; on
  // Windows a Ctrl+Break to its own process group).
  const std::atomic<bool>* interrupt = nullptr;
};

// `args[0]` is the program's path; arguments are UTF-8.
ProcessResult RunProcess(const std::vector<std::string>& args, const ProcessOptions& options = {});

}  // namespace Corvan::Testing
