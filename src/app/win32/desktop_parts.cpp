/*
 * Builds the Windows pieces behind the program's part interfaces and sets the toolkit's
 * process-wide hooks. Settings go through a SettingsStore built per call from the system registry,
 * the launch environment's override key and the executable path. ConfigureKit installs the icon,
 * the update presenter, the park placement and the dialog hook, and reaches the running Program
 * only through a callback. NewDesktopParts assembles the engine, the window factory, the tray menu
 * with its host factory, and the hotkeys around a borrowed IDesktop.
 */
#include "app/win32/desktop_parts.h"

#include <windows.h>

#include <shlobj.h>

#include "app/messages.h"
#include "app/trace.h"
#include "app/win32/executable_path.h"
#include "app/win32/program_window.h"
#include "kit/message_dialogs.h"
#include "kit/toasts.h"
#include "kit/win32/desktop_services.h"
#include "kit/win32/hotkeys.h"
#include "kit/win32/system_registry.h"
#include "kit/win32/tray_backend_win32.h"
#include "platform/env.h"
#include "widget/application.h"
#include "widget/input/context_menu.h"
#include "widget/win32/image_codec.h"
#include "widget/win32/offscreen.h"
#include "widget/win32/window.h"

namespace Corvan::Search::App {

namespace {

namespace Kit = Widget::Kit;

// Far outside every monitor: automation runs keep their windows off the screen.
constexpr float kParkPosition = -32000;

// A store is built for every load and save from the launch environment's override key, so
// LoadSettings and Desktop::SaveSettings reach the same key.
SettingsStore StoreFor(const LaunchEnvironment& environment) {
  return SettingsStore(Kit::SystemRegistry(), SettingsLocation::For(environment.settingsKey), ExecutablePath());
}

// The update check is given the settings key, which is the override one when set, rather than the
// fixed program key.
Kit::UpdateCheckSettings UpdateSettings(const LaunchEnvironment& environment) {
  Kit::UpdateCheckSettings settings;
  settings.productId = std::u16string(kUpdateProduct);
  settings.currentVersion = std::u16string(kVersion);
  settings.registryKey = SettingsLocation::For(environment.settingsKey).key;
  return settings;
}

class HotkeyTable : public IHotkeyTable {
 public:
  int Register(int id, uint32_t modifiers, uint32_t key, std::function<void()> action) override {
    return hotkeys_.Register(id, modifiers, key, std::move(action));
  }
  bool Unregister(int id) override { return hotkeys_.Unregister(id); }

 private:
  Kit::Hotkeys hotkeys_;
};

// A window of no size that owns the tray menu, so that the menu gets the keyboard
// and closes when the user clicks elsewhere.
class TrayMenuHost : public Kit::ITrayMenuHost, public Widget::Window {
 public:
  // The 1×1 window is moved to the click point without sizing, activating or reordering it, so the
  // menu opens on the monitor under the pointer.
  void MoveToMonitorOf(Kit::ScreenPoint point) override {
    if (!EnsureCreated()) return;
    SetWindowPos(handle(), nullptr, point.x, point.y, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
  }
  void ShowInForeground() override {
    if (!EnsureCreated()) return;
    Show();
    SetForegroundWindow(handle());
  }
  void Hide() override { Widget::Window::Hide(); }

 private:
  // The window is created on first use; when Create fails, every caller returns without acting.
  bool EnsureCreated() {
    if (IsCreated()) return true;
    Widget::WindowOptions options;
    options.clientSize = {1, 1};
    options.resizable = false;
    options.minimizeBox = false;
    options.maximizeBox = false;
    options.frame = Widget::FrameKind::Own;
    options.toolWindow = true;
    return Create(options);
  }
};

class TrayMenu : public ITrayMenuPart {
 public:
  void SetItems(std::vector<Widget::Input::MenuItem> items) override { menu_.items = std::move(items); }
  void SetOnClosed(std::function<void()> closed) override { menu_.onClosed = std::move(closed); }
  // The menu needs a TrayMenuHost window. With any other host, or when the menu does not show,
  // onClosed runs at once so the caller still sees the menu end.
  void OpenAt(Kit::ITrayMenuHost& host, Kit::ScreenPoint point) override {
    auto* window = dynamic_cast<TrayMenuHost*>(&host);
    if (!window || !menu_.ShowAt(window, float(point.x), float(point.y), false)) {
      if (menu_.onClosed) menu_.onClosed();
    }
  }

 private:
  Widget::Input::ContextMenu menu_;
};

class Desktop : public IDesktop {
 public:
  // The environment is copied, so the desktop does not depend on the caller's object.
  explicit Desktop(const LaunchEnvironment& environment) : environment_(environment) {}
  void SaveSettings(const Settings& settings) override { StoreFor(environment_).Save(settings); }
  std::vector<std::u16string> FixedDrives() override { return Platform::Env::Default()->FixedDrives(); }
  void CheckForUpdateByHand() override {
    Kit::CheckForUpdateByHand(nullptr, UpdateSettings(environment_), Text(Str::AppName));
  }
  void ShowStartError(const std::u16string& message) override {
    // Automation runs have nobody to press OK: the message goes to the trace.
    if (environment_.Automation()) {
      Trace(u"message " + message);
      return;
    }
    Kit::ShowError(nullptr, Text(Str::AppName), message);
  }
  void Quit(int exitCode) override { Widget::Application::Instance().Quit(exitCode); }

 private:
  LaunchEnvironment environment_;
};

// Every dialog opens with no owner window, whatever handle the update check passes.
Kit::UpdatePresenter ToolkitPresenter() {
  Kit::UpdatePresenter presenter;
  presenter.showToast = [](Kit::UpdateToast toast) {
    Kit::ToastSpec toastSpec;
    toastSpec.title = std::move(toast.title);
    toastSpec.body = std::move(toast.body);
    toastSpec.displayTime = toast.displayTime;
    for (auto& button : toast.buttons)
      toastSpec.buttons.push_back({std::move(button.label), false, std::move(button.action)});
    // The first button, if any, becomes the primary one; the rest stay plain.
    if (!toastSpec.buttons.empty()) toastSpec.buttons.front().primary = true;
    Kit::Toasts::Instance().Show(std::move(toastSpec));
  };
  presenter.showInfo = [](Kit::WindowHandle, const std::u16string& title, const std::u16string& message) {
    Kit::ShowInfo(nullptr, title, message);
  };
  presenter.showError = [](Kit::WindowHandle, const std::u16string& title, const std::u16string& message) {
    Kit::ShowError(nullptr, title, message);
  };
  presenter.showChoice = [](Kit::WindowHandle, const std::u16string& title, const std::u16string& message,
                            const std::vector<std::u16string>& labels, int defaultIndex) {
    return int(Kit::ShowChoice(nullptr, title, message, labels, defaultIndex));
  };
  presenter.windowExists = [](Kit::WindowHandle window) {
    // A null handle counts as existing, matching the ownerless dialogs above; any other handle
    // must still be a live window.
    return window == nullptr || IsWindow(static_cast<HWND>(window)) != FALSE;
  };
  return presenter;
}

// Renders the dialog off screen at its client size and theme with a scale of dpi / 96, then writes
// a PNG; an empty image or a failed write gives false.
bool CaptureDialog(Widget::Host& dialog, const std::u16string& path) {
  Widget::PixelImage image = Widget::RenderOffscreen(dialog, dialog.clientSize(), dialog.theme(), dialog.dpi() / 96);
  return !image.Empty() && Widget::WritePngFile(image, path);
}

}  // namespace

void ConfigureKit(const LaunchEnvironment& environment, std::function<Program*()> program) {
  Kit::SetApplicationIconResource(kIconResource);
  Kit::SetUpdatePresenter(ToolkitPresenter());
  Widget::ApplicationHooks& hooks = Widget::Application::Instance().hooks();
  // Every window created from now on gets an explicit position far off screen. hasClientRect is
  // cleared so only that position is given.
  if (environment.park) {
    hooks.windowOptions = [](Widget::WindowOptions& options) {
      options.hasPosition = true;
      options.position = {kParkPosition, kParkPosition};
      options.hasClientRect = false;
    };
  }
  // program() is asked at each dialog, because the Program is made after this call. While it
  // returns null, before start or after shut-down, dialogs are not reported.
  hooks.dialogShown = [program = std::move(program)](Widget::Host& dialog, const std::u16string& title) {
    Program* running = program();
    if (!running) return;
    // The capture lambda borrows the dialog by reference. The close callback instead keeps the
    // shared link and posts the close, so the window is closed later from the message loop, and
    // only if the link still names a Window.
    std::shared_ptr<Widget::HostLink> link = dialog.Link();
    running->OnDialogShown(
        title, [&dialog](const std::u16string& path) { return CaptureDialog(dialog, path); },
        [link] {
          Widget::Application::Instance().Post([link] {
            if (auto* window = dynamic_cast<Widget::Window*>(link->host)) window->Close();
          });
        });
  };
}

ProgramParts NewDesktopParts(const LaunchEnvironment& environment, const std::u16string& indexFolder,
                             IDesktop& desktop) {
  ProgramParts parts;
  parts.engine = NewEngine();
  ProgramWindowConfig window{environment.Automation(), environment.park, environment.settingsKey, indexFolder};
  // The window config is copied into the factory, so it stays valid after this returns; the
  // desktop is only borrowed and must outlive the parts.
  parts.newWindow = [window](IEngine& engine, Settings& settings) {
    return NewProgramWindow(engine, settings, window);
  };
  parts.trayBackend = Kit::NewSystemTrayBackend();
  parts.trayMenuHost = [] { return std::make_unique<TrayMenuHost>(); };
  parts.trayMenu = std::make_unique<TrayMenu>();
  parts.hotkeys = std::make_unique<HotkeyTable>();
  parts.desktop = &desktop;
  return parts;
}

std::unique_ptr<IDesktop> NewDesktop(const LaunchEnvironment& environment) {
  return std::make_unique<Desktop>(environment);
}

Settings LoadSettings(const LaunchEnvironment& environment) { return StoreFor(environment).Load(); }

// KF_FLAG_CREATE creates the folder when it is missing. The buffer is freed whether or not the
// call succeeded, and CoTaskMemFree does nothing for null.
std::optional<std::u16string> LocalAppDataFolder() {
  PWSTR path = nullptr;
  std::optional<std::u16string> folder;
  if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &path)) && path) {
    folder = std::u16string(reinterpret_cast<const char16_t*>(path));
  }
  CoTaskMemFree(path);
  return folder;
}

}  // namespace Corvan::Search::App
