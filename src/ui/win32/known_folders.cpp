/*
 * Collects the user's Downloads, Documents, Desktop, Pictures, Music and Videos folders, in that
 * order, with their shell display names. A folder whose path cannot be read is skipped. When the
 * shell gives no display name, the last path component is used instead. SystemKnownFolders builds
 * the list on its first call and keeps it in a function-local static, so later changes to these
 * folders are not seen.
 */
#include <windows.h>  // first: the headers below need its types

#include <knownfolders.h>
#include <shlobj.h>
#include <shobjidl.h>

#include "ui/result_rows.h"

namespace Corvan::Search::App {
namespace {

// Copies a shell-allocated string and frees it; a null pointer gives an empty string.
std::u16string Take(wchar_t* text) {
  std::u16string out;
  if (text) out.assign(text, text + wcslen(text));
  CoTaskMemFree(text);
  return out;
}

std::vector<KnownFolder> ReadKnownFolders() {
  // Initialises COM for this thread if nobody did yet; the shell item needs it.
  HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  std::vector<KnownFolder> folders;
  for (REFKNOWNFOLDERID id :
       {FOLDERID_Downloads, FOLDERID_Documents, FOLDERID_Desktop, FOLDERID_Pictures, FOLDERID_Music, FOLDERID_Videos}) {
    wchar_t* path = nullptr;
    // KF_FLAG_DONT_VERIFY returns the path even if the folder does not exist on disk.
    if (FAILED(SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &path))) {
      // The output buffer must be freed even when the call fails.
      CoTaskMemFree(path);
      continue;
    }
    KnownFolder folder;
    folder.path = Take(path);
    IShellItem* item = nullptr;
    if (SUCCEEDED(SHCreateItemFromParsingName(reinterpret_cast<const wchar_t*>(folder.path.c_str()), nullptr,
                                              IID_PPV_ARGS(&item)))) {
      wchar_t* name = nullptr;
      if (SUCCEEDED(item->GetDisplayName(SIGDN_NORMALDISPLAY, &name))) folder.displayName = Take(name);
      item->Release();
    }
    if (folder.displayName.empty()) {
      folder.displayName = FileNameOfPath(folder.path, Platform::PathStyle::Windows);
    }
    if (!folder.path.empty()) folders.push_back(std::move(folder));
  }
  // S_FALSE (COM already initialised on this thread) also counts as success and needs its own
  // matching CoUninitialize. A mode-change failure does not.
  if (SUCCEEDED(com)) CoUninitialize();
  return folders;
}

}  // namespace

const std::vector<KnownFolder>& SystemKnownFolders() {
  // C++ makes this static initialise once, even when several threads call at the same time.
  static const std::vector<KnownFolder> folders = ReadKnownFolders();
  return folders;
}

}  // namespace Corvan::Search::App
