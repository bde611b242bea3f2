/*
 * Chooses how a result row's file is opened by its extension and builds the payload for dragging a
 * file out. Each row command goes to the shell interface or, in automation mode, becomes a trace
 * line. Only Open carries a repeat guard, whose state opened_ and lastOpenMs_ keep between calls.
 */
#include "ui/row_commands.h"

#include "base/ascii.h"

#include <initializer_list>

namespace Corvan::Search::App {
namespace {

// A dot before the last separator belongs to a folder, so such a file has no extension. The result
// is ASCII-lowered, so "EXE" and "exe" fall under the same rule.
std::u16string LowerExtension(std::u16string_view path) {
  size_t dot = path.rfind(u'.');
  size_t separator = path.find_last_of(u"\\/");
  if (dot == std::u16string_view::npos || (separator != std::u16string_view::npos && dot < separator)) return {};
  return AsciiLowered(std::u16string(path.substr(dot + 1)));
}

bool OneOf(const std::u16string& ext, std::initializer_list<std::u16string_view> list) {
  for (std::u16string_view e : list) {
    if (ext == e) return true;
  }
  return false;
}

}  // namespace

std::vector<uint8_t> DropFilesData(std::u16string_view path) {
  std::vector<uint8_t> data(20, 0);
  data[0] = 20;  // pFiles: the list follows the header
  data[16] = 1;  // fWide
  for (char16_t unit : path) {
    // Each UTF-16 unit is written low byte first.
    data.push_back(uint8_t(unit & 0xFF));
    data.push_back(uint8_t(unit >> 8));
  }
  data.insert(data.end(), 4, 0);  // the path's NUL and the list's
  return data;
}

OpenRule OpenRuleFor(std::u16string_view path) {
  std::u16string ext = LowerExtension(path);
  if (OneOf(ext, {u"exe", u"com", u"scr", u"msi", u"msp", u"cpl", u"pif"})) return OpenRule::ShowLocation;
  if (OneOf(ext, {u"bat", u"cmd", u"vbs", u"vbe", u"js", u"jse", u"wsf", u"wsh", u"ps1", u"reg", u"py", u"pyw"})) {
    return OpenRule::Edit;
  }
  // Extensions in neither list, and files without an extension, fall to Default.
  return OpenRule::Default;
}

RowCommands::RowCommands(IShellActions& shell, std::function<double()> nowMs,
                         std::function<void(std::u16string_view)> trace, bool automation)
    : shell_(shell), nowMs_(std::move(nowMs)), trace_(std::move(trace)), automation_(automation) {}

void RowCommands::Trace(std::u16string_view verb, std::u16string_view path) {
  if (!trace_) return;
  std::u16string line(verb);
  line.push_back(u' ');
  line.append(path);
  trace_(line);
}

void RowCommands::Open(std::u16string_view path) {
  // The guard holds in automation mode too, so that automated runs see what a
  // user would get from a double press.
  double now = nowMs_();
  // Only accepted opens move lastOpenMs_: of opens at 1000, 1500 and 1800 ms, 1500 is dropped and
  // 1800 passes, being 800 ms after 1000. opened_ lets the first open through whatever the clock
  // reads.
  if (opened_ && now - lastOpenMs_ < kRepeatGuardMs) return;
  opened_ = true;
  lastOpenMs_ = now;
  if (automation_) {
    Trace(u"open", path);
    return;
  }
  if (!shell_.FileExists(path)) {
    shell_.WarnFileMissing();
    return;
  }
  switch (OpenRuleFor(path)) {
    case OpenRule::ShowLocation: shell_.ShowInFolder(path); break;
    case OpenRule::Edit:
      // Notepad is used only when the edit verb reports failure.
      if (!shell_.OpenForEditing(path)) shell_.OpenInNotepad(path);
      break;
    case OpenRule::Default: shell_.OpenDefault(path); break;
  }
}

void RowCommands::OpenLocation(std::u16string_view path) {
  if (automation_) {
    Trace(u"show", path);
    return;
  }
  if (!shell_.FileExists(path)) {
    shell_.WarnFileMissing();
    return;
  }
  shell_.ShowInFolder(path);
}

void RowCommands::CopyPath(std::u16string_view path) {
  if (automation_) {
    Trace(u"copy", path);
    return;
  }
  shell_.CopyText(path);
}

void RowCommands::Drag(std::u16string_view path) {
  if (automation_) {
    Trace(u"drag", path);
    return;
  }
  shell_.DragFile(path);
}

}  // namespace Corvan::Search::App
