/*
 * Carries out the row commands on the Windows desktop through shell execute, the clipboard and a
 * message box. Default open, edit and the folder fallback share ShellExecuteVerb, while Notepad is
 * launched with a quoted argument. ShowInFolder first tries to open Explorer with the item
 * selected, then falls back to opening the parent folder. DragFile builds two COM objects that
 * each start with one reference, runs the blocking DoDragDrop loop with copy as the only allowed
 * effect, then drops its own references.
 */
#include "ui/win32/desktop_shell.h"

#include <windows.h>  // first: the headers below need its types

#include <ole2.h>
#include <shellapi.h>
#include <shlobj.h>

#include <atomic>
#include <string>

#include "app/messages.h"
#include "kit/message_dialogs.h"
#include "platform/path.h"
#include "widget/platform_services.h"

namespace Corvan::Search::App {
namespace {

// Copies each UTF-16 unit into a wchar_t, which is 16 bits on Windows, so the units carry over
// unchanged.
std::wstring Wide(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }

// A null verb asks for the file's default action. extraMask adds SEE_MASK flags, and the result is
// ShellExecuteExW's success.
bool ShellExecuteVerb(const wchar_t* verb, std::u16string_view path, ULONG extraMask) {
  std::wstring file = Wide(path);
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = extraMask;
  info.lpVerb = verb;
  info.lpFile = file.c_str();
  info.nShow = SW_SHOWNORMAL;
  return ShellExecuteExW(&info) != FALSE;
}

// ---- The drag: one data object offering the file list and the copy effect ----

class FileDropSource final : public IDropSource {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (riid == IID_IUnknown || riid == IID_IDropSource) {
      *out = static_cast<IDropSource*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  // Escape cancels the drag; releasing both mouse buttons drops; otherwise the drag goes on.
  HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape, DWORD keys) override {
    if (escape) return DRAGDROP_S_CANCEL;
    if (!(keys & (MK_LBUTTON | MK_RBUTTON))) return DRAGDROP_S_DROP;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }

 private:
  // Starts at 1 for the creator's reference; the count is atomic because OLE may call AddRef and
  // Release from other threads.
  std::atomic<ULONG> refs_{1};
};

// Returns an unlocked moveable block holding a copy of the data, or null with nothing leaked if
// allocation or locking fails.
HGLOBAL GlobalCopy(const void* data, size_t size) {
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!memory) return nullptr;
  void* target = GlobalLock(memory);
  if (!target) {
    GlobalFree(memory);
    return nullptr;
  }
  memcpy(target, data, size);
  GlobalUnlock(memory);
  return memory;
}

class FileDataObject final : public IDataObject {
 public:
  // dropFiles_ holds the bytes DropFilesData builds for the path. preferredEffect_ is the format
  // id registered under the "Preferred DropEffect" name.
  explicit FileDataObject(std::u16string_view path)
      : dropFiles_(DropFilesData(path)), preferredEffect_(RegisterClipboardFormatW(L"Preferred DropEffect")) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (riid == IID_IUnknown || riid == IID_IDataObject) {
      *out = static_cast<IDataObject*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

  // Each call hands out a fresh block: the file list for CF_HDROP, or a DWORD holding
  // DROPEFFECT_COPY for the preferred-effect format.
  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
    HRESULT offered = QueryGetData(format);
    if (offered != S_OK) return offered;
    DWORD copy = DROPEFFECT_COPY;
    HGLOBAL memory = format->cfFormat == CF_HDROP ? GlobalCopy(dropFiles_.data(), dropFiles_.size())
                                                  : GlobalCopy(&copy, sizeof copy);
    if (!memory) return E_OUTOFMEMORY;
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = memory;
    // With pUnkForRelease null, the receiver owns hGlobal and frees it when it releases the
    // medium.
    medium->pUnkForRelease = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
    if (!format) return E_INVALIDARG;
    // Only the two formats are offered, each only as HGLOBAL with the content aspect.
    if (format->cfFormat != CF_HDROP && format->cfFormat != preferredEffect_) return DV_E_FORMATETC;
    if (!(format->tymed & TYMED_HGLOBAL)) return DV_E_TYMED;
    if (format->dwAspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
    // Clears ptd even on E_NOTIMPL, as IDataObject callers expect.
    if (out) out->ptd = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override {
    if (direction != DATADIR_GET) return E_NOTIMPL;
    // The enumerator lists the same two formats QueryGetData accepts; the cast is needed because
    // RegisterClipboardFormatW returns a UINT.
    FORMATETC formats[2] = {{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL},
                            {CLIPFORMAT(preferredEffect_), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}};
    return SHCreateStdEnumFmtEtc(2, formats, out);
  }
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
    return OLE_E_ADVISENOTSUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

 private:
  std::atomic<ULONG> refs_{1};
  std::vector<uint8_t> dropFiles_;
  UINT preferredEffect_;
};

}  // namespace

bool DesktopShell::FileExists(std::u16string_view path) {
  // Any attributes at all count as existing, so folders pass too.
  std::wstring file = Wide(Platform::ToLongPath(path));
  return GetFileAttributesW(file.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool DesktopShell::OpenDefault(std::u16string_view path) { return ShellExecuteVerb(nullptr, path, 0); }

bool DesktopShell::OpenForEditing(std::u16string_view path) {
  // NO_UI suppresses the shell's error dialogs, and NOASYNC makes the call finish before it
  // returns, so a failure comes back as false.
  return ShellExecuteVerb(L"edit", path, SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC);
}

bool DesktopShell::OpenInNotepad(std::u16string_view path) {
  // The quotes keep a path with spaces as a single argument.
  std::wstring argument = L"\"" + Wide(path) + L"\"";
  HINSTANCE result = ShellExecuteW(nullptr, L"open", L"notepad.exe", argument.c_str(), nullptr, SW_SHOWNORMAL);
  // ShellExecuteW reports success with a value greater than 32.
  return reinterpret_cast<INT_PTR>(result) > 32;
}

void DesktopShell::ShowInFolder(std::u16string_view path) {
  std::wstring file = Wide(path);
  PIDLIST_ABSOLUTE item = nullptr;
  // The parsed item list is freed with CoTaskMemFree whether or not selecting it succeeds.
  if (SUCCEEDED(SHParseDisplayName(file.c_str(), nullptr, &item, 0, nullptr)) && item) {
    HRESULT shown = SHOpenFolderAndSelectItems(item, 0, nullptr, 0);
    CoTaskMemFree(item);
    if (SUCCEEDED(shown)) return;
  }
  std::u16string folder(Platform::ParentOf(path, Platform::PathStyle::Windows));
  // A parent that comes back as a bare drive such as "C:" gets a backslash so the drive root
  // opens.
  if (folder.size() == 2 && folder[1] == u':') folder.push_back(u'\\');
  if (!folder.empty()) ShellExecuteVerb(L"open", folder, 0);
}

bool DesktopShell::CopyText(std::u16string_view text) { return Widget::PlatformServices().SetClipboardText(text); }

void DesktopShell::DragFile(std::u16string_view path) {
  auto* data = new FileDataObject(path);
  auto* source = new FileDropSource();
  DWORD effect = DROPEFFECT_NONE;
  // DoDragDrop blocks until the drop or the cancel and takes its own references as needed; the
  // resulting effect is not used.
  DoDragDrop(data, source, DROPEFFECT_COPY, &effect);
  // These release the creator's references, so each object is deleted once no one else holds it.
  source->Release();
  data->Release();
}

void DesktopShell::WarnFileMissing() {
  // owner_ may be null, in which case the box has no owner window.
  Widget::Kit::ShowMessage(owner_, Text(Str::AppName), Text(Str::FileNotFound), Widget::Kit::MessageButtons::Ok,
                           Widget::Kit::MessageIcon::Warning);
}

}  // namespace Corvan::Search::App
