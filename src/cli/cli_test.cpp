// Runs the real `corvan` executable on temporary folders and indexes.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "base/utf.h"
#include "platform/env.h"
#include "platform/path.h"
#include "testing/pdf_writer.h"
#include "testing/process.h"
#include "testing/temp_folder.h"

namespace Corvan::Cli {
namespace {

using Platform::kHostPathStyle;
using Testing::PdfWriter;
using Testing::ProcessResult;
using Testing::SimpleFontBody;

// Each test gets its own temporary folder. The documents folder name holds Korean letters and a
// space, so every path passed to the child process goes through UTF-8 conversion. The index path
// is only remembered here; nothing creates it before the first writing run.
class CliTest : public testing::Test {
 protected:
  CliTest() {
    docs_ = Utf16ToUtf8(temp_.Join(u"문서 docs"));
    index_ = Utf16ToUtf8(temp_.Join(u"index"));
    Platform::Env::Default()->CreateFolder(Utf8ToUtf16(docs_));
  }

  // Builds the UTF-8 path of a file inside the documents folder, in host style. The tests compare
  // it with what the tool prints, so it must match the tool's own spelling of the path.
  std::string Doc(std::string_view name) const {
    return Utf16ToUtf8(Platform::JoinPath(Utf8ToUtf16(docs_), Utf8ToUtf16(name), kHostPathStyle));
  }

  // ASSERT_EQ in a void helper ends only this helper on failure. The calling test goes on and
  // fails later on what is missing.
  void Write(std::string_view name, std::string_view bytes) {
    ASSERT_EQ(Platform::ReplaceFileContents(*Platform::Env::Default(), Utf8ToUtf16(Doc(name)), AsBytes(bytes)),
              Platform::IoStatus::Ok);
  }

  // corvan ARGS... with --index added for the commands that take it.
  ProcessResult Corvan(std::vector<std::string> args, Testing::ProcessOptions options = {}) {
    // The executable comes from the CORVAN_EXE macro and becomes argv[0]; the given arguments
    // follow unchanged.
    args.insert(args.begin(), CORVAN_EXE);
    return Testing::RunProcess(args, options);
  }
  ProcessResult WithIndex(std::vector<std::string> args, Testing::ProcessOptions options = {}) {
    // Inserting at position 1 puts the option right after the subcommand, so args must not be
    // empty. For example {"search", "x"} runs as corvan search --index INDEX x.
    args.insert(args.begin() + 1, {"--index", index_});
    return Corvan(std::move(args), std::move(options));
  }

  // 20002 small text files in the folder "many" of the documents, which it returns.
  std::u16string MakeManyFiles() {
    const std::u16string many = Utf8ToUtf16(Doc("many"));
    EXPECT_EQ(Platform::Env::Default()->CreateFolder(many), Platform::IoStatus::Ok);
    // Plain streams: the Env makes every new file durable, which takes minutes here.
    for (int i = 0; i < 20002; ++i) {
      const std::string name = "f" + std::to_string(i) + ".txt";
      // Each file holds its own name as text, e.g. f7.txt contains "f7.txt". Constructing the
      // std::filesystem::path from the UTF-16 string lets the library convert it for the host.
      std::ofstream(std::filesystem::path(Platform::JoinPath(many, Utf8ToUtf16(name), kHostPathStyle))) << name;
    }
    return many;
  }

  // A failed index run stops the calling test and shows the tool's stderr.
  void IndexDocs() {
    ProcessResult r = WithIndex({"index", docs_});
    ASSERT_EQ(r.exitCode, 0) << r.err;
  }

  Testing::TempFolder temp_;
  std::string docs_, index_;
};

TEST_F(CliTest, HelpAndBadArguments) {
  EXPECT_EQ(Corvan({"--help"}).exitCode, 0);
  // With no arguments the tool fails with 2 but still lists the commands on stdout.
  ProcessResult none = Corvan({});
  EXPECT_EQ(none.exitCode, 2);
  EXPECT_NE(none.out.find("Commands:"), std::string::npos);
  for (const char* command : {"index", "search", "lines", "extract", "watch", "status"}) {
    ProcessResult help = Corvan({command, "--help"});
    EXPECT_EQ(help.exitCode, 0) << command;
    EXPECT_NE(help.out.find(std::string("Usage: corvan ") + command), std::string::npos) << command;
  }
  // Each bad invocation must end with exit code 2 and one line on stderr containing the message.
  // The index folder does not exist yet, so "search word" reports the missing index, while
  // "search" alone fails earlier on the missing query.
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"frobnicate"}, "unknown command 'frobnicate'"},
      {{"search", "--frob", "x"}, "unknown option '--frob'"},
      {{"search", "--index", index_}, "no query given"},
      {{"search", "--index", index_, "word"}, "there is no index in"},
      {{"search", "--index", index_, "--limit", "zero", "word"}, "--limit takes a number"},
      {{"search", "--index", index_, "--period", "fortnight", "word"}, "--period takes"},
      {{"index", "--index", index_, "/surely/not/here"}, "no such folder"},
      {{"extract", "/surely/not/here.txt"}, "no such file"},
      {{"lines", "--index", index_, "only-one-argument"}, "give a file"},
      {{"status", "--color", "sometimes"}, "--color takes auto, always or never"},
  };
  for (const auto& c : cases) {
    ProcessResult r = Corvan(c.args);
    EXPECT_EQ(r.exitCode, 2) << c.message;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // The first newline must be the last character. For an empty stderr both sides equal npos, so
    // this passes; the find check above catches that case.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
  }
}

TEST_F(CliTest, IndexSearchLinesStatusAndUpdates) {
  Write("회의록.txt", "서울시청 회의록\n예산 budget 2024년\n다른 줄\n");
  Write("report.md", "The annual report is late.\nBudget figures follow.\n");
  // A file whose contents are not text: it can only be found by its name, which contains "budget".
  Write("photo-budget.jpg", "\xFF\xD8 not really a picture");
  IndexDocs();

  ProcessResult r = WithIndex({"search", "서울시청"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find(Doc("회의록.txt")), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("서울시청 회의록"), std::string::npos) << r.out;
  // RunProcess gives the child a pipe for stdout, so no ANSI escape may appear unless colour is
  // forced.
  EXPECT_EQ(r.out.find("\x1b["), std::string::npos) << "no colour into a pipe";

  r = WithIndex({"search", "budget", "--json"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // "budget" matches both documents (the second case-insensitively) and the picture's file name: 3
  // candidates.
  EXPECT_NE(r.out.find("\"candidates\":3"), std::string::npos) << r.out;  // two documents and the picture by name
  EXPECT_NE(r.out.find("photo-budget.jpg"), std::string::npos);
  // --no-names at search time drops name-only hits even though the index recorded them.
  EXPECT_EQ(WithIndex({"search", "budget", "--no-names", "--json"}).out.find("photo-budget.jpg"), std::string::npos);
  // None of the three hits is of kind word, so the search finds nothing and exits with 1.
  EXPECT_EQ(WithIndex({"search", "budget", "--kind", "word"}).exitCode, 1);

  r = WithIndex({"search", "nothing-like-this"});
  // Nothing found means exit 1 with an empty stdout, not an error.
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_TRUE(r.out.empty());

  r = WithIndex({"lines", Doc("report.md"), "budget"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("Budget figures follow."), std::string::npos);
  // An argument naming no indexed document is an error (2), not "nothing found".
  EXPECT_EQ(WithIndex({"lines", "987654", "budget"}).exitCode, 2);

  // The store has a folder of its own; the tool's files lie beside it.
  std::set<std::u16string> files;
  Platform::Env::Default()->ListFolder(Utf8ToUtf16(index_), [&](const Platform::DirEntry& e) {
    files.insert(e.name);
    return true;
  });
  // An exact set: any additional file the tool leaves in the index folder fails the test.
  EXPECT_EQ(files, (std::set<std::u16string>{u"store", u"writer.lock", u"names.bin", u"writer-state.txt"}));

  r = WithIndex({"status", "--json"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Only report.md and the Korean text file are documents; the picture counts under names.
  EXPECT_NE(r.out.find("\"documents\":2"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"names\":1"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"firstPassDone\":true"), std::string::npos) << r.out;

  // Changed and removed files are brought up to date by the next run.
  Write("report.md", "Quarterly numbers only.\n");
  ASSERT_EQ(Platform::Env::Default()->RemoveFile(Utf8ToUtf16(Doc("회의록.txt"))), Platform::IoStatus::Ok);
  // This second run must drop the removed file and reread the changed one. The old words ("서울시청",
  // "annual") stop matching; the new one does.
  IndexDocs();
  EXPECT_EQ(WithIndex({"search", "서울시청"}).exitCode, 1);
  EXPECT_EQ(WithIndex({"search", "quarterly"}).exitCode, 0);
  EXPECT_EQ(WithIndex({"search", "annual"}).exitCode, 1);
}

// Under a column sort the documents and the other files by name come in one order.
TEST_F(CliTest, ColumnSortsMergeDocumentsAndNames) {
  // Sizes are 9, 30 and 20 bytes. Descending size gives c, b, a, with the name-only budget-b.bin
  // placed between the two documents.
  Write("budget-a.txt", "budget 10");
  Write("budget-c.txt", std::string(30, 'c'));
  Write("budget-b.bin", std::string(20, 'b'));
  IndexDocs();
  struct Case {
    std::vector<std::string> options;
    std::vector<std::string> order;
  } cases[] = {
      {{"--sort", "size"}, {"budget-c.txt", "budget-b.bin", "budget-a.txt"}},
      {{"--sort", "size", "--reverse"}, {"budget-a.txt", "budget-b.bin", "budget-c.txt"}},
      {{"--sort", "name"}, {"budget-a.txt", "budget-b.bin", "budget-c.txt"}},
      {{"--sort", "size", "-r"}, {"budget-a.txt", "budget-b.bin", "budget-c.txt"}},  // before the first word
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"search", "budget", "--json"};
    // The options go before "budget", e.g. search --sort size -r budget --json. There -r is read
    // as an option, not as a query word.
    args.insert(args.begin() + 1, c.options.begin(), c.options.end());
    ProcessResult r = WithIndex(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<size_t> at;
    for (const auto& name : c.order) at.push_back(r.out.find(name));
    // npos is the largest size_t, so strict order plus a found last entry proves all three were
    // found.
    EXPECT_TRUE(at[0] < at[1] && at[1] < at[2] && at[2] != std::string::npos)
        << testing::PrintToString(c.options) << r.out;
  }
}

// After the first query word "-r" excludes the word r instead of reversing the order;
// on a terminal overlapping matches are painted as one.
TEST_F(CliTest, QueryWordsWithADashAndOverlappingHighlights) {
  Write("plan.txt", "budget plan");
  Write("r.txt", "budget r items abcdef");
  IndexDocs();
  // Here -r follows the first query word, so it excludes documents containing r. r.txt must vanish
  // while plan.txt stays.
  ProcessResult r = WithIndex({"search", "budget", "-r", "--json"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("plan.txt"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("r.txt"), std::string::npos) << r.out;

  r = WithIndex({"lines", "--color", "always", Doc("r.txt"), "abcd", "cdef"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // "abcd" and "cdef" overlap in "abcdef". A single escape pair must cover all six letters rather
  // than two nested or broken spans.
  EXPECT_NE(r.out.find("\x1b[1;31mabcdef\x1b[0m"), std::string::npos) << testing::PrintToString(r.out);
}

TEST_F(CliTest, ExtractShowsTextAndOutcome) {
  Write("note.txt", "첫 줄\r\n둘째 줄\r\n");
  // The length argument keeps the leading NUL byte, which a plain const char* constructor would
  // cut off.
  Write("data.bin", std::string("\0\1\2binary", 9));
  ProcessResult r = Corvan({"extract", Doc("note.txt")});
  EXPECT_EQ(r.exitCode, 0);
  // CRLF endings come out as LF. The 9 characters are 첫, space, 줄, newline, 둘, 째, space, 줄,
  // newline.
  EXPECT_EQ(r.out, "첫 줄\n둘째 줄\n");
  EXPECT_NE(r.err.find("text, read, 9 characters"), std::string::npos) << r.err;
  r = Corvan({"extract", "--json", Doc("note.txt")});
  EXPECT_NE(r.out.find("\"text\":\"첫 줄\\n둘째 줄\\n\""), std::string::npos) << r.out;
  r = Corvan({"extract", Doc("data.bin")});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_NE(r.err.find("indexed by its name only"), std::string::npos) << r.err;
  // Extracting a folder is an error (2).
  EXPECT_EQ(Corvan({"extract", docs_}).exitCode, 2);
}

TEST_F(CliTest, PdfDocumentsAreSearchedByTheirText) {
  PdfWriter w;
  int font = w.Add(SimpleFontBody());
  // One page showing "quarterly" and then "invoice" with a horizontal gap. The page's font
  // resource names the font object by its number.
  w.AddPage("BT /F1 10 Tf 72 700 Td (quarterly) Tj 55 0 Td (invoice) Tj ET",
            "<< /Font << /F1 " + std::to_string(font) + " 0 R >> >>", {}, true);
  std::vector<uint8_t> pdf = w.Finish();
  Write("scan.pdf", std::string(pdf.begin(), pdf.end()));
  Write("notes.txt", "quarterly figures");
  IndexDocs();

  ProcessResult r = WithIndex({"search", "invoice", "--json"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("scan.pdf"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"kind\":\"pdf\""), std::string::npos) << r.out;
  r = WithIndex({"search", "quarterly", "--kind", "pdf"});
  EXPECT_NE(r.out.find("scan.pdf"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("notes.txt"), std::string::npos) << r.out;
  EXPECT_EQ(WithIndex({"search", "invoice", "--kind", "word"}).exitCode, 1);
  r = Corvan({"extract", Doc("scan.pdf")});
  // The two separately shown strings come back joined by a space on one line.
  EXPECT_EQ(r.out, "quarterly invoice\n");
}

TEST_F(CliTest, OneWriterAtATimeWhileSearchesGoOn) {
  Write("a.txt", "alpha");
  IndexDocs();
  ASSERT_TRUE(Platform::Env::Default()->CreateFolder(Utf8ToUtf16(index_)) == Platform::IoStatus::Ok);
  // The test process itself holds writer.lock, standing in for another writer.
  std::unique_ptr<Platform::FileLock> lock;
  ASSERT_EQ(Platform::Env::Default()->LockFile(Platform::JoinPath(Utf8ToUtf16(index_), u"writer.lock", kHostPathStyle),
                                               &lock),
            Platform::IoStatus::Ok);
  ProcessResult r = WithIndex({"index", docs_});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("another corvan is already writing"), std::string::npos) << r.err;
  // Searching needs no lock, so it succeeds while the lock is held; a second writer does not.
  EXPECT_EQ(WithIndex({"search", "alpha"}).exitCode, 0);  // reading needs no lock
  lock.reset();
  EXPECT_EQ(WithIndex({"index", docs_}).exitCode, 0);
}

TEST_F(CliTest, DamagedIndexIsReportedThenRebuilt) {
  Write("a.txt", "alpha");
  IndexDocs();
  // The manifest inside the store folder is overwritten with bytes the store cannot parse.
  std::u16string manifest = Platform::JoinPath(Utf8ToUtf16(index_), u"store", kHostPathStyle) +
                            Platform::PathSeparator(kHostPathStyle) + u"manifest.dat";
  ASSERT_EQ(Platform::ReplaceFileContents(*Platform::Env::Default(), manifest, AsBytes("garbage")),
            Platform::IoStatus::Ok);
  ProcessResult r = WithIndex({"search", "alpha"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("cannot be read (it is damaged)"), std::string::npos) << r.err;
  IndexDocs();
  // A new index run replaces the damaged store, and searching works again.
  EXPECT_EQ(WithIndex({"search", "alpha"}).exitCode, 0);
}

TEST_F(CliTest, StatusSaysWhyTheIndexCouldNotBeSaved) {
  Write("a.txt", "alpha");
  IndexDocs();
  const std::u16string state = Platform::JoinPath(Utf8ToUtf16(index_), u"writer-state.txt", kHostPathStyle);
  std::string text;
  ASSERT_EQ(Platform::ReadWholeFile(*Platform::Env::Default(), state, &text), Platform::IoStatus::Ok);
  // writer-state.txt holds key=value lines. The appended saveError line is what a writer records
  // when saving failed.
  text += "saveError=disk full: /data/index/store/text.dat\n";
  ASSERT_EQ(Platform::ReplaceFileContents(*Platform::Env::Default(), state, AsBytes(text)), Platform::IoStatus::Ok);
  ProcessResult r = WithIndex({"status"});
  EXPECT_EQ(r.exitCode, 0);
  // The text status shows the reason in parentheses followed by advice about the drive.
  EXPECT_NE(r.out.find("(disk full: /data/index/store/text.dat); free some space on that drive"), std::string::npos)
      << r.out;
  r = WithIndex({"status", "--json"});
  EXPECT_NE(r.out.find("\"saveFailed\":true,\"saveError\":\"disk full: /data/index/store/text.dat\""),
            std::string::npos)
      << r.out;
}

// Over 20000 removed versions, more than the live ones: a complete run compacts the
// index before it ends.
TEST_F(CliTest, AnIndexRunCompactsWhenMostOfTheIndexIsOld) {
#ifdef _WIN32
  GTEST_SKIP() << "20000 files take minutes under Wine; the run's ending is the same code natively";
#endif
  Write("keep.txt", "kept words");
  const std::u16string many = MakeManyFiles();
  IndexDocs();
  ASSERT_EQ(Platform::RemoveTree(*Platform::Env::Default(), many), Platform::IoStatus::Ok);
  IndexDocs();
  ProcessResult r = WithIndex({"status", "--json"});
  // removedVersions 0 with one document shows the second run compacted its store before it ended.
  EXPECT_NE(r.out.find("\"documents\":1,\"removedVersions\":0,"), std::string::npos) << r.out;
  EXPECT_EQ(WithIndex({"search", "kept"}).exitCode, 0);
}

// A watch that compacts its index keeps its writer lock: another writer is still
// refused.
TEST_F(CliTest, AWatchThatCompactedStillKeepsOtherWritersOut) {
#ifdef _WIN32
  GTEST_SKIP() << "20000 files take minutes under Wine; the lock and the compaction are the same code natively";
#endif
  Write("keep.txt", "kept words");
  const std::u16string many = MakeManyFiles();
  ProcessResult watch;
  std::atomic<bool> stop{false};
  Testing::ProcessOptions options;
  options.interrupt = &stop;
  // The five-minute process limit lies above the watch's own 240-second timeout, so the watch
  // normally ends by itself or by the interrupt.
  options.timeoutMs = 300000;
  std::thread watcher([&] { watch = WithIndex({"watch", "--timeout", "240", docs_}, options); });
  // Polls status every 500 ms for up to 120 s. Each poll is a separate reading process while the
  // watch writes.
  auto waitForStatus = [&](const std::string& part) {
    for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
         std::chrono::steady_clock::now() < deadline; std::this_thread::sleep_for(std::chrono::milliseconds(500))) {
      if (WithIndex({"status", "--json"}).out.find(part) != std::string::npos) return true;
    }
    return false;
  };
  // 20002 generated files plus keep.txt.
  EXPECT_TRUE(waitForStatus("\"documents\":20003,"));
  EXPECT_EQ(Platform::RemoveTree(*Platform::Env::Default(), many), Platform::IoStatus::Ok);
  // RunWatch calls Finish without compaction. So removedVersions 0 seen while the watch still runs
  // shows the compaction happened during watching.
  EXPECT_TRUE(waitForStatus("\"documents\":1,\"removedVersions\":0,"));  // compacted
  ProcessResult second = WithIndex({"index", docs_});
  EXPECT_EQ(second.exitCode, 2);
  EXPECT_NE(second.err.find("another corvan is already writing"), std::string::npos) << second.err;
  // Setting the flag makes RunProcess interrupt the child, as Ctrl+C would.
  stop = true;
  watcher.join();
  EXPECT_EQ(watch.exitCode, 0) << watch.err;
  EXPECT_EQ(WithIndex({"search", "kept"}).exitCode, 0);
}

#ifndef _WIN32
// Old Korean and Japanese archives hold names in CP949 or Shift-JIS: such names are
// indexed, found and printed as the bytes they are.
TEST_F(CliTest, NamesThatAreNotUtf8AreFoundAndPrintedAsTheyAre) {
  const std::string picture = docs_ + "/\xB9\xAE\xBC\xAD-report.bin";  // "문서" in CP949
  const std::string memo = docs_ + "/\x95\xB6\x8F\x91-memo.txt";       // "文書" in Shift-JIS
  std::ofstream(picture) << "picture";
  std::ofstream(memo) << "memo words";
  IndexDocs();
  ProcessResult r = WithIndex({"search", "report"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // Plain output prints the raw name bytes followed by two spaces.
  EXPECT_NE(r.out.find(picture + "  "), std::string::npos) << r.out;
  r = WithIndex({"search", "memo", "--json"});
  EXPECT_NE(r.out.find("\\udc95\\udcb6\\udc8f\\udc91-memo.txt\""), std::string::npos) << r.out;
  r = WithIndex({"lines", memo, "words"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  // The lines output starts with the file's original bytes and a newline.
  EXPECT_EQ(r.out.find(memo + "\n"), 0u) << r.out;
  // Another run reads the names the first one saved.
  IndexDocs();
  // The second run loads names.bin written by the first, and the names must still print as the
  // same bytes.
  EXPECT_EQ(WithIndex({"search", "report"}).out.find(picture + "  "), 0u);
}
#endif

TEST_F(CliTest, InteractiveSearchAnswersEachLine) {
  Write("a.txt", "alpha beta");
  Write("b.txt", "gamma");
  IndexDocs();
  Testing::ProcessOptions options;
  // Each line of stdin is a separate query. Both documents must appear in the answers to "alpha"
  // and "gamma".
  options.input = "alpha\ngamma\n\n";
  ProcessResult r = WithIndex({"search", "--interactive"}, options);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find(Doc("a.txt")), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(Doc("b.txt")), std::string::npos) << r.out;
}

TEST_F(CliTest, WatchMakesNewFilesSearchableFromAnotherProcess) {
  Write("first.txt", "initial words");
  ProcessResult watch;
  std::atomic<bool> stop{false};
  Testing::ProcessOptions options;
  options.interrupt = &stop;
#ifdef _WIN32
  // Wine delivers no Ctrl+Break to a child without a console: the watch ends by time.
  const char* seconds = "30";
#else
  const char* seconds = "60";
#endif
  std::thread watcher([&] { watch = WithIndex({"watch", "--timeout", seconds, docs_}, options); });
  // Polls a search from a separate process every 200 ms for up to 20 s.
  auto waitFor = [&](const char* word) {
    for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
         std::chrono::steady_clock::now() < deadline; std::this_thread::sleep_for(std::chrono::milliseconds(200))) {
      if (WithIndex({"search", word}).exitCode == 0) return true;
    }
    return false;
  };
  EXPECT_TRUE(waitFor("initial"));
  // The running watch holds the writer lock, so a second index run is refused with 2.
  ProcessResult second = WithIndex({"index", docs_});
  EXPECT_EQ(second.exitCode, 2);
  EXPECT_NE(second.err.find("another corvan is already writing"), std::string::npos) << second.err;
  Write("second.txt", "freshly saved words");
  EXPECT_TRUE(waitFor("freshly"));
  stop = true;  // Ctrl+C: a clean stop that leaves the index saved
  watcher.join();
  EXPECT_EQ(watch.exitCode, 0) << watch.err;
  // The same message appears whether the watch stopped by interrupt or by its timeout.
  EXPECT_NE(watch.err.find("Stopped; the index is saved"), std::string::npos) << watch.err;  // by Ctrl+C or time
  EXPECT_EQ(WithIndex({"search", "freshly"}).exitCode, 0);
}

}  // namespace
}  // namespace Corvan::Cli
