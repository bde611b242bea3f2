/*
 * Keeps the trace path in a function-local static, guarded by a function-local mutex, so both are
 * created on first use from any thread. Trace converts to UTF-8 before taking the lock, which
 * keeps only the file work inside it.
 */
#include "app/trace.h"

#include <cstdio>
#include <mutex>

#include "base/utf.h"

namespace Corvan::Search::App {

namespace {

std::mutex& TraceLock() {
  static std::mutex lock;
  return lock;
}

std::optional<std::u16string>& TracePath() {
  static std::optional<std::u16string> path;
  return path;
}

std::FILE* OpenForAppending(const std::u16string& path) {
#ifdef _WIN32
  return _wfopen(reinterpret_cast<const wchar_t*>(path.c_str()), L"ab");
#else
  return std::fopen(Utf16ToUtf8(path).c_str(), "ab");
#endif
}

}  // namespace

void SetTraceFile(std::optional<std::u16string> path) {
  std::lock_guard guard(TraceLock());
  TracePath() = std::move(path);
}

bool TraceEnabled() {
  std::lock_guard guard(TraceLock());
  return TracePath().has_value();
}

void Trace(std::u16string_view line) {
  std::string bytes = Utf16ToUtf8(line);
  bytes += '\n';
  // The path is checked under the lock, so once SetTraceFile(nullopt) returns, no later Trace
  // writes.
  std::lock_guard guard(TraceLock());
  if (!TracePath()) return;
  std::FILE* file = OpenForAppending(*TracePath());
  if (!file) return;
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

}  // namespace Corvan::Search::App
