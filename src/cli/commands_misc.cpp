// corvan extract and corvan status.
#include "base/utf.h"
#include "cli/command.h"
#include "cli/format.h"
#include "cli/index_folder.h"
#include "extract/doc_kind.h"
#include "extract/extract.h"
#include "platform/folder_bytes.h"
#include "platform/path.h"

namespace Corvan::Cli {

using Platform::IoStatus;

// The empty braces give extract no options of its own. The help text promises a distinct exit code
// when no text was read, and RunExtract's final return is what keeps that promise, so change the
// two together.
const CommandInfo kExtractCommand =
    {"extract",
     "[OPTIONS] FILE",
     "the text the index would store for a file, and the outcome",
     "The text goes to standard output; the kind, the outcome and the length go to standard error\n"
     "(or everything into one object with --json). The exit code is 1 when no text was read.",
     {}};

const CommandInfo kStatusCommand = {"status",
                                    "[OPTIONS]",
                                    "what the index holds: documents, names, size, save failures, first pass",
                                    "",
                                    {}};

// The file is checked before extraction so that each case gets its own message: a missing path,
// any other failed status (shown through IoStatusName) and a folder. The checks run in that order,
// because a NotFound status must not fall through to the generic "cannot read" message.
int RunExtract(Context& c) {
  if (c.args.positional.size() != 1) return c.Fail("give one file; run 'corvan extract --help'");
  const std::string& arg = c.args.positional[0];
  std::u16string path = PathFromArgument(arg);
  Platform::FileInfo info;
  IoStatus s = c.env.GetFileInfo(path, &info);
  if (s == IoStatus::NotFound) return c.Fail("no such file: " + arg);
  if (s != IoStatus::Ok) return c.Fail("cannot read " + arg + ": " + Platform::IoStatusName(s));
  if (info.IsDirectory()) return c.Fail(arg + " is a folder, not a file");

  // Braces with nothing in them pass default-constructed options, so the text comes from
  // ExtractText with its defaults and the same Env as every other file access.
  Search::ExtractResult r = Search::ExtractText(path, {}, c.env);
  std::string text = Utf16ToUtf8(r.text);
  if (c.json) {
    // The "units" value is the length of the UTF-16 text, not of the UTF-8 string printed after
    // it. One Korean syllable counts 1 here but takes 3 bytes in "text".
    c.console.Out("{\"path\":" + JsonPath(path) + ",\"kind\":" + JsonString(KindName(r.kind)) +
                  ",\"outcome\":" + JsonString(OutcomeName(r.outcome)) + ",\"units\":" + std::to_string(r.text.size()) +
                  ",\"text\":" + JsonString(text) + "}\n");
  } else {
    c.console.Out(text);
    // A newline is added only when the text does not already end in one. This way the summary on
    // stderr starts on its own line when both streams go to one terminal.
    if (!text.empty() && text.back() != '\n') c.console.Out("\n");
    // The count uses UTF-16 units, like "units" in JSON. A read PDF might give "pdf, read, 1,234
    // characters".
    std::string summary = std::string(KindName(r.kind)) + ", " + std::string(OutcomeName(r.outcome)) + ", " +
                          FormatCount(r.text.size()) + " characters";
    // For a None kind, the name-only note is chosen whatever the outcome is. Other kinds get the
    // outcome's explanation only when the text was not Read.
    if (r.kind == Search::DocKind::None) {
      summary += ": this kind of file is indexed by its name only";
    } else if (r.outcome != Search::ExtractOutcome::Read) {
      summary += ": " + std::string(OutcomeExplanation(r.outcome));
    }
    c.console.Err(c.console.Paint(summary, Style::Dim) + "\n");
  }
  // An outcome of Read with empty text still counts as nothing read. An empty text file therefore
  // exits with kExitNothing.
  return r.outcome == Search::ExtractOutcome::Read && !r.text.empty() ? kExitOk : kExitNothing;
}

namespace {

// The store's files and the tool's files beside them.
uint64_t LocationBytes(Platform::Env& env, std::u16string_view location, std::u16string_view storeFolder) {
  // When the store folder is the index folder itself, it is counted once. Otherwise the bytes of
  // both folders are added.
  uint64_t total = Platform::FolderBytes(env, storeFolder, false);
  return storeFolder == location ? total : total + Platform::FolderBytes(env, location, false);
}

}  // namespace

// If the writer state cannot be loaded, a default WriterState is used. Status then still reports
// the store's counts, but with its name count, roots, save error and update time taken from that
// default.
int RunStatus(Context& c) {
  if (!c.args.positional.empty()) return c.Fail("status takes no arguments");
  Search::IndexStore store;
  if (!OpenIndexForReading(c, store)) return kExitError;
  std::optional<WriterState> state = LoadState(c.env, c.indexFolder);
  WriterState w = state.value_or(WriterState{});
  // Live entries are the documents. Dead entries are older versions, which the text output reports
  // as waiting for compaction only when there are any.
  uint64_t documents = uint64_t(store.LiveCount()), removed = store.DeadCount(),
           size = LocationBytes(c.env, c.indexFolder, store.Folder());
  if (c.json) {
    std::string roots;
    // The comma goes before every path but the first, so no leading comma appears.
    for (const auto& r : w.roots) roots += (roots.empty() ? "" : ",") + JsonPath(r);
    // "saveError" appears only when a save failed. "updated" is null for a zero time instead of
    // the 1601 date that FormatIsoDate would give.
    c.console.Out("{\"index\":" + JsonPath(c.indexFolder) + ",\"documents\":" + std::to_string(documents) +
                  ",\"removedVersions\":" + std::to_string(removed) + ",\"names\":" + std::to_string(w.names) +
                  ",\"bytes\":" + std::to_string(size) + ",\"saveFailed\":" + (w.saveError.empty() ? "false" : "true") +
                  (w.saveError.empty() ? std::string() : ",\"saveError\":" + JsonString(w.saveError)) +
                  ",\"firstPassDone\":" + (w.firstPassDone ? "true" : "false") +
                  ",\"updated\":" + (w.updated ? JsonString(FormatIsoDate(w.updated)) : std::string("null")) +
                  ",\"folders\":[" + roots + "]}\n");
    return kExitOk;
  }
  // FormatDate turns a zero update time into "-", so an index that was never updated still gets a
  // readable line.
  std::string out = "Index:        " + PathText(c.indexFolder) + "\n" + "Documents:    " + FormatCount(documents) +
                    "\n" + "Other files:  " + FormatCount(w.names) + " (by name)\n" +
                    "Index size:   " + FormatSize(size) +
                    (removed ? " (" + FormatCount(removed) + " old versions to compact)" : "") + "\n" +
                    "First pass:   " + (w.firstPassDone ? "done" : "not finished") + "\n" +
                    "Last update:  " + FormatDate(w.updated) + "\n";
  if (!w.saveError.empty()) {
    out += "Save failure: " + c.console.Paint(SaveFailureMessage(w.saveError), Style::Warning) + "\n";
  }
  for (const auto& r : w.roots) out += "Folder:       " + PathText(r) + "\n";
  c.console.Out(out);
  return kExitOk;
}

}  // namespace Corvan::Cli
