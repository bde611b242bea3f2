// Test doubles shared by the user-interface tests: a shell that records what the
// row commands asked of it.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "ui/row_commands.h"

namespace Corvan::Search::App::Testing {

class RecordingShell : public IShellActions {
 public:
  std::set<std::u16string> existing;  // paths FileExists answers true for
  bool editFails = false;
  // "exists", "open", "edit", "notepad", "show", "copy", "drag", "missing", each
  // followed by a space and the path (nothing for "missing").
  std::vector<std::u16string> calls;

  bool FileExists(std::u16string_view path) override { return existing.count(std::u16string(path)) != 0; }
  bool OpenDefault(std::u16string_view path) override { return Record(u"open", path); }
  bool OpenForEditing(std::u16string_view path) override { return Record(u"edit", path) && !editFails; }
  bool OpenInNotepad(std::u16string_view path) override { return Record(u"notepad", path); }
  void ShowInFolder(std::u16string_view path) override { Record(u"show", path); }
  bool CopyText(std::u16string_view text) override { return Record(u"copy", text); }
  void DragFile(std::u16string_view path) override { Record(u"drag", path); }
  void WarnFileMissing() override { calls.push_back(u"missing"); }

 private:
  bool Record(std::u16string_view verb, std::u16string_view path) {
    calls.push_back(std::u16string(verb) + u" " + std::u16string(path));
    return true;
  }
};

}  // namespace Corvan::Search::App::Testing
