// RowCommands: what the result list's rows do when opened, shown in their folder,
// copied or dragged out, with the rules that keep this safe (programs and
// installers are never started; scripts open for editing) and the guard against
// a double press opening a file twice.
//
// The desktop itself is reached through IShellActions, so that tests and the
// automation mode never start anything: in automation mode every command writes a
// trace line ("open ", "show ", "copy ", "drag " + path) instead of acting.
// UI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Corvan::Search::App {

// The shell services behind the row commands. The Windows implementation calls
// the shell; tests record the calls.
class IShellActions {
 public:
  virtual ~IShellActions() = default;
  virtual bool FileExists(std::u16string_view path) = 0;
  // The shell's default verb, shown normally; false when it failed.
  virtual bool OpenDefault(std::u16string_view path) = 0;
  // The shell verb "edit", without error UI, waiting for the shell's answer.
  virtual bool OpenForEditing(std::u16string_view path) = 0;
  // Notepad with the path (in double quotes) as its argument.
  virtual bool OpenInNotepad(std::u16string_view path) = 0;
  // The folder opened with the file selected (the folder alone when the shell
  // cannot parse the path).
  virtual void ShowInFolder(std::u16string_view path) = 0;
  // False when the clipboard could not be written; it is then left unchanged.
  virtual bool CopyText(std::u16string_view text) = 0;
  // A copy-only drag of the one file.
  virtual void DragFile(std::u16string_view path) = 0;
  // The warning message box for a file that is gone.
  virtual void WarnFileMissing() = 0;
};

// The CF_HDROP data of a file drag: a DROPFILES header of 20 bytes (files at
// offset 20, no point, wide characters), the path in UTF-16LE and two NULs.
std::vector<uint8_t> DropFilesData(std::u16string_view path);

// How a file is opened, by its extension.
enum class OpenRule : uint8_t { Default = 0, ShowLocation = 1, Edit = 2 };
OpenRule OpenRuleFor(std::u16string_view path);

class RowCommands {
 public:
  static constexpr double kRepeatGuardMs = 700;

  // `nowMs` is a monotonic clock in milliseconds. With `automation` set every
  // command traces instead of acting. The shell must outlive the commands.
  RowCommands(IShellActions& shell, std::function<double()> nowMs, std::function<void(std::u16string_view line)> trace,
              bool automation);

  void Open(std::u16string_view path);
  void OpenLocation(std::u16string_view path);
  void CopyPath(std::u16string_view path);
  void Drag(std::u16string_view path);

  bool automation() const { return automation_; }

 private:
  void Trace(std::u16string_view verb, std::u16string_view path);

  IShellActions& shell_;
  std::function<double()> nowMs_;
  std::function<void(std::u16string_view)> trace_;
  bool automation_;
  bool opened_ = false;
  double lastOpenMs_ = 0;
};

}  // namespace Corvan::Search::App
