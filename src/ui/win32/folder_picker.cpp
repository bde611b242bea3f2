/*
 * Shows the shell's folder-open dialog and returns the chosen folder as a file-system path. It
 * returns nothing when the dialog cannot be created, is cancelled or gives no path. The dialog is
 * parented to the owner's window handle only when the owner is a Widget Window.
 */
#include <windows.h>  // first: the headers below need its types

#include <shobjidl.h>
#include <wrl/client.h>

#include "ui/folder_list.h"
#include "widget/win32/window.h"

namespace Corvan::Search::App {

using Microsoft::WRL::ComPtr;

namespace {

// char16_t and wchar_t are both 16-bit UTF-16 on Windows, so the buffer can be passed as it is.
const wchar_t* Wide(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }

}  // namespace

std::optional<std::u16string> SystemPickFolder(::Corvan::Widget::Host* owner, const std::u16string& title,
                                               const std::u16string& initialFolder) {
  ComPtr<IFileOpenDialog> dialog;
  if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&dialog)))) {
    return std::nullopt;
  }
  FILEOPENDIALOGOPTIONS options = 0;
  // If the current options cannot be read, the folder-only flags are not applied either.
  if (SUCCEEDED(dialog->GetOptions(&options))) {
    dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
  }
  dialog->SetTitle(Wide(title));
  if (!initialFolder.empty()) {
    ComPtr<IShellItem> start;
    // A start folder that cannot be parsed is ignored, and the dialog opens at its own default.
    if (SUCCEEDED(SHCreateItemFromParsingName(Wide(initialFolder), nullptr, IID_PPV_ARGS(&start)))) {
      dialog->SetFolder(start.Get());
    }
  }
  auto* window = dynamic_cast<::Corvan::Widget::Window*>(owner);
  // Cancelling makes Show return a failure HRESULT, so a cancel also gives nullopt.
  if (FAILED(dialog->Show(window ? window->handle() : nullptr))) return std::nullopt;
  ComPtr<IShellItem> chosen;
  if (FAILED(dialog->GetResult(&chosen))) return std::nullopt;
  PWSTR path = nullptr;
  if (FAILED(chosen->GetDisplayName(SIGDN_FILESYSPATH, &path)) || !path) return std::nullopt;
  std::u16string result(reinterpret_cast<const char16_t*>(path));
  // The shell allocated the path; it is freed only after it has been copied into the result.
  CoTaskMemFree(path);
  return result;
}

}  // namespace Corvan::Search::App
