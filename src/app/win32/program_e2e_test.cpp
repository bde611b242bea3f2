// CorvanSearch.exe from the outside, under Wine with a display: started in
// automation mode (a test settings key, park, its own instance id, index folder
// and trace file) on a folder of real and generated documents, and driven by later
// starts the way a user's second start or a script drives it. Every wait reads the
// trace (or the process) until a condition holds; none sleeps a fixed time.
#include <windows.h>

#include <objbase.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "base/utf.h"
#include "kit/win32/system_registry.h"
#include "testing/process.h"
#include "widget/win32/image_codec.h"

namespace Corvan::Search::App {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Widget::Kit::IRegistry;
using Widget::Kit::RegistryRoot;

constexpr auto kWait = std::chrono::seconds(60);

std::string Program() {
  std::string path = CORVAN_SEARCH_EXE;
  if (!path.empty() && path[0] == '/') path = "Z:" + path;
  for (char& c : path) c = c == '/' ? '\\' : c;
  return path;
}

std::u16string Wide(const std::string& utf8) { return Utf8ToUtf16(utf8); }
std::string Narrow(const std::u16string& text) { return Utf16ToUtf8(text); }
std::wstring WideOf(const std::string& utf8) {
  std::u16string wide = Utf8ToUtf16(utf8);
  return std::wstring(wide.begin(), wide.end());
}

void WriteFile(const fs::path& path, const std::string& utf8) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << utf8;
}

// Polls `condition` until it holds or the time is up.
bool WaitFor(const std::function<bool()>& condition, std::chrono::seconds limit = kWait) {
  auto end = Clock::now() + limit;
  while (!condition()) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// One program instance with its own key, instance id, index and trace.
class Instance {
 public:
  explicit Instance(const std::string& name) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    root = fs::path(temp) / ("corvan-e2e-" + name + "-" + std::to_string(GetCurrentProcessId()) + "-" +
                             std::to_string(GetTickCount64()));
    fs::create_directories(root);
    documents = root / "docs";
    fs::create_directories(documents);
    key = u"Software\\CorvanSearchE2E\\" + Wide(name) + u"-" + Wide(std::to_string(GetCurrentProcessId()));
    environment = {{"CORVAN_SEARCH_SETTINGS_KEY", Narrow(key)},
                   {"CORVAN_SEARCH_PARK", "1"},
                   {"CORVAN_SEARCH_INSTANCE", name + "-" + std::to_string(GetCurrentProcessId())},
                   {"CORVAN_SEARCH_INDEX", (root / "index").string()},
                   {"CORVAN_SEARCH_TRACE", (root / "trace.txt").string()},
                   {"CORVAN_SEARCH_LANG", "en"}};
  }
  ~Instance() {
    if (process_) {
      if (WaitForSingleObject(process_, 0) == WAIT_TIMEOUT) {
        Send({"--quit"});
        if (WaitForSingleObject(process_, 20000) != WAIT_OBJECT_0) TerminateProcess(process_, 1);
      }
      CloseHandle(process_);
    }
    std::error_code ignored;
    fs::remove_all(root, ignored);
    RegDeleteTreeW(HKEY_CURRENT_USER, WideOf(Narrow(key)).c_str());
  }

  // Index only the documents folder, as a user who chose one folder.
  void ChooseDocumentsFolder() {
    auto settings = Widget::Kit::SystemRegistry().Open(RegistryRoot::CurrentUser, key, IRegistry::Access::ReadWrite);
    ASSERT_TRUE(settings);
    settings->WriteDword(u"AllDisks", 0);
    std::u16string folders = Wide(documents.string()) + std::u16string(2, u'\0');
    settings->WriteMultiString(u"Folders", folders);
  }

  // Starts the first instance with the given arguments, not waiting for it.
  void Start(const std::vector<std::string>& args = {}) {
    std::wstring command = L"\"" + WideOf(Program()) + L"\"";
    for (const std::string& arg : args) command += L" \"" + WideOf(arg) + L"\"";
    for (const auto& [name, value] : environment) SetEnvironmentVariableW(WideOf(name).c_str(), WideOf(value).c_str());
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    BOOL started =
        CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info);
    for (const auto& [name, value] : environment) SetEnvironmentVariableW(WideOf(name).c_str(), nullptr);
    ASSERT_TRUE(started);
    CloseHandle(info.hThread);
    process_ = info.hProcess;
    processId = info.dwProcessId;
  }

  // A later start with these arguments, run to its end.
  Testing::ProcessResult Send(const std::vector<std::string>& args) const {
    std::vector<std::string> command{Program()};
    command.insert(command.end(), args.begin(), args.end());
    Testing::ProcessOptions options;
    options.environment = environment;
    options.timeoutMs = 60000;
    return Testing::RunProcess(command, options);
  }

  std::vector<std::string> Trace() const {
    std::ifstream in(root / "trace.txt", std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  bool Traced(const std::string& line) const {
    for (const std::string& seen : Trace())
      if (seen == line) return true;
    return false;
  }
  bool WaitForTrace(const std::string& line) const {
    return WaitFor([&] { return Traced(line); });
  }

  // The answer of a "search" command: the count and the status line.
  struct Answer {
    int results = -1;
    std::string status;
  };
  Answer Search(const std::string& query) const {
    Testing::ProcessResult sent = Send({"--command", "search " + query});
    EXPECT_EQ(sent.exitCode, 0) << query;
    std::vector<std::string> lines = Trace();
    static const std::regex kResults("results (\\d+); status (.*)");
    // The answer follows its command; the window's own lines may come between.
    for (size_t i = lines.size(); i-- > 0;) {
      if (lines[i] != "command search " + query) continue;
      for (size_t j = i + 1; j < lines.size() && !lines[j].starts_with("command "); ++j) {
        std::smatch match;
        if (std::regex_match(lines[j], match, kResults)) return {std::stoi(match[1]), match[2]};
      }
      break;
    }
    return {};
  }
  // Searches again until the count is `expected`; the last count.
  int SearchUntil(const std::string& query, int expected) const {
    int last = -1;
    WaitFor([&] { return (last = Search(query).results) == expected; }, std::chrono::seconds(30));
    return last;
  }

  std::optional<DWORD> Exited(DWORD waitMs) const {
    if (WaitForSingleObject(process_, waitMs) != WAIT_OBJECT_0) return std::nullopt;
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    return code;
  }

  bool MainWindowVisible() const {
    struct Search {
      DWORD process;
      bool visible = false;
    } search{processId};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
          auto* s = reinterpret_cast<Search*>(data);
          DWORD owner = 0;
          GetWindowThreadProcessId(window, &owner);
          wchar_t name[64] = {};
          GetClassNameW(window, name, 64);
          if (owner == s->process && std::wstring(name) == L"CorvanSearch.Window" && IsWindowVisible(window))
            s->visible = true;
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.visible;
  }

  std::optional<uint32_t> SavedDword(std::u16string_view name) const {
    auto settings = Widget::Kit::SystemRegistry().Open(RegistryRoot::CurrentUser, key, IRegistry::Access::Read);
    return settings ? settings->ReadDword(name) : std::nullopt;
  }

  fs::path root, documents;
  std::u16string key;
  std::vector<std::pair<std::string, std::string>> environment;
  DWORD processId = 0;

 private:
  HANDLE process_ = nullptr;
};

// Copies a few real documents of each kind from the shared corpus, one HWP file
// whose words are known among them.
int CopyCorpus(const fs::path& to) {
  fs::path corpus = fs::path(Wide(CORVAN_CORPUS_DIR));
  int copied = 0;
  std::error_code error;
  fs::create_directories(to / "corpus");
  if (fs::copy_file(corpus / "hwp" / "fx_charshape.hwp", to / "corpus" / "fx_charshape.hwp", error)) {
    fs::permissions(to / "corpus" / "fx_charshape.hwp", fs::perms::owner_write, fs::perm_options::add, error);
    ++copied;
  }
  for (const char* kind : {"hwp", "hwpx", "doc", "docx", "xls", "xlsx", "ppt", "pptx", "txt"}) {
    fs::create_directories(to / "corpus" / kind);
    int taken = 0;
    for (const auto& entry : fs::directory_iterator(corpus / kind, error)) {
      std::wstring name = entry.path().filename().wstring();
      if (name.find(L".ref") != std::wstring::npos || name.find(L".prvtext") != std::wstring::npos) continue;
      if (taken++ == 3) break;
      fs::path copy = to / "corpus" / kind / entry.path().filename();
      if (!fs::copy_file(entry.path(), copy, error)) continue;
      // The shared copies are read-only; these must go with the test's folder.
      fs::permissions(copy, fs::perms::owner_write, fs::perm_options::add, error);
      ++copied;
    }
  }
  return copied;
}

// Documents whose words the searches below count: made-up words, so that no real
// document of the corpus matches them.
void PlantDocuments(const fs::path& docs) {
  WriteFile(docs / "glued.txt", "뷁퀑궯뛟 앞 광장에서 열린 행사");
  WriteFile(docs / "spaced.txt", "뷁퀑 궯뛟 별관 회의록");
  WriteFile(docs / "half.txt", "궯뛟 안내문");
  WriteFile(docs / "plan-1.txt", "The flumox grindlewort vantrope is due in March.");
  WriteFile(docs / "plan-2.txt", "A flumox vantrope of the grindlewort, and of the staff.");
  WriteFile(docs / "plan-3.txt", "Grindlewort sketchling, second version.");
  WriteFile(docs / "zebraquokka.bin", std::string("\x01\x02\x03", 3));
  WriteFile(docs / "code" / "Widget.java", "class Widget { void frobnicate() {} }");
  WriteFile(docs / "code" / "Widget.kt", "fun frobnicate() = Unit");
  WriteFile(docs / "code" / "kotlin" / "Extra.kt", "fun frobnicate(x: Int) = x");
  WriteFile(docs / "widget.py", "def frobnicate(): pass");
}

Widget::PixelImage ReadImage(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  return Widget::DecodeImage(bytes.data(), bytes.size());
}

double AverageGreen(const fs::path& path) {
  Widget::PixelImage image = ReadImage(path);
  size_t n = size_t(image.width()) * image.height();
  double sum = 0;
  for (size_t i = 0; i < n; ++i) sum += image.pixels()[i * 4 + 1];
  return n ? sum / n : 0.0;
}

// A window shot against its reference: 1080 x 680, and at most 1% of the pixels
// above the bottom bar (whose counts vary) off by more than 32 in a channel. With
// CORVAN_RECORD_REFERENCES=1 the shot becomes the reference instead.
void ExpectLikeReference(const fs::path& shot, const std::string& name) {
  fs::path reference = fs::path(Wide(CORVAN_APP_REFERENCES)) / name;
  if (GetEnvironmentVariableW(L"CORVAN_RECORD_REFERENCES", nullptr, 0) > 0) {
    fs::copy_file(shot, reference, fs::copy_options::overwrite_existing);
    return;
  }
  Widget::PixelImage actual = ReadImage(shot), expected = ReadImage(reference);
  ASSERT_EQ(actual.width(), 1080u) << shot;
  ASSERT_EQ(actual.height(), 680u) << shot;
  ASSERT_EQ(expected.width(), 1080u) << reference << " (record it with CORVAN_RECORD_REFERENCES=1)";
  ASSERT_EQ(expected.height(), 680u) << reference;
  constexpr uint32_t kBottomBar = 48;
  size_t differing = 0, compared = size_t(1080) * (680 - kBottomBar);
  for (size_t i = 0; i < compared * 4; i += 4) {
    for (size_t c = 0; c < 3; ++c) {
      if (std::abs(int(actual.pixels()[i + c]) - int(expected.pixels()[i + c])) > 32) {
        ++differing;
        break;
      }
    }
  }
  EXPECT_LE(differing, compared / 100) << shot << " differs from " << reference;
}

class ProgramEndToEnd : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    program = new Instance("main");
    program->ChooseDocumentsFolder();
    corpusFiles = CopyCorpus(program->documents);
    PlantDocuments(program->documents);
    program->Start({"--tray"});
  }
  static void TearDownTestSuite() {
    delete program;
    program = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(program->WaitForTrace("started")) << "the program did not start";
    // The first pass is over when the status line says the index is complete.
    ASSERT_TRUE(WaitFor([] { return program->Search("zzzz").status.find(" indexed") != std::string::npos; }))
        << program->Search("zzzz").status;
  }

  static Instance* program;
  static int corpusFiles;
};

Instance* ProgramEndToEnd::program = nullptr;
int ProgramEndToEnd::corpusFiles = 0;

TEST_F(ProgramEndToEnd, SearchesFromALaterStartAnswerWithTheirCountAndStatus) {
  struct Case {
    std::string query;
    int results;
  };
  const Case cases[] = {
      {"뷁퀑 궯뛟", 2},  // Korean words, also inside a longer word
      {"뷁퀑궯뛟", 2},   // without the space: the spaced text too
      {"궯뛟", 3},
      {"\"flumox grindlewort vantrope\"", 1},  // a phrase
      {"flumox grindlewort", 2},
      {"grindlewort -sketchling", 2},  // an exclusion
      {"grindlewort", 3},
      {"zebraquokka", 1},  // a file found by its name only
      {"frobnicate", 4},
  };
  for (const Case& c : cases) EXPECT_EQ(program->Search(c.query).results, c.results) << c.query;
  Instance::Answer answer = program->Search("grindlewort");
  EXPECT_NE(answer.status.find("documents and"), std::string::npos) << answer.status;
}

TEST_F(ProgramEndToEnd, RealDocumentsAreFound) {
  if (corpusFiles == 0) GTEST_SKIP() << "the shared corpus is missing: " << CORVAN_CORPUS_DIR;
  // Words of a real HWP document's text (its stored preview says so too).
  EXPECT_GE(program->Search("기울임진하게").results, 1);
  EXPECT_GE(program->Search("붉은밑줄").results, 1);
}

TEST_F(ProgramEndToEnd, ASavedFileIsFoundAndADeletedOneDisappears) {
  fs::path file = program->documents / "live-note.txt";
  WriteFile(file, "xylophonic minutes of the meeting");
  EXPECT_EQ(program->SearchUntil("xylophonic", 1), 1);
  fs::remove(file);
  EXPECT_EQ(program->SearchUntil("xylophonic", 0), 0);
}

TEST_F(ProgramEndToEnd, ShotsOfTheWindowAndItsDialogs) {
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);  // the image decoder needs COM
  // No query: what the window shows then does not depend on the run, apart from
  // the status line's counts.
  ASSERT_EQ(program->Search("").results, 0);
  fs::path light = program->root / "light.png", dark = program->root / "dark.png";
  // A command's work may outlast the sender's 5 s wait under load: the trace says
  // when it is done.
  program->Send({"--command", "shot " + light.string()});
  program->Send({"--command", "shotdark " + dark.string()});
  ASSERT_TRUE(program->WaitForTrace("shot " + light.string() + " saved"));
  ASSERT_TRUE(program->WaitForTrace("shot " + dark.string() + " saved"));
  ExpectLikeReference(light, "program-light.png");
  ExpectLikeReference(dark, "program-dark.png");
  EXPECT_GT(AverageGreen(light), 180);
  EXPECT_LT(AverageGreen(dark), 90);

  fs::path settings = program->root / "settings.png";
  program->Send({"--command", "dialogshot " + settings.string()});
  EXPECT_TRUE(program->WaitForTrace("dialog CorvanSearch settings saved"));
  EXPECT_TRUE(fs::exists(settings));

  ASSERT_EQ(program->Search("\"flumox grindlewort vantrope\"").results, 1);
  fs::path document = program->root / "document.png";
  program->Send({"--command", "docshot " + document.string()});
  EXPECT_TRUE(program->WaitForTrace("dialog plan-1.txt saved"));
  EXPECT_TRUE(fs::exists(document));
}

// The filters stay set for the rest of the suite.
TEST_F(ProgramEndToEnd, ExtensionAndScopeNarrowTheNextSearch) {
  EXPECT_EQ(program->Send({"--command", "ext java, kt"}).exitCode, 0);
  EXPECT_TRUE(program->Traced("ext set"));
  EXPECT_EQ(program->Search("frobnicate").results, 3);
  std::string scope = (program->documents / "code" / "kotlin").string();
  EXPECT_EQ(program->Send({"--command", "scope " + scope}).exitCode, 0);
  EXPECT_TRUE(program->Traced("scope set"));
  EXPECT_EQ(program->Search("frobnicate").results, 1);
}

TEST_F(ProgramEndToEnd, CloseHidesASecondStartShowsAndQuitSavesThePlacement) {
  program->Send({"--command", "search grindlewort"});
  EXPECT_TRUE(program->MainWindowVisible());
  EXPECT_EQ(program->Send({"--command", "close"}).exitCode, 0);
  EXPECT_TRUE(program->Traced("window hidden"));
  EXPECT_TRUE(program->Traced("notice keeps running"));
  EXPECT_FALSE(program->MainWindowVisible());
  EXPECT_EQ(program->Send({}).exitCode, 0);
  EXPECT_TRUE(program->MainWindowVisible());
  EXPECT_TRUE(program->Traced("command show"));

  auto settings =
      Widget::Kit::SystemRegistry().Open(RegistryRoot::CurrentUser, program->key, IRegistry::Access::ReadWrite);
  ASSERT_TRUE(settings);
  settings->WriteDword(u"WindowWidth", 7);
  EXPECT_EQ(program->Send({"--quit"}).exitCode, 0);
  EXPECT_EQ(program->Exited(30000), std::optional<DWORD>(0));
  EXPECT_GT(program->SavedDword(u"WindowWidth").value_or(0), 7u);
  EXPECT_EQ(program->SavedDword(u"CloseNoticeShown"), std::optional<uint32_t>(1));
  // Nothing runs now: a later start with --quit has nobody to tell.
  EXPECT_EQ(program->Send({"--quit"}).exitCode, 0);
}

TEST(ProgramStartUp, AnIndexFolderThatCannotBeOpenedEndsWithItsMessage) {
  Instance broken("broken");
  WriteFile(broken.root / "index", "a file where the index folder should be");
  broken.Start();
  EXPECT_EQ(broken.Exited(60000), std::optional<DWORD>(1));
  EXPECT_TRUE(broken.Traced("message CorvanSearch could not start because it cannot open its index folder."));
  EXPECT_FALSE(broken.Traced("started"));
}

TEST(ProgramStartUp, QuitWithNothingRunningEndsAtOnce) {
  Instance idle("idle");
  Testing::ProcessResult result = idle.Send({"--quit"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_TRUE(idle.Trace().empty());
  EXPECT_FALSE(fs::exists(idle.root / "index")) << "no index is opened";
}

}  // namespace
}  // namespace Corvan::Search::App
