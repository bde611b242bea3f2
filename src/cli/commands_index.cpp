// corvan index and corvan watch: the writers of the tool's index.
#include <algorithm>
#include <charconv>
#include <chrono>

#include "base/utf.h"
#include "cli/command.h"
#include "cli/format.h"
#include "cli/index_folder.h"
#include "index/name_index.h"
#include "indexer/indexer.h"
#include "platform/path.h"

namespace Corvan::Cli {

using Platform::kHostPathStyle;
using Search::IndexerStatus;

// index takes folders as positional arguments. Besides the common options it accepts --reset,
// --threads and --no-names, which WriterSession::Start reads.
const CommandInfo kIndexCommand =
    {"index",
     "[OPTIONS] [FOLDER...]",
     "build or update the index of folders (default: your home folder)",
     "Reads every document below the folders (HWP, HWPX, DOC, DOCX, XLS, XLSX, PPT, PPTX, text and\n"
     "source code) and records the names of all other files. Folders indexed before stay in the\n"
     "index and are brought up to date too; --reset starts over with only the folders given.\n"
     "Unchanged files are not read again. Only one corvan can write an index folder at a time;\n"
     "searching it meanwhile is fine.",
     {
         {"reset", 0, "", "forget everything indexed before and index only these folders"},
         {"threads", 't', "N", "reader threads (default: half the processors, 1 to 4)"},
         {"no-names", 0, "", "do not record the names of files that are not documents"},
     }};

// watch takes the same options as index, plus --timeout, which RunWatch reads before starting the
// session.
const CommandInfo kWatchCommand =
    {"watch",
     "[OPTIONS] [FOLDER...]",
     "keep the index current until interrupted (Ctrl+C)",
     "Indexes the folders like 'corvan index', then follows every change: a saved, renamed or\n"
     "deleted file is searchable (or gone) a few seconds later, also from other terminals.\n"
     "Ctrl+C stops cleanly and leaves the index saved.",
     {
         {"reset", 0, "", "forget everything indexed before and index only these folders"},
         {"threads", 't', "N", "reader threads (default: half the processors, 1 to 4)"},
         {"no-names", 0, "", "do not record the names of files that are not documents"},
         {"timeout", 0, "SECONDS", "stop by itself after this many seconds"},
     }};

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// One writing run of the tool: the lock, the store, the names and the indexer.
class WriterSession {
 public:
  explicit WriterSession(Context& c) : c_(c) {}

  // Locks and opens the index and starts the indexer; on failure reports and returns
  // the exit code to end with.
  std::optional<int> Start() {
    // Folders are checked before the lock is taken, so a bad folder argument fails without
    // touching the index.
    std::vector<std::u16string> folders;
    for (const auto& arg : c_.args.positional) {
      std::string error;
      auto folder = ExistingFolder(c_, arg, error);
      if (!folder) return c_.Fail(error);
      folders.push_back(*folder);
    }
    // threads stays 0 when --threads is absent.
    uint32_t threads = 0;
    if (auto v = c_.args.Value("threads")) {
      auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), threads);
      // The whole value must parse and lie in 1..16. "4x" fails because end stops before the x;
      // "0" and "17" fail the range check.
      if (ec != std::errc() || end != v->data() + v->size() || threads < 1 || threads > 16) {
        return c_.Fail("--threads takes a number from 1 to 16, not '" + *v + "'");
      }
    }
    std::string error;
    if (!OpenForWriting(c_.env, c_.indexFolder, store_, &lock_, error)) return c_.Fail(error);
    bool reset = c_.args.Has("reset");
    // A reset clears the store and opens it anew. The previous roots are not loaded, so only the
    // folders given now are indexed.
    if (reset) {
      store_.Reset();
      if (!store_.Open(StoreFolder(c_.indexFolder))) {
        return c_.Fail("cannot start a new index in " + Utf16ToUtf8(c_.indexFolder) + ": " +
                       store_.OpenFailure().ToString());
      }
    }
    if (!reset) {
      // Without a reset, the roots saved by an earlier run are kept, so earlier folders stay
      // indexed and are updated too.
      if (auto previous = LoadState(c_.env, c_.indexFolder)) roots_ = previous->roots;
    }
    // The home folder is the default only when no folder is given and none was indexed before.
    if (folders.empty() && roots_.empty()) folders.push_back(Platform::AbsolutePath(HomeFolder(c_.env)));
    for (const auto& f : folders) {
      // Skips a folder already among the roots under host path comparison, so repeating a folder
      // never adds a second root.
      bool known = std::any_of(roots_.begin(), roots_.end(),
                               [&](const std::u16string& r) { return Platform::PathsEqual(r, f, kHostPathStyle); });
      if (!known) roots_.push_back(f);
    }
    Search::IndexerOptions options;
    options.roots = roots_;
    // The index folder is excluded so the tool never indexes its own files.
    options.skipped = {c_.indexFolder};
    options.readerThreads = threads;
    options.allFiles = !c_.args.Has("no-names");
    indexer_ = std::make_unique<Search::Indexer>(&store_, &names_, &c_.env);
    if (!indexer_->Start(options)) return c_.Fail("cannot start the indexer's threads");
    start_ = Clock::now();
    return std::nullopt;
  }

  IndexerStatus Status() const { return indexer_->Status(); }
  Search::Indexer& indexer() { return *indexer_; }
  const std::vector<std::u16string>& roots() const { return roots_; }
  double Elapsed() const { return SecondsSince(start_); }

  std::string ProgressLine(const IndexerStatus& s) const {
    // The floor avoids dividing by zero right after the start. For example, 500 documents read in
    // 2.0 s show as 250/s.
    double seconds = std::max(Elapsed(), 0.001);
    std::string state = s.state == IndexerStatus::Paused    ? "paused"
                        : s.state == IndexerStatus::Working ? (s.firstPassDone ? "updating" : "indexing")
                                                            : "watching";
    return state + ": " + FormatCount(s.filesExamined) + " documents examined, " + FormatCount(s.documentsRead) +
           " read (" + FormatCount(uint64_t(double(s.documentsRead) / seconds)) + "/s), " + FormatCount(s.names) +
           " other files, " + FormatCount(s.pending) + " waiting";
  }

  // Writes what other runs of the tool read besides the index: names and state.
  void SaveSideFiles(bool firstPassDone) {
    IndexerStatus s = Status();
    WriterState state{firstPassDone, SaveError(), s.names, c_.env.NowFileTime(), roots_};
    // If SaveNames fails, the state file is not written; one warning covers either failure.
    if (!SaveNames(c_.env, c_.indexFolder, names_) || !SaveState(c_.env, c_.indexFolder, state)) {
      c_.Warn("could not save the list of file names in " + Utf16ToUtf8(c_.indexFolder));
    }
  }

  // Stops the indexer (which flushes the store), compacts the store when asked and
  // worth it, saves and closes.
  IndexerStatus Finish(bool firstPassDone, bool compact) {
    // The status is taken before Stop, so the returned counts are those of the running indexer.
    IndexerStatus s = Status();
    indexer_->Stop();
    // Compaction happens only when asked and when Search::CompactionDue finds it worthwhile. It
    // runs after the indexer has stopped and before the side files are saved and the store closes.
    if (compact && Search::CompactionDue(store_)) {
      c_.console.Progress("compacting the index (" + FormatCount(store_.DeadCount()) + " old versions)");
      store_.Compact();
    }
    SaveSideFiles(firstPassDone);
    store_.Close();
    return s;
  }

  bool SaveFailed() const { return store_.SaveFailed(); }
  // Why the index could not be saved ("disk full: FILE"), empty when it was.
  std::string SaveError() const { return store_.SaveFailed() ? store_.LastSaveError().ToString() : std::string(); }
  uint64_t Documents() const { return uint64_t(store_.LiveCount()); }

 private:
  Context& c_;
  std::unique_ptr<Platform::FileLock> lock_;
  Search::IndexStore store_;
  Search::NameIndex names_;
  std::unique_ptr<Search::Indexer> indexer_;
  std::vector<std::u16string> roots_;
  Clock::time_point start_;
};

void Summary(const Context& c, WriterSession& session, const IndexerStatus& s, bool interrupted) {
  // JSON gives one object on stdout. "complete" is false after an interrupt, and saveError is
  // present only when saving failed.
  if (c.json) {
    c.console.Out("{\"documents\":" + std::to_string(s.documents) + ",\"read\":" + std::to_string(s.documentsRead) +
                  ",\"examined\":" + std::to_string(s.filesExamined) + ",\"names\":" + std::to_string(s.names) +
                  ",\"seconds\":" + std::to_string(session.Elapsed()) + ",\"complete\":" +
                  (interrupted ? "false" : "true") + ",\"saveFailed\":" + (session.SaveFailed() ? "true" : "false") +
                  (session.SaveFailed() ? ",\"saveError\":" + JsonString(session.SaveError()) : std::string()) + "}\n");
    return;
  }
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.1f", session.Elapsed());
  c.console.Err((interrupted ? "Stopped early: " : "Done: ") + FormatCount(s.documents) + " documents in the index (" +
                FormatCount(s.documentsRead) + " read now), " + FormatCount(s.names) + " other files by name, " +
                seconds + " s.\n");
  if (session.SaveFailed()) c.Warn(SaveFailureMessage(session.SaveError()));
  if (!interrupted) c.console.Err("Search it with: corvan search WORDS\n");
}

}  // namespace

int RunIndex(Context& c) {
  InstallInterruptHandler();
  WriterSession session(c);
  if (auto failed = session.Start()) return *failed;
  bool idle = false;
  // WaitUntilIdle waits up to 250 ms per round. If the interrupt flag is already set, the wait is
  // skipped and idle stays false.
  while (!g_interrupted && !(idle = session.indexer().WaitUntilIdle(250))) {
    c.console.Progress(session.ProgressLine(session.Status()));
  }
  // Only a run that reached idle marks the first pass done and may compact; an interrupted run
  // does neither.
  IndexerStatus s = session.Finish(idle, idle);
  c.console.EndProgress();
  Summary(c, session, s, !idle);
  // An interrupted run exits with 130 even if saving also failed.
  if (!idle) return kExitInterrupted;
  return session.SaveFailed() ? kExitError : kExitOk;
}

int RunWatch(Context& c) {
  // 0 means no time limit. The value must parse whole as a positive number of seconds, e.g. "2.5"
  // is accepted and "-1" or "5s" are not.
  double timeout = 0;
  if (auto v = c.args.Value("timeout")) {
    auto [end, ec] = std::from_chars(v->data(), v->data() + v->size(), timeout);
    if (ec != std::errc() || end != v->data() + v->size() || timeout <= 0) {
      return c.Fail("--timeout takes a number of seconds, not '" + *v + "'");
    }
  }
  InstallInterruptHandler();
  WriterSession session(c);
  if (auto failed = session.Start()) return *failed;
  if (!c.json) {
    std::string folders;
    for (const auto& r : session.roots()) folders += " " + PathText(r);
    c.console.Err("Watching" + folders + "; Ctrl+C stops.\n");
  }
  std::string lastLine;
  bool savedSinceWork = false;
  Clock::time_point lastPrint{};
  // Each round waits up to 500 ms, so the interrupt flag and the timeout are checked at least that
  // often.
  while (!g_interrupted && (timeout == 0 || session.Elapsed() < timeout)) {
    bool idle = session.indexer().WaitUntilIdle(500);
    IndexerStatus s = session.Status();
    // Other runs of the tool see new names once the work of a burst is done.
    if (idle && !savedSinceWork) {
      session.SaveSideFiles(true);
      savedSinceWork = true;
    } else if (!idle) {
      savedSinceWork = false;
    }
    std::string line = session.ProgressLine(s);
    // A terminal gets a redrawn progress line every round. Otherwise a line is written only when
    // it changed and at least 2 s passed since the last one, so logs are not flooded.
    if (c.console.StderrIsTerminal()) {
      c.console.Progress(line);
    } else if (line != lastLine && SecondsSince(lastPrint) >= 2) {
      c.console.Err(line + "\n");
      lastLine = line;
      lastPrint = Clock::now();
    }
  }
  // The indexer's own flag is used, so a watch stopped before finishing its first pass does not
  // mark the first pass done.
  bool firstPassDone = session.Status().firstPassDone;
  IndexerStatus s = session.Finish(firstPassDone, false);
  c.console.EndProgress();
  if (c.json) {
    // In JSON a watch always reports itself complete, since Summary is given false for
    // interrupted.
    Summary(c, session, s, false);
  } else {
    c.console.Err("Stopped; the index is saved (" + FormatCount(s.documents) + " documents, " + FormatCount(s.names) +
                  " other files).\n");
  }
  return session.SaveFailed() ? kExitError : kExitOk;
}

}  // namespace Corvan::Cli
