// DesktopShell: the row commands' shell services on Windows — shell execute,
// the folder opened with the file selected, the clipboard, a copy-only OLE file
// drag and the warning for a missing file. The drag needs OLE initialised on the
// calling thread (the program's message loop thread). UI thread only.
#pragma once

#include "ui/row_commands.h"

namespace Corvan::Widget {
class Host;
}

namespace Corvan::Search::App {

class DesktopShell : public IShellActions {
 public:
  // The window that owns the message box (may be null, may change).
  void SetOwner(Widget::Host* owner) { owner_ = owner; }

  bool FileExists(std::u16string_view path) override;
  bool OpenDefault(std::u16string_view path) override;
  bool OpenForEditing(std::u16string_view path) override;
  bool OpenInNotepad(std::u16string_view path) override;
  void ShowInFolder(std::u16string_view path) override;
  bool CopyText(std::u16string_view text) override;
  void DragFile(std::u16string_view path) override;
  void WarnFileMissing() override;

 private:
  Widget::Host* owner_ = nullptr;
};

}  // namespace Corvan::Search::App
