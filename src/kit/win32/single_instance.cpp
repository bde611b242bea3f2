/*
 * Decides whether this process is the first for an id and lets later processes send it text
 * commands. The constructor creates the named mutex, and only when the mutex did not exist before
 * does it create the message-only window served by Impl::Procedure. That procedure decodes
 * WM_COPYDATA payloads with DecodeCommand and passes them to the handler set through SetOnCommand.
 * Send finds the window by class and id, encodes the text and waits for a nonzero answer.
 */
#include "kit/win32/single_instance.h"

#include "kit/command_message.h"
#include "kit/win32/window_class.h"

namespace Corvan::Widget::Kit {

namespace {

std::wstring Wide(std::u16string_view s) { return std::wstring(s.begin(), s.end()); }

std::wstring ClassName() { return KitClassName(L".Instance"); }

}  // namespace

struct SingleInstance::Impl {
  std::wstring id;
  HANDLE mutex = nullptr;
  HWND window = nullptr;
  bool first = false;
  std::function<bool(const std::u16string&)> handler;

  // Answers 1 only for a decodable payload with a handler that accepts it; everything else gets 0.
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_COPYDATA) return DefWindowProcW(window, message, wParam, lParam);
    auto* self = WindowObject<Impl>(window);
    auto* copy = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    if (!self || !copy) return 0;
    auto text = DecodeCommand(copy->dwData, copy->lpData, copy->cbData);
    if (!text || !self->handler) return 0;
    return self->handler(*text) ? 1 : 0;
  }
};

SingleInstance::SingleInstance(std::u16string id) : impl_(std::make_unique<Impl>()) {
  impl_->id = Wide(id);
  impl_->mutex = CreateMutexW(nullptr, FALSE, (L"Local\\" + impl_->id).c_str());
  // GetLastError must be read right after CreateMutexW; when the mutex already existed, the handle
  // is still kept until destruction.
  if (!impl_->mutex || GetLastError() == ERROR_ALREADY_EXISTS) return;
  // Set before the window is made, so a failed class registration or window creation still counts
  // as first but can receive nothing.
  impl_->first = true;
  std::wstring className = ClassName();
  if (!RegisterKitClass(className, Impl::Procedure)) return;
  // The window title is the id, which is how Send finds this id's window and no other.
  impl_->window = CreateWindowExW(0, className.c_str(), impl_->id.c_str(), 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
  // The Impl address stays fixed for the object's lifetime, so Procedure can reach it through the
  // window.
  if (impl_->window) SetWindowLongPtrW(impl_->window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(impl_.get()));
}

SingleInstance::~SingleInstance() {
  if (impl_->window) DestroyWindow(impl_->window);
  if (impl_->mutex) CloseHandle(impl_->mutex);
}

bool SingleInstance::IsFirst() const { return impl_->first; }

bool SingleInstance::Send(std::u16string_view text, uint32_t timeoutMs) const {
  HWND target = FindWindowExW(HWND_MESSAGE, nullptr, ClassName().c_str(), impl_->id.c_str());
  if (!target) return false;
  DWORD process = 0;
  GetWindowThreadProcessId(target, &process);
  // Lets the first instance bring itself to the foreground when it handles the command.
  AllowSetForegroundWindow(process);
  std::u16string data = EncodeCommand(text);
  COPYDATASTRUCT copy{};
  copy.dwData = kCommandTag;
  // cbData counts bytes, two per UTF-16 unit of the encoded command.
  copy.cbData = DWORD(data.size() * 2);
  copy.lpData = data.data();
  DWORD_PTR reply = 0;
  LRESULT sent =
      SendMessageTimeoutW(target, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy), SMTO_ABORTIFHUNG, timeoutMs, &reply);
  // Success needs both a delivered message and a nonzero answer from the window procedure.
  return sent != 0 && reply != 0;
}

void SingleInstance::SetOnCommand(std::function<void(const std::u16string& command)> handler) {
  if (!handler) {
    impl_->handler = nullptr;
    return;
  }
  // Wraps the handler so that every command reaching it is answered as accepted.
  impl_->handler = [handler = std::move(handler)](const std::u16string& command) {
    handler(command);
    return true;
  };
}

}  // namespace Corvan::Widget::Kit
