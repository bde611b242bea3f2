// The trace log: when a trace file is set (CORVAN_SEARCH_TRACE), every event is
// appended to it as one UTF-8 line. Each line opens, writes and closes the file
// under one process-wide lock, so lines from any thread never interleave and a
// reader sees each line as soon as it is written. A file that cannot be opened
// loses the line. Nothing is written while no file is set.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Corvan::Search::App {

void SetTraceFile(std::optional<std::u16string> path);
bool TraceEnabled();
// Any thread.
void Trace(std::u16string_view line);

}  // namespace Corvan::Search::App
