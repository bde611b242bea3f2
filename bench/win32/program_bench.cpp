// corvan_bench_program: CorvanSearch.exe from the outside, under Wine with an X
// display. It generates a folder of small text documents and other files, starts
// the program on it in automation mode, waits (through later starts' "search"
// commands) until the index is complete, reports the idle program's memory, then
// ends it and measures cold starts over the finished index: from process creation
// to the trace line of the search window's first presented frame.
//
//   corvan_bench_program [DOCUMENTS [NAMES [STARTS]]]   defaults 100000 1000000 3
//
//   source scripts/env.sh
//   xvfb-run -a wine build/windows/bin/corvan_bench_program.exe 20000 200000
#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Copies each char into one wchar_t, so only ASCII text comes out right; a multi-byte UTF-8 path
// would not become its UTF-16 characters.
std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// Holds the bench's work folder, where the trace file lives, and the variables each launched
// instance gets; all methods are const, and the trace is reread from disk on every query.
struct Program {
  fs::path root;
  std::vector<std::pair<std::wstring, std::wstring>> environment;

  // CORVAN_SEARCH_EXE is given at build time; a Unix path is put under Wine's Z: drive, so
  // "/build/bin/CorvanSearch.exe" becomes "Z:\build\bin\CorvanSearch.exe".
  std::wstring Exe() const {
    std::string path = CORVAN_SEARCH_EXE;
    if (!path.empty() && path[0] == '/') path = "Z:" + path;
    std::replace(path.begin(), path.end(), '/', '\\');
    return Wide(path);
  }

  // The variables are set in this process's own environment, and a null environment block makes
  // the child inherit them. The command line goes in as a writable buffer because CreateProcessW
  // may change it. A failed start ends the bench with code 2; the thread handle is closed at once,
  // and the caller must close hProcess.
  PROCESS_INFORMATION Launch(const std::wstring& args) const {
    std::wstring command = L"\"" + Exe() + L"\" " + args;
    for (const auto& [name, value] : environment) SetEnvironmentVariableW(name.c_str(), value.c_str());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
      std::fprintf(stderr, "cannot start %ls\n", Exe().c_str());
      std::exit(2);
    }
    CloseHandle(info.hThread);
    return info;
  }

  // Waits at most 60 s; a process still running then reports STILL_ACTIVE, and a failed query
  // leaves the code at 1.
  DWORD Run(const std::wstring& args) const {
    PROCESS_INFORMATION info = Launch(args);
    WaitForSingleObject(info.hProcess, 60000);
    DWORD code = 1;
    GetExitCodeProcess(info.hProcess, &code);
    CloseHandle(info.hProcess);
    return code;
  }

  // A missing trace file gives an empty list; binary mode leaves each line's bytes as written.
  std::vector<std::string> Trace() const {
    std::ifstream in(root / "trace.txt", std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // Matches whole lines only, so the wanted text must be the entire line.
  bool Traced(const std::string& line) const {
    std::vector<std::string> lines = Trace();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  // Walks from the newest line back and returns what follows "; status " on the last "results "
  // line, e.g. "results 0; status 20000 indexed" gives "20000 indexed"; no such line gives an
  // empty string.
  std::string LastStatus() const {
    std::vector<std::string> lines = Trace();
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
      size_t at = it->find("; status ");
      if (it->starts_with("results ") && at != std::string::npos) return it->substr(at + 9);
    }
    return {};
  }
};

// Documents go 1,000 to a folder (d0, d1, ...) and other files 2,000 to a folder (n0, ...). A
// folder is created only at the first index of its group, so the loops must run upward from 0.
// Document 1234 lands in d1\doc1234.txt with words[4] and words[3]. The other files are empty: the
// temporary stream creates the file and closes it.
void Generate(const fs::path& docs, int documents, int names) {
  const char* words[] = {"budget", "report", "meeting", "schedule", "예산", "보고서", "회의록", "予算", "会議", "計画"};
  for (int i = 0; i < documents; ++i) {
    fs::path folder = docs / ("d" + std::to_string(i / 1000));
    if (i % 1000 == 0) fs::create_directories(folder);
    std::ofstream out(folder / ("doc" + std::to_string(i) + ".txt"), std::ios::binary);
    out << words[i % 10] << " " << words[(i / 10) % 10] << " item" << i << " of the generated set\n";
  }
  for (int i = 0; i < names; ++i) {
    fs::path folder = docs / ("n" + std::to_string(i / 2000));
    if (i % 2000 == 0) fs::create_directories(folder);
    std::ofstream(folder / ("file" + std::to_string(i) + ".bin"), std::ios::binary);
  }
}

// The condition is tested before the deadline, so one that already holds succeeds even with zero
// seconds; otherwise it polls every 5 ms.
template <typename F>
bool WaitFor(F condition, int seconds) {
  auto end = Clock::now() + std::chrono::seconds(seconds);
  while (!condition()) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace

// atoi turns a non-numeric argument into 0.
int main(int argc, char** argv) {
  int documents = argc > 1 ? std::atoi(argv[1]) : 100000;
  int names = argc > 2 ? std::atoi(argv[2]) : 1000000;
  int starts = argc > 3 ? std::atoi(argv[3]) : 3;

  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  Program program;
  // The process id keeps concurrent runs from sharing a folder, settings key or instance.
  program.root = fs::path(temp) / ("corvan-bench-program-" + std::to_string(GetCurrentProcessId()));
  fs::create_directories(program.root);
  fs::path docs = program.root / "docs";
  std::wstring key = L"Software\\CorvanSearchBench" + std::to_wstring(GetCurrentProcessId());
  program.environment = {{L"CORVAN_SEARCH_SETTINGS_KEY", key},
                         {L"CORVAN_SEARCH_PARK", L"1"},
                         {L"CORVAN_SEARCH_INSTANCE", L"bench" + std::to_wstring(GetCurrentProcessId())},
                         {L"CORVAN_SEARCH_INDEX", (program.root / "index").wstring()},
                         {L"CORVAN_SEARCH_TRACE", (program.root / "trace.txt").wstring()}};
  HKEY settings;
  RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &settings, nullptr);
  DWORD zero = 0;
  RegSetValueExW(settings, L"AllDisks", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&zero), sizeof zero);
  // REG_MULTI_SZ needs each string's terminator plus one more for the list, hence the two nulls
  // counted in the size.
  std::wstring folders = docs.wstring() + std::wstring(2, L'\0');
  RegSetValueExW(settings, L"Folders", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(folders.data()),
                 DWORD(folders.size() * sizeof(wchar_t)));
  RegCloseKey(settings);

  auto generating = Clock::now();
  Generate(docs, documents, names);
  std::printf("generated %d documents and %d other files in %.1f s\n", documents, names,
              std::chrono::duration<double>(Clock::now() - generating).count());

  auto indexing = Clock::now();
  // This first instance does the indexing and stays running; whether "started" appeared in time is
  // not checked.
  PROCESS_INFORMATION first = program.Launch(L"--tray");
  WaitFor([&] { return program.Traced("started"); }, 120);
  // Each poll starts a second instance with a search command, which can take up to Run's 60 s, and
  // the instance's traced status is read back; the 3600 s limit is only checked between polls.
  bool complete = WaitFor(
      [&] {
        program.Run(L"--command \"search zzzz\"");
        return program.LastStatus().find(" indexed") != std::string::npos;
      },
      3600);
  std::printf("index complete: %s after %.1f s (%s)\n", complete ? "yes" : "no",
              std::chrono::duration<double>(Clock::now() - indexing).count(), program.LastStatus().c_str());
  // Idle: the window hidden again, the indexer only watching; a few seconds for
  // the writer's last flush.
  program.Run(L"--command \"close\"");
  std::this_thread::sleep_for(std::chrono::seconds(5));
  PROCESS_MEMORY_COUNTERS_EX memory{};
  // The extended struct is passed with its own size so PrivateUsage gets filled; the cast fits the
  // function's base-struct parameter.
  if (GetProcessMemoryInfo(first.hProcess, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof memory)) {
    std::printf("idle memory: working set %.1f MB, private %.1f MB\n", memory.WorkingSetSize / 1048576.0,
                memory.PrivateUsage / 1048576.0);
  }
  // The quit request travels through a new instance; the indexing process is then awaited before
  // cold starts begin.
  program.Run(L"--quit");
  WaitForSingleObject(first.hProcess, 60000);
  CloseHandle(first.hProcess);

  std::vector<double> times;
  for (int i = 0; i < starts; ++i) {
    // Removing the trace first keeps an earlier start's "first frame" line from ending this wait
    // at once.
    fs::remove(program.root / "trace.txt");
    auto start = Clock::now();
    PROCESS_INFORMATION info = program.Launch(L"");
    bool framed = WaitFor([&] { return program.Traced("first frame"); }, 120);
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    // Timed-out starts are dropped, so fewer than STARTS runs may be reported.
    if (framed) times.push_back(ms);
    program.Run(L"--quit");
    WaitForSingleObject(info.hProcess, 60000);
    CloseHandle(info.hProcess);
  }
  std::sort(times.begin(), times.end());
  if (!times.empty())
    std::printf("start to first frame: median %.0f ms, best %.0f ms, worst %.0f ms (%zu starts)\n",
                times[times.size() / 2], times.front(), times.back(), times.size());

  RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
  std::error_code ignored;
  // The error_code overload keeps a file still in use from throwing at the end.
  fs::remove_all(program.root, ignored);
  return 0;
}
