/*
 * Starts a program with pipes on its standard input, output and error, feeds it the given input,
 * and collects both outputs until it ends or the time runs out. On Windows the pipes are created
 * and the child started under a process-wide mutex, extra environment variables are set in this
 * process only while the child is created, and two threads drain the outputs while the caller
 * polls the process every 50 ms. Elsewhere posix_spawn runs the program with a copied environment,
 * one thread writes the input, and poll reads both outputs against a deadline. In both, the exit
 * code is filled in only when the program ends by itself in time.
 */
#include "testing/process.h"

#include <chrono>
#include <mutex>
#include <thread>

#include "base/utf.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
// The parent's environment, copied into the child's before the extra variables are appended.
extern char** environ;
#endif

namespace Corvan::Testing {

#ifdef _WIN32
namespace {

std::wstring Wide(std::string_view utf8) {
  std::u16string w = Utf8ToUtf16(utf8);
  return std::wstring(w.begin(), w.end());
}

// Quotes one argument the way the C runtime splits a command line.
std::wstring Quote(const std::wstring& arg) {
  // An argument with no space, tab or quote passes unchanged; an empty one is still quoted so it
  // survives as an argument.
  if (!arg.empty() && arg.find_first_of(L" \t\"") == std::wstring::npos) return arg;
  std::wstring out = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes before a quote are doubled and one more is added to escape the quote;
    // backslashes before any other character stay as they were.
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out.push_back(c);
  }
  // Trailing backslashes are doubled so the closing quote is not escaped, e.g. `a b\` becomes `"a
  // b\\"`.
  out.append(backslashes * 2, L'\\');
  return out + L"\"";
}

// Stops when a read fails or returns nothing, which happens once no write end of the pipe remains
// open, that is when the child and its handles are gone.
void Drain(HANDLE h, std::string* into) {
  char buf[4096];
  DWORD got;
  while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0) into->append(buf, got);
}

}  // namespace

// A child inherits every inheritable handle that exists while it is created, so two
// threads starting children at once would hand each other's pipe ends over and keep
// them open; creating the pipes and the child is done one thread at a time.
std::mutex g_spawnMutex;

ProcessResult RunProcess(const std::vector<std::string>& args, const ProcessOptions& options) {
  ProcessResult result;
  std::unique_lock spawnLock(g_spawnMutex);
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  HANDLE outRead, outWrite, errRead, errWrite, inRead, inWrite;
  CreatePipe(&outRead, &outWrite, &sa, 0);
  CreatePipe(&errRead, &errWrite, &sa, 0);
  CreatePipe(&inRead, &inWrite, &sa, 0);
  // The parent's ends are made non-inheritable so the child holds only its own; if it inherited
  // inWrite, its standard input would never reach end of file.
  SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(inWrite, HANDLE_FLAG_INHERIT, 0);
  // The variables are set in this process so the child inherits them through the null environment
  // argument, and they are deleted again right after creation.
  for (const auto& [name, value] : options.environment)
    SetEnvironmentVariableW(Wide(name).c_str(), Wide(value).c_str());

  std::wstring command;
  for (const auto& a : args) command += (command.empty() ? L"" : L" ") + Quote(Wide(a));
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = inRead;
  si.hStdOutput = outWrite;
  si.hStdError = errWrite;
  PROCESS_INFORMATION pi{};
  // A new process group is made only when an interrupt flag is given, so the Ctrl+Break sent to
  // the child's id reaches its group and not this one.
  DWORD flags = options.interrupt ? CREATE_NEW_PROCESS_GROUP : 0;
  BOOL started = CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, flags, nullptr, nullptr, &si, &pi);
  for (const auto& [name, value] : options.environment) SetEnvironmentVariableW(Wide(name).c_str(), nullptr);
  // Closing the child's ends here lets the readers see end of file once the child exits.
  CloseHandle(outWrite);
  CloseHandle(errWrite);
  CloseHandle(inRead);
  spawnLock.unlock();
  if (!started) {
    CloseHandle(outRead);
    CloseHandle(errRead);
    CloseHandle(inWrite);
    return result;
  }
  // Readers start before the input is written, so a child filling its output pipe cannot block
  // while this thread blocks writing input.
  std::thread outReader(Drain, outRead, &result.out), errReader(Drain, errRead, &result.err);
  DWORD written;
  if (!options.input.empty()) WriteFile(inWrite, options.input.data(), DWORD(options.input.size()), &written, nullptr);
  CloseHandle(inWrite);
  // Only the 50 ms steps are counted toward the timeout, and the interrupt is sent at most once.
  DWORD waited = 0, wait = WAIT_TIMEOUT;
  bool interrupted = false;
  while (waited < options.timeoutMs && (wait = WaitForSingleObject(pi.hProcess, 50)) == WAIT_TIMEOUT) {
    waited += 50;
    if (options.interrupt && *options.interrupt && !interrupted) {
      GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, pi.dwProcessId);
      interrupted = true;
    }
  }
  // On timeout or wait failure the child is killed and exitCode stays -1; waiting for it to end
  // before joining lets the readers reach end of file.
  if (wait != WAIT_OBJECT_0) {
    TerminateProcess(pi.hProcess, 1);
    WaitForSingleObject(pi.hProcess, INFINITE);
  } else {
    DWORD code;
    GetExitCodeProcess(pi.hProcess, &code);
    result.exitCode = int(code);
  }
  outReader.join();
  errReader.join();
  CloseHandle(outRead);
  CloseHandle(errRead);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  return result;
}

#else

ProcessResult RunProcess(const std::vector<std::string>& args, const ProcessOptions& options) {
  ProcessResult result;
  int outPipe[2], errPipe[2], inPipe[2];
  // O_CLOEXEC keeps these pipe ends out of this and any other child; the dup2 actions give the
  // child its own copies on descriptors 0, 1 and 2 without that flag.
  if (pipe2(outPipe, O_CLOEXEC) || pipe2(errPipe, O_CLOEXEC) || pipe2(inPipe, O_CLOEXEC)) return result;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, inPipe[0], 0);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);

  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  for (const auto& [name, value] : options.environment) env.push_back(name + "=" + value);
  std::vector<char*> envp, argv;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  // The copy supplies the mutable char pointers posix_spawn takes; argv[0] is used as the path
  // with no search of PATH.
  std::vector<std::string> argCopy = args;
  for (auto& a : argCopy) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t pid;
  int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The child's ends are closed in the parent so reads end when the child's copies close.
  close(inPipe[0]);
  close(outPipe[1]);
  close(errPipe[1]);
  if (spawned != 0) {
    close(inPipe[1]);
    close(outPipe[0]);
    close(errPipe[0]);
    return result;
  }
  // Writing on its own thread keeps large input from stalling against unread output; SIGPIPE is
  // ignored for the whole process so a child that exits without reading cannot kill it, and a
  // failed write just stops the writing.
  std::thread writer([fd = inPipe[1], input = options.input] {
    signal(SIGPIPE, SIG_IGN);
    size_t done = 0;
    while (done < input.size()) {
      ssize_t w = write(fd, input.data() + done, input.size() - done);
      if (w <= 0) break;
      done += size_t(w);
    }
    close(fd);
  });
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(options.timeoutMs);
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  std::string* sinks[2] = {&result.out, &result.err};
  int open = 2;
  bool timedOut = false, interrupted = false;
  // Runs until both outputs reach end of file, reading at most one 4096-byte chunk from each ready
  // pipe per pass.
  while (open > 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    // On timeout the child gets SIGKILL and any pipe still open is closed after the loop.
    if (left.count() <= 0) {
      timedOut = true;
      kill(pid, SIGKILL);
      break;
    }
    if (options.interrupt && *options.interrupt && !interrupted) {
      kill(pid, SIGINT);
      interrupted = true;
    }
    // Waiting at most 50 ms at a time rechecks the interrupt flag and deadline; a zero or failed
    // poll just loops.
    if (poll(fds, 2, int(std::min<long long>(left.count(), 50))) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      // POLLHUP and POLLERR are read too, so the read that returns 0 or fails closes the pipe.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buf[4096];
      ssize_t got = read(fds[i].fd, buf, sizeof buf);
      if (got > 0) {
        sinks[i]->append(buf, size_t(got));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  for (auto& f : fds) {
    if (f.fd >= 0) close(f.fd);
  }
  writer.join();
  int status = 0;
  waitpid(pid, &status, 0);
  // A program ended by a signal, or killed on timeout, keeps exitCode -1.
  if (!timedOut && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  return result;
}

#endif

}  // namespace Corvan::Testing
