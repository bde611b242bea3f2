/*
 * Tests the search window end to end by mounting it in a fake host and driving it with keystrokes,
 * IME events, timer advances, clicks and menu commands. The fixture owns a real index store and
 * name index in a temporary folder, plus fake platform services and a recording shell. It passes
 * these to the window through SearchWindowServices callbacks, so each test can read back searches,
 * previews, saves, hides and picker calls. Searches are counted from the trace lines the window
 * writes. Tests must call Open() after arranging documents and settings, because the window reads
 * settings and status when it is built.
 */
#include "ui/search_window.h"

#include <gtest/gtest.h>

#include "search/period.h"
#include "testing/temp_folder.h"
#include "ui/preview_view.h"
#include "ui/search_widgets.h"
#include "ui/ui_test_support.h"
#include "widget/button.h"
#include "widget/grid.h"
#include "widget/label.h"
#include "widget/scroll_viewer.h"
#include "widget/splitter_bar.h"
#include "widget/testing/fake_platform_services.h"
#include "widget/testing/fake_text_engine.h"
#include "widget/testing/test_host.h"

namespace Corvan::Search::App {
namespace {

using Toolkit::ImeEvent;
using Toolkit::ImeKind;
namespace Key = Toolkit::Key;
using Toolkit::List::SortState;

// One day in the clock's units. wallClock adds half of it to a local midnight, so the fake clock
// stands at noon on the 15th.
constexpr uint64_t kDay = 864000000000ull;

// An absolute path in the host's style: "C:\data\<relative>" or "/data/<relative>".
std::u16string P(std::u16string_view relative) {
  // Posix hosts keep forward slashes, so the relative path is appended unchanged, e.g.
  // "docs/a.txt" becomes "/data/docs/a.txt".
  if (Platform::kHostPathStyle == Platform::PathStyle::Posix) return u"/data/" + std::u16string(relative);
  std::u16string path = u"C:\\data\\";
  // Every '/' becomes '\', so "docs/a.txt" becomes "C:\data\docs\a.txt". Expected values built
  // with P therefore match the window's host-style paths on either platform.
  for (char16_t c : relative) path.push_back(c == u'/' ? u'\\' : c);
  return path;
}

// Depth-first search by automation id, returning the first match in child order, or null when
// nothing matches or the start widget is null.
Toolkit::Widget* FindById(Toolkit::Widget* w, std::u16string_view id) {
  if (!w) return nullptr;
  if (w->AccessAutomationId() == id) return w;
  for (Toolkit::Widget* child : w->Children()) {
    if (Toolkit::Widget* found = FindById(child, id)) return found;
  }
  return nullptr;
}

// Members are built in declaration order and destroyed in reverse. The scoped fake engine and
// platform therefore outlive everything else, and the window, declared last, is destroyed before
// the host and the settings, store and indexes whose addresses it was given.
struct SearchWindowTest : ::testing::Test {
  SearchWindowTest() {
    // The constructor body runs after all members exist, so the temporary folder is ready for the
    // index to open in.
    EXPECT_TRUE(store.Open(folder.Join(u"index")));
    // Name-index hits join document hits only while allFiles is set; the name-hit test clears it
    // to check the difference.
    settings.allFiles = true;
  }

  // Adds one indexed document and returns the store's id for it. A zero lastWrite means 1 May
  // 2024, which falls inside the "this year" period relative to wallClock.
  uint32_t AddDocument(std::u16string_view relative, std::u16string_view text, uint64_t lastWrite = 0,
                       DocKind kind = DocKind::Text, uint64_t size = 100) {
    DocRecord record;
    record.path = P(relative);
    record.size = size;
    record.lastWrite = lastWrite ? lastWrite : LocalMidnight(2024, 5, 1);
    record.kind = kind;
    return store.AddDocument(record, text);
  }

  // Builds the window into the host, as the program does for its window.
  void Open() {
    SearchWindowServices services;
    services.settings = &settings;
    services.store = &store;
    services.names = &names;
    services.shell = &shell;
    // Callbacks capture this and read fixture fields at call time, so a test can change status,
    // wallClock, pickedFolder or chosenExtensions after Open() and the window sees the new value.
    services.indexerStatus = [this] { return status; };
    services.saveSettings = [this] { ++saves; };
    services.trace = [this](std::u16string_view line) { trace.emplace_back(line); };
    services.nowFileTime = [this] { return wallClock; };
    // Each picker call records its starting folder and returns pickedFolder; an empty optional
    // stands for a cancelled dialog.
    services.pickFolder = [this](const std::u16string& start) {
      pickerStarts.push_back(start);
      return pickedFolder;
    };
    services.chooseExtensions = [this](const std::u16string&) { return chosenExtensions; };
    services.hide = [this] { ++hides; };
    // With ownPreview false the window reports previews through this callback as "path | query",
    // or "none" without a row. With ownPreview true no callback is set, and the window is expected
    // to build its own preview widget.
    if (!ownPreview) {
      services.showPreview = [this](const ResultRow* row, const std::u16string& query) {
        previews.push_back(row ? row->path + u" | " + query : u"none");
      };
    }
    // Calling Open() again replaces the previous window in the same host, which lets one test
    // compare two settings.
    window = std::make_unique<SearchWindow>(std::move(services));
    window->Mount(host);
    // Layout runs after the client size is set, so the geometry checks see the 1080 by 680 client
    // area. OnShown comes last, as when the window appears.
    host.SetClientSize({1080, 680});
    host.Layout();
    window->OnShown();
  }

  void Type(std::u16string_view text) {
    for (char16_t c : text) host.Type(c);
  }
  // Waiting exactly kSearchDelay after the last key is enough for the delayed search to fire once.
  void TypeAndWait(std::u16string_view text) {
    Type(text);
    host.AdvanceTime(SearchWindow::kSearchDelay);
  }
  size_t Searches() const {
    size_t n = 0;
    // Only lines starting with "search " count, so other trace lines do not inflate the number of
    // searches.
    for (const auto& line : trace) n += line.starts_with(u"search ");
    return n;
  }
  std::vector<std::u16string> Names() {
    std::vector<std::u16string> out;
    for (const ResultRow& row : window->rows().rows()) out.push_back(row.cells[kNameColumn]);
    return out;
  }
  std::u16string SelectedPath() {
    int64_t row = window->list()->SelectedRow();
    // A negative selected row means no selection and yields an empty path.
    return row < 0 ? u"" : window->rows().Row(size_t(row)).path;
  }

  Toolkit::Testing::ScopedFakeTextEngine engine;
  Toolkit::Testing::ScopedFakePlatformServices platform;
  Corvan::Testing::TempFolder folder;
  IndexStore store;
  NameIndex names;
  Settings settings;
  Testing::RecordingShell shell;
  IndexerStatus status = [] {
    IndexerStatus s;
    s.firstPassDone = true;
    return s;
  }();
  bool ownPreview = false;
  int saves = 0;
  int hides = 0;
  std::vector<std::u16string> trace;
  std::vector<std::u16string> previews;
  std::vector<std::u16string> pickerStarts;
  std::optional<std::u16string> pickedFolder;
  std::optional<std::u16string> chosenExtensions;
  uint64_t wallClock = LocalMidnight(2024, 5, 15) + kDay / 2;
  Toolkit::Testing::TestHost host;
  std::unique_ptr<SearchWindow> window;
};

// ---- The tree ----

TEST_F(SearchWindowTest, TheTreeHasItsWidgetsIdsAndSizes) {
  // Kind 3 is a filter, so the clear-filters button and the format box's active mark should show
  // from the start.
  settings.kind = 3;
  Open();
  Toolkit::Widget* root = window->root();
  for (const char16_t* id :
       {u"search.box", u"search.format", u"search.period", u"search.scope", u"search.menu", u"search.results",
        u"search.count", u"search.status", u"search.clearFilters", u"search.whole"}) {
    // The id is narrowed to a byte string only to label a failure.
    EXPECT_NE(FindById(root, id), nullptr) << std::string(id, id + 12);
  }
  EXPECT_EQ(window->searchBox()->placeholder(), u"Type what to find in your documents");
  EXPECT_EQ(window->searchBox()->AccessName(), u"Search words");
  EXPECT_EQ(window->formatBox()->AccessName(), u"Document type");
  EXPECT_EQ(window->periodBox()->AccessName(), u"Date modified");
  EXPECT_EQ(window->scopeBox()->AccessName(), u"Folder to search");
  EXPECT_EQ(window->formatBox()->Selected(), 3);  // the saved kind
  EXPECT_EQ(window->periodBox()->items().size(), 7u);
  EXPECT_EQ(window->periodBox()->items()[2], u"This week");
  EXPECT_EQ(window->scopeBox()->items(), (std::vector<std::u16string>{u"All folders", u"Choose a folder…"}));
  EXPECT_EQ(window->list()->AccessAutomationId(), u"search.results");

  // Geometry: margins 16/14/16/10, the top bar's fixed columns, the preview's width.
  auto* top = static_cast<Toolkit::Grid*>(window->searchBox()->parent());
  // The top bar has five columns, of which the middle three have fixed widths.
  ASSERT_EQ(top->columnSizes().size(), 5u);
  EXPECT_EQ(top->columnSizes()[1], 190);
  EXPECT_EQ(top->columnSizes()[2], 140);
  EXPECT_EQ(top->columnSizes()[3], 180);
  EXPECT_EQ(window->root()->position().x, 16);
  EXPECT_EQ(window->root()->position().y, 14);
  // 1080 minus the 16 left and 16 right margins is 1048; the height loses 14 on top and 10 below.
  EXPECT_EQ(window->root()->size().width, 1080 - 32);
  EXPECT_EQ(window->root()->size().height, 680 - 24);
  // The middle grid holds the list, a 6-wide splitter column and the preview column, 380 by
  // default.
  EXPECT_EQ(window->middleGrid()->columnSizes()[1], 6);
  EXPECT_EQ(window->middleGrid()->columnSizes()[2], 380);
  EXPECT_TRUE(window->clearFiltersButton()->visible());  // the saved kind is a filter
  EXPECT_TRUE(window->formatBox()->active());
  // Before any search there is no selected row, so the whole-document button stays disabled.
  EXPECT_FALSE(window->wholeDocumentButton()->enabled());
  EXPECT_TRUE(window->searchBox()->focused());
}

TEST_F(SearchWindowTest, APreviewWidthIsTakenWhenAtLeast240) {
  // 239 is just under the 240 minimum, so the saved value is ignored and the default of 380 is
  // used.
  settings.previewWidth = 239;
  Open();
  EXPECT_EQ(window->previewWidth(), 380);
  settings.previewWidth = 500;
  Open();
  EXPECT_EQ(window->previewWidth(), 500);
}

// ---- From keystroke to rows ----

TEST_F(SearchWindowTest, TypingSearchesOnce015SecondsAfterTheLastKey) {
  AddDocument(u"docs/abc.txt", u"abc and more");
  AddDocument(u"docs/other.txt", u"something else");
  Open();
  // Driven as automation does: by the widgets' ids.
  Toolkit::Widget* box = FindById(window->root(), u"search.box");
  auto* results = static_cast<ResultList*>(FindById(window->root(), u"search.results"));
  ASSERT_TRUE(box && results);
  box->Focus(Toolkit::FocusReason::Keyboard);
  host.Type(u'a');
  host.AdvanceTime(0.1);
  host.Type(u'b');
  host.AdvanceTime(0.1);
  host.Type(u'c');
  // The keys arrive 0.1 s apart, each restarting the delay. 0.149 s after the last key is just
  // short of it, and 0.002 s more crosses it, so exactly one search runs, for the full text.
  host.AdvanceTime(0.149);
  EXPECT_EQ(Searches(), 0u);
  EXPECT_TRUE(window->searchPending());
  host.AdvanceTime(0.002);
  // A trace line holds the quoted query and the number of rows found.
  EXPECT_EQ(trace, (std::vector<std::u16string>{u"search \"abc\": 1"}));
  ASSERT_EQ(results->AccessRowCount(), 1);
  EXPECT_EQ(results->dataSource()->CellText(0, kNameColumn), u"abc.txt");
  // The default size of 100 is shown as "1 KB".
  EXPECT_EQ(results->dataSource()->CellText(0, kSizeColumn), u"1 KB");
  EXPECT_EQ(static_cast<Toolkit::Label*>(FindById(window->root(), u"search.count"))->text(), u"1 file found");
  EXPECT_EQ(results->SelectedRow(), 0);  // a new search selects its first row
  // Selecting the first row also sends it to the preview together with the query.
  EXPECT_EQ(previews.back(), P(u"docs/abc.txt") + u" | abc");
  EXPECT_TRUE(FindById(window->root(), u"search.whole")->enabled());
}

TEST_F(SearchWindowTest, TheOwnPreviewShowsTheSelectedDocumentsLines) {
  AddDocument(u"docs/plan.txt", u"first line\nthe budget plan\nlast line");
  AddDocument(u"docs/budget.txt", u"nothing else");
  ownPreview = true;
  Open();
  ASSERT_NE(window->preview(), nullptr);
  std::u16string idle = window->preview()->message();
  EXPECT_FALSE(idle.empty());  // what to do, before any search
  TypeAndWait(u"plan");
  EXPECT_EQ(window->preview()->nameText(), u"plan.txt");
  // Only the line containing the query word becomes a preview line, not the whole text.
  ASSERT_EQ(window->preview()->lines().size(), 1u);
  EXPECT_EQ(window->preview()->lines()[0].snippet, u"the budget plan");
  // Typing appends to the box, so the query becomes "planxyz".
  TypeAndWait(u"xyz");  // "planxyz": nothing found, nothing selected
  EXPECT_EQ(window->rows().size(), 0u);
  EXPECT_TRUE(window->preview()->nameText().empty());
  EXPECT_FALSE(window->preview()->message().empty());
  // Replacing the preview with a widget that is not a preview view makes preview() return null.
  window->SetPreview(std::make_unique<Toolkit::Widget>());
  EXPECT_EQ(window->preview(), nullptr);
  window->RunSearch(false);  // no preview to update: nothing breaks
}

TEST_F(SearchWindowTest, AComposingJamoDoesNotNarrowTheSearch) {
  AddDocument(u"docs/a.txt", u"문서 관리");
  Open();
  Type(u"문서 ");
  // Between Started and the end of composition, the composing text sits in the box but is kept out
  // of the query.
  host.Ime({ImeKind::Started});
  ImeEvent compose{ImeKind::Updated, u"ㄱ", 1, {0}};
  host.Ime(compose);
  host.AdvanceTime(SearchWindow::kSearchDelay);
  EXPECT_EQ(window->searchBox()->Text(), u"문서 ㄱ");
  // The query stops before the composing jamo, so the earlier match still stands with one row.
  EXPECT_EQ(window->lastQuery(), u"문서 ");
  EXPECT_EQ(window->rows().size(), 1u);
}

TEST_F(SearchWindowTest, ASpacesOnlyQuerySearchesNothing) {
  AddDocument(u"docs/a.txt", u"anything");
  Open();
  TypeAndWait(u"   ");
  EXPECT_EQ(window->rows().size(), 0u);
  EXPECT_EQ(window->countLabel()->text(), u"");
  EXPECT_EQ(window->emptyText(), u"Files found appear here.");
  // A spaces-only query is still traced, with zero results, but shows no count and keeps the idle
  // empty text.
  EXPECT_EQ(trace, (std::vector<std::u16string>{u"search \"   \": 0"}));
  TypeAndWait(u"zzz");
  // A real query that finds nothing shows a zero count, unlike the blank query above.
  EXPECT_EQ(window->countLabel()->text(), u"0 files found");
}

TEST_F(SearchWindowTest, EmptyResultsExplainWhy) {
  AddDocument(u"docs/a.txt", u"alpha");
  Open();
  EXPECT_EQ(window->emptyText(), u"Files found appear here.");
  TypeAndWait(u"nothing");
  EXPECT_EQ(window->list()->AccessRowCount(), 0);
  EXPECT_EQ(window->emptyText(), u"No documents contain these words.");
  // Status changes only show after the next search, so RunSearch is called by hand after each
  // change.
  status.firstPassDone = false;
  status.state = IndexerStatus::Paused;
  window->RunSearch(false);
  EXPECT_EQ(window->emptyText(), u"Indexing is paused, so some documents may not be found.");
  status.state = IndexerStatus::Working;
  window->RunSearch(false);
  EXPECT_EQ(window->emptyText(), u"Indexing is not finished, so some documents may not be found yet.");
  // Changing a filter reruns the search by itself, and a filter takes precedence over the
  // indexer's state in the explanation.
  window->formatBox()->SetSelected(1);
  EXPECT_EQ(window->emptyText(), u"No documents match these words with the chosen filters.");
  // SetText alone does not search, so RunSearch follows.
  window->searchBox()->SetText(u"  ");
  window->RunSearch(false);
  EXPECT_EQ(window->emptyText(), u"Files found appear here.");
}

TEST_F(SearchWindowTest, EnterDownAndEscapeInTheSearchBox) {
  AddDocument(u"docs/a.txt", u"alpha one");
  AddDocument(u"docs/b.txt", u"alpha two");
  Open();
  Type(u"alpha");
  // Enter runs the pending search at once, then moves focus to the list with its first row
  // selected.
  host.PressKey(Key::Enter);  // at once, without waiting for the timer
  EXPECT_EQ(Searches(), 1u);
  EXPECT_FALSE(window->searchPending());
  EXPECT_TRUE(window->list()->focused());
  EXPECT_EQ(window->list()->SelectedRow(), 0);

  host.PressKey(Key::Escape);  // from the list back to the box, text selected
  EXPECT_TRUE(window->searchBox()->focused());
  EXPECT_EQ(window->searchBox()->model().SelectedText(), u"alpha");

  // Typing and erasing one character leaves the text unchanged, but still arms the delayed search.
  host.PressKey(Key::End);
  host.Type(u'x');
  host.PressKey(8);  // Backspace
  EXPECT_TRUE(window->searchPending());
  host.PressKey(Key::Down);  // the pending search runs first
  EXPECT_FALSE(window->searchPending());
  EXPECT_TRUE(window->list()->focused());
  EXPECT_EQ(window->list()->SelectedRow(), 0);

  window->FocusSearchBox();
  // The first Escape in a non-empty box clears it and searches, so the rows empty out; only Escape
  // in an already empty box hides the window.
  host.PressKey(Key::Escape);  // clears and searches
  EXPECT_EQ(window->searchBox()->Text(), u"");
  EXPECT_EQ(window->rows().size(), 0u);
  EXPECT_EQ(hides, 0);
  host.PressKey(Key::Escape);  // empty: hides
  EXPECT_EQ(hides, 1);
}

// ---- Filters and the request ----

TEST_F(SearchWindowTest, FiltersShapeTheRequestAndMarkTheLists) {
  AddDocument(u"docs/plan.docx", u"budget plan", 0, DocKind::Docx);
  AddDocument(u"docs/plan.txt", u"budget notes");
  // The 2020 document is a Word file outside this year, so only the period filter drops it.
  AddDocument(u"old/plan.docx", u"budget 2020", LocalMidnight(2020, 1, 1), DocKind::Docx);
  Open();
  TypeAndWait(u"budget");
  EXPECT_EQ(window->rows().size(), 3u);

  window->formatBox()->SetSelected(3);  // Word
  EXPECT_EQ(settings.kind, 3);
  // Format item 3 is saved to settings and maps to DocKind::Doc in the request, which keeps both
  // .docx files.
  EXPECT_EQ(window->lastRequest().kind, DocKind::Doc);
  EXPECT_EQ(window->rows().size(), 2u);

  window->periodBox()->SetSelected(5);  // this year (2024)
  // The period "this year" covers local midnight of 1 January up to, but not including, the next 1
  // January.
  EXPECT_EQ(window->lastRequest().modifiedFrom, LocalMidnight(2024, 1, 1));
  EXPECT_EQ(window->lastRequest().modifiedTo, LocalMidnight(2025, 1, 1));
  EXPECT_EQ(Names(), (std::vector<std::u16string>{u"plan.docx"}));

  // The active marks and the clear-filters button update only after kIndicatorDelay, hence the
  // wait before checking them.
  host.AdvanceTime(SearchWindow::kIndicatorDelay);
  EXPECT_TRUE(window->clearFiltersButton()->visible());
  EXPECT_TRUE(window->formatBox()->active());
  EXPECT_TRUE(window->periodBox()->active());
  EXPECT_FALSE(window->scopeBox()->active());

  // Clearing resets both boxes, saves kind 0 and searches again, so all three rows return.
  window->ClearFilters();
  EXPECT_EQ(window->formatBox()->Selected(), 0);
  EXPECT_EQ(window->periodBox()->Selected(), 0);
  EXPECT_EQ(settings.kind, 0);
  EXPECT_EQ(window->rows().size(), 3u);
  host.AdvanceTime(SearchWindow::kIndicatorDelay);
  EXPECT_FALSE(window->clearFiltersButton()->visible());
  EXPECT_FALSE(window->formatBox()->active());
}

TEST_F(SearchWindowTest, ScopeFoldersAreTrimmedRememberedAndCapped) {
  AddDocument(u"docs/a.txt", u"alpha");
  AddDocument(u"other/b.txt", u"alpha");
  Open();
  TypeAndWait(u"alpha");
  std::u16string docs = P(u"docs");
  // A trailing separator is trimmed before the folder is stored, shown and sent in the request.
  window->ApplyFolder(docs + Platform::PathSeparator(Platform::kHostPathStyle));
  EXPECT_EQ(window->scopeFolder(), docs);
  EXPECT_EQ(settings.recentFolders, (std::vector<std::u16string>{docs}));
  EXPECT_EQ(window->lastRequest().folder, docs);
  EXPECT_EQ(Names(), (std::vector<std::u16string>{u"a.txt"}));
  // A chosen folder appears in the scope box as item 1, after "All folders".
  EXPECT_EQ(window->scopeBox()->Selected(), 1);

  // Five more folders, f1 through f5, each move to the front of the recent list.
  for (int i = 1; i <= 5; ++i) window->ApplyFolder(P(u"f" + std::u16string(1, char16_t(u'0' + i))));
  ASSERT_EQ(settings.recentFolders.size(), 5u);
  EXPECT_EQ(settings.recentFolders.front(), P(u"f5"));
  // Only five recent folders are kept, newest first, so the oldest, docs, falls off.
  EXPECT_EQ(settings.recentFolders.back(), P(u"f1"));  // the docs folder, the oldest, is gone
  // Seven items: "All folders", the five recent folders and the chooser entry at the end.
  EXPECT_EQ(window->scopeBox()->items().size(), 7u);

  // The picker starts at the scope; a cancelled picker leaves the choice as it was.
  int32_t chooser = int32_t(window->scopeBox()->items().size()) - 1;
  window->scopeBox()->SetSelected(chooser);
  // pickedFolder is still empty here, so the picker, started at the current scope f5, is cancelled
  // and the selection returns to item 1.
  EXPECT_EQ(pickerStarts, (std::vector<std::u16string>{P(u"f5")}));
  EXPECT_EQ(window->scopeBox()->Selected(), 1);
  EXPECT_EQ(window->scopeFolder(), P(u"f5"));
  pickedFolder = docs;
  window->scopeBox()->SetSelected(chooser);
  EXPECT_EQ(window->scopeFolder(), docs);
  // A picked folder becomes the scope and moves to the front of the recent list.
  EXPECT_EQ(settings.recentFolders.front(), docs);

  // Item 0 clears the scope, so both folders' rows come back.
  window->scopeBox()->SetSelected(0);
  EXPECT_EQ(window->scopeFolder(), u"");
  EXPECT_EQ(window->rows().size(), 2u);
}

TEST_F(SearchWindowTest, SearchOnlyInThisFolderScopesToTheRowsFolder) {
  AddDocument(u"docs/a.txt", u"alpha");
  AddDocument(u"other/b.txt", u"alpha");
  Open();
  TypeAndWait(u"alpha");
  window->list()->SelectOnly(1);
  // The expected scope is the folder of the selected row, worked out the same way before the menu
  // command runs.
  std::u16string folderOfRow = FolderOfPath(SelectedPath(), Platform::kHostPathStyle);
  window->list()->RunMenuCommand(kMenuSearchInFolder);
  EXPECT_EQ(window->scopeFolder(), folderOfRow);
  EXPECT_EQ(window->rows().size(), 1u);
}

TEST_F(SearchWindowTest, ExtensionSetsComeFromTheDialogAndAreRemembered) {
  AddDocument(u"src/Main.java", u"alpha");
  AddDocument(u"src/a.txt", u"alpha");
  // A name-only entry, with no indexed text, tests that name hits join an extension set.
  names.BeginPass();
  names.PutName(P(u"src/alpha.kt"), 10, LocalMidnight(2024, 5, 1));
  names.EndPass();
  Open();
  TypeAndWait(u"alpha");
  int32_t chooser = int32_t(window->formatBox()->items().size()) - 1;
  // chosenExtensions is empty here, so the dialog counts as cancelled, and selection and settings
  // stay as they were.
  window->formatBox()->SetSelected(chooser);  // cancelled: back to "All files"
  EXPECT_EQ(window->formatBox()->Selected(), 0);
  EXPECT_TRUE(settings.extensions.empty());

  // The typed set is lowercased and stripped of "*" and ".", then stored as "java, kt".
  chosenExtensions = u"*.Java; .KT";
  window->formatBox()->SetSelected(chooser);
  EXPECT_EQ(settings.extensions, u"java, kt");
  EXPECT_EQ(settings.recentExtensions, (std::vector<std::u16string>{u"java, kt"}));
  // The chosen set becomes format item 8 and is selected; the request carries the separate
  // extensions and no document kind.
  EXPECT_EQ(window->formatBox()->items()[8], u"Extensions: java, kt");
  EXPECT_EQ(window->formatBox()->Selected(), 8);
  EXPECT_EQ(window->lastRequest().extensions, (std::vector<std::u16string>{u"java", u"kt"}));
  EXPECT_EQ(window->lastRequest().kind, DocKind::None);
  std::vector<std::u16string> found = Names();
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::u16string>{u"Main.java", u"alpha.kt"}));  // names join an extension set

  window->formatBox()->SetSelected(1);  // all documents: the set is dropped, names are not searched
  EXPECT_TRUE(settings.extensions.empty());
  std::vector<std::u16string> documents = Names();
  std::sort(documents.begin(), documents.end());
  EXPECT_EQ(documents, (std::vector<std::u16string>{u"Main.java", u"a.txt"}));
  // Picking the remembered item 8 restores the set without the dialog.
  window->formatBox()->SetSelected(8);  // the recent set again
  EXPECT_EQ(settings.extensions, u"java, kt");
}

TEST_F(SearchWindowTest, ASavedExtensionSetIsShownSelected) {
  // With a saved extension set, the box shows that set even though it is not among the recent
  // ones.
  settings.kind = 2;
  settings.extensions = u"md";  // not among the recent sets
  Open();
  EXPECT_EQ(window->formatBox()->SelectedText(), u"Extensions: md");
  TypeAndWait(u"x");
  EXPECT_EQ(window->lastRequest().extensions, (std::vector<std::u16string>{u"md"}));
  EXPECT_EQ(window->lastRequest().kind, DocKind::None);
}

TEST_F(SearchWindowTest, NameHitsJoinAllFilesAndFollowNameMatchesFirst) {
  AddDocument(u"docs/report.txt", u"the quarterly figures");
  AddDocument(u"docs/quarterly.txt", u"quarterly summary");
  names.BeginPass();
  names.PutName(P(u"dl/quarterly.zip"), 10, LocalMidnight(2024, 5, 1));
  names.EndPass();
  Open();
  TypeAndWait(u"quarterly");
  ASSERT_EQ(window->rows().size(), 3u);
  // Rows whose names match the query come first, so report.txt, matched only by its text, is last.
  EXPECT_EQ(window->rows().Row(2).cells[kNameColumn], u"report.txt");  // its name does not match
  EXPECT_EQ(window->countLabel()->text(), u"3 files found");
  // Without allFiles the name-index hit for the zip file is left out.
  settings.allFiles = false;
  window->RunSearch(false);
  EXPECT_EQ(window->rows().size(), 2u);
}

TEST_F(SearchWindowTest, ResultsAreCappedAt1000WithAMessage) {
  // 1500 matching documents exceed the 1000-row cap.
  for (int i = 0; i < 1500; ++i) {
    std::string n = std::to_string(i);
    AddDocument(u"many/f" + std::u16string(n.begin(), n.end()) + u".txt", u"common word");
  }
  Open();
  TypeAndWait(u"common");
  EXPECT_EQ(window->rows().size(), 1000u);
  EXPECT_EQ(window->list()->AccessRowCount(), 1000);
  EXPECT_TRUE(window->truncated());
  EXPECT_EQ(window->countLabel()->text(),
            u"Too many files found; only 1,000 are shown. Add words to narrow the search.");
  // The trace reports the capped count, not the number of matches.
  EXPECT_EQ(trace.back(), u"search \"common\": 1000");

  // Sorting a cut result is the engine's job: the search runs again with the sort.
  size_t before = Searches();
  window->list()->SelectOnly(0);
  // Sort menu commands are offset from kMenuSortBestMatch by one plus the column. The first size
  // sort is descending, and because the result was cut, the engine runs the search again with that
  // sort.
  window->list()->RunMenuCommand(kMenuSortBestMatch + 1 + kSizeColumn);
  EXPECT_EQ(Searches(), before + 1);
  EXPECT_EQ(window->lastRequest().sortKey, SortKey::Size);
  EXPECT_FALSE(window->lastRequest().ascending);
}

TEST_F(SearchWindowTest, LocalSortsKeepTheSelection) {
  AddDocument(u"s/b.txt", u"alpha", 0, DocKind::Text, 3000);
  AddDocument(u"s/a10.txt", u"alpha", 0, DocKind::Text, 1000);
  AddDocument(u"s/a9.txt", u"alpha", 0, DocKind::Text, 2000);
  Open();
  TypeAndWait(u"alpha");
  window->list()->SelectOnly(2);
  std::u16string selected = SelectedPath();
  // Clicking the Name title sorts the rows in the window. Names compare numbers naturally, so a9
  // comes before a10.
  host.Click(window->list()->LocalToWindow({30, 16}));  // the header's "Name" title
  EXPECT_EQ(window->list()->sortState(), (SortState{kNameColumn, 0}));
  EXPECT_EQ(Names(), (std::vector<std::u16string>{u"a9.txt", u"a10.txt", u"b.txt"}));
  EXPECT_EQ(SelectedPath(), selected);
  size_t searches = Searches();
  // An uncut result is re-sorted in place, largest first: 3000, 2000, 1000.
  window->list()->RunMenuCommand(kMenuSortBestMatch + 1 + kSizeColumn);  // largest first
  EXPECT_EQ(Names(), (std::vector<std::u16string>{u"b.txt", u"a9.txt", u"a10.txt"}));
  EXPECT_EQ(Searches(), searches);  // sorted here, not searched again
  EXPECT_EQ(SelectedPath(), selected);
  // The next search asks the engine for the same order.
  window->RunSearch(true);
  EXPECT_EQ(window->lastRequest().sortKey, SortKey::Size);
  EXPECT_EQ(Names(), (std::vector<std::u16string>{u"b.txt", u"a9.txt", u"a10.txt"}));
  EXPECT_EQ(SelectedPath(), selected);
}

// ---- The splitter ----

TEST_F(SearchWindowTest, TheSplitterResizesThePreviewWithinLimitsAndSavesOnRelease) {
  Open();
  // Dragging left by 100 widens the preview from 380 to 480.
  window->splitter()->onDrag(-100);  // to the left: a wider preview
  EXPECT_EQ(window->previewWidth(), 480);
  // Widths are clamped to the range 240 to 900, so large drags either way stop at the limits.
  window->splitter()->onDrag(1000);
  EXPECT_EQ(window->previewWidth(), 240);
  window->splitter()->onDrag(-2000);
  EXPECT_EQ(window->previewWidth(), 900);
  host.Layout();
  EXPECT_EQ(window->middleGrid()->columnSizes()[2], 900);
  // Drags change only the live width; the setting is written and saved when the drag ends.
  EXPECT_EQ(settings.previewWidth, 0);
  window->splitter()->onDragEnd();
  EXPECT_EQ(settings.previewWidth, 900);
  EXPECT_GT(saves, 0);
}

// ---- Status and automatic re-search ----

TEST_F(SearchWindowTest, TheStatusLineFollowsTheIndexerEverySecond) {
  status.firstPassDone = false;
  status.state = IndexerStatus::Working;
  status.documents = 1234;
  Open();
  EXPECT_EQ(window->statusLabel()->text(),
            u"Building the index for the first time: 1,234 documents so far (some documents can't be found yet)");
  status.firstPassDone = true;
  status.state = IndexerStatus::Idle;
  status.names = 5;
  EXPECT_FALSE(settings.firstPassDone);
  // The status is polled each second. After the first pass ends, the line shows documents and
  // other files, and settings record firstPassDone.
  host.AdvanceTime(1.0);
  EXPECT_EQ(window->statusLabel()->text(), u"1,234 documents and 5 other files indexed");
  EXPECT_TRUE(settings.firstPassDone);  // recorded once it happened
}

TEST_F(SearchWindowTest, AGrowingIndexRefreshesTheListAtMostEvery5SecondsKeepingTheSelection) {
  AddDocument(u"g/a.txt", u"growing");
  AddDocument(u"g/b.txt", u"growing");
  Open();
  TypeAndWait(u"growing");
  window->list()->SelectOnly(1);
  std::u16string selected = SelectedPath();
  AddDocument(u"g/c.txt", u"growing");
  // The index grows right after the search, but three seconds is too soon for a refresh.
  host.AdvanceTime(1.0);
  host.AdvanceTime(1.0);
  host.AdvanceTime(1.0);
  EXPECT_EQ(Searches(), 1u);  // within 5 s of the search
  host.AdvanceTime(1.0);
  host.AdvanceTime(1.0);
  host.AdvanceTime(1.0);
  // By six seconds the refresh has run, picking up c.txt and keeping the selected row's path
  // selected.
  EXPECT_EQ(Searches(), 2u);
  EXPECT_EQ(window->rows().size(), 3u);
  EXPECT_EQ(SelectedPath(), selected);
  // With nothing added since, the refresh does not repeat.
  host.AdvanceTime(10.0);
  EXPECT_EQ(Searches(), 2u);  // nothing changed since

  // Typing without a pause keeps the search timer from firing; the last search
  // grows old, but no refresh comes within 3 s of a keystroke.
  AddDocument(u"g/d.txt", u"growing");
  window->FocusSearchBox();
  host.PressKey(Key::End);
  // Seventy keys 0.1 s apart span seven seconds. Each key restarts the search delay and holds off
  // refreshes, so no search runs during the typing.
  for (int i = 0; i < 70; ++i) {
    host.Type(u' ');
    host.AdvanceTime(0.1);
  }
  EXPECT_EQ(Searches(), 2u);
  host.AdvanceTime(SearchWindow::kSearchDelay);
  // The single search comes from the typing timer and sees d.txt, making four rows.
  EXPECT_EQ(Searches(), 3u);  // the typed search, not a refresh
  EXPECT_EQ(window->rows().size(), 4u);
}

TEST_F(SearchWindowTest, NoRefreshWhileHidden) {
  AddDocument(u"g/a.txt", u"growing");
  Open();
  TypeAndWait(u"growing");
  // A hidden window does not refresh, even after six seconds with a new document.
  window->OnHidden();
  AddDocument(u"g/b.txt", u"growing");
  host.AdvanceTime(6.0);
  EXPECT_EQ(Searches(), 1u);
  // Showing the window runs the held-back refresh at once.
  window->OnShown();  // showing the window runs it, keeping the selection
  EXPECT_EQ(Searches(), 2u);
  EXPECT_EQ(window->rows().size(), 2u);
}

// ---- Row commands in the window ----

TEST_F(SearchWindowTest, OpeningARowGoesThroughTheShell) {
  AddDocument(u"dl/setup.exe", u"installer alpha");
  Open();
  // The recording shell treats only listed paths as existing.
  shell.existing.insert(P(u"dl/setup.exe"));
  TypeAndWait(u"installer");
  window->list()->Focus(Toolkit::FocusReason::Keyboard);
  host.PressKey(Key::Enter);
  host.PressKey(Key::Enter);  // within 700 ms
  // Two Enter presses within 700 ms produce a single shell call, recorded as "show" with the row's
  // path.
  EXPECT_EQ(shell.calls, (std::vector<std::u16string>{u"show " + P(u"dl/setup.exe")}));
}

}  // namespace
}  // namespace Corvan::Search::App
