// The update check: a small JSON document on the maker's update server names the
// newest version and its download page. StartUpdateCheck checks quietly in the
// background at most once every 20 hours and offers a toast; CheckForUpdateByHand
// checks at once and always answers with a dialog. The state between runs is three
// registry values under the application's key.
//
// The server's address and the download-page prefix are product configuration the
// installer writes under the same key ("UpdateServer", "UpdatePagePrefix"); without
// them the background check does nothing and a check by hand fails. Checks run on
// detached threads with their own copies; everything visible runs on the UI thread
// through UpdateServices::post.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/registry.h"

namespace Corvan::Widget::Win32 {

struct UpdateCheckSettings {
  std::u16string productId;       // 1 to 40 of '-', '0'-'9', 'a'-'z'
  std::u16string currentVersion;  // digits and single dots
  std::u16string registryKey;     // holds the update state and the product configuration
  Kit::RegistryRoot rootKey = Kit::RegistryRoot::CurrentUser;
};

}  // namespace Corvan::Widget::Win32

namespace Corvan::Widget::Kit {

using Win32::UpdateCheckSettings;

// A native window (an HWND on Windows); null for none.
using WindowHandle = void*;

enum class UpdateStatus : uint8_t { UpdateAvailable = 0, UpToDate = 1, CheckFailed = 2 };

struct UpdateCheckResult {
  UpdateStatus status = UpdateStatus::CheckFailed;
  std::u16string newVersion;  // with UpdateAvailable
  std::u16string pageUrl;     // with UpdateAvailable
  std::u16string pagePrefix;  // the configured prefix pageUrl was checked against
};

struct UpdateEndpoint {
  std::u16string server;      // "https://" + host
  std::u16string pagePrefix;  // "https://" + host + "/utilities/"
};

struct UpdateInfo {
  std::u16string version;
  std::u16string page;
};

// What the update check shows, as the toolkit's toasts and message dialogs offer
// it. A hook left empty shows nothing.
struct UpdateToast {
  struct Button {
    std::u16string label;
    std::function<void()> action;
  };
  std::u16string title;
  std::u16string body;
  std::vector<Button> buttons;
  double displayTime = 0;  // seconds; 0 keeps the toast until it is closed
};

struct UpdatePresenter {
  std::function<void(UpdateToast toast)> showToast;
  std::function<void(WindowHandle owner, const std::u16string& title, const std::u16string& message)> showInfo;
  std::function<void(WindowHandle owner, const std::u16string& title, const std::u16string& message)> showError;
  // The index of the chosen label, or -1 when the dialog is closed otherwise.
  std::function<int(WindowHandle owner, const std::u16string& title, const std::u16string& message,
                    const std::vector<std::u16string>& labels, int defaultIndex)>
      showChoice;
  std::function<bool(WindowHandle window)> windowExists;
};

// What a check needs from the system; the program's come from
// win32/desktop_services.h, tests give their own.
struct UpdateServices {
  IRegistry* registry = nullptr;
  std::function<int64_t()> nowSeconds;  // since 1970-01-01 UTC
  std::function<bool(std::u16string_view name)> hasEnvironmentVariable;
  // The body of a GET of `path` from `server` (status 200, at most kMaxUpdateBody
  // bytes), or nullopt.
  std::function<std::optional<std::string>(std::u16string_view server, std::u16string_view path)> fetch;
  std::function<bool(std::u16string_view url)> openUrl;
  std::function<void(std::function<void()> task)> post;  // runs `task` on the UI thread
  UpdatePresenter presenter;
  std::chrono::milliseconds startDelay{60000};
};

inline constexpr size_t kMaxUpdateBody = 65536;
inline constexpr int64_t kUpdateInterval = 72000;  // seconds
inline constexpr int64_t kSnoozeLength = 604800;   // seconds

bool IsProductId(std::u16string_view id);
bool IsVersion(std::u16string_view version);
bool IsDownloadPage(std::u16string_view page, std::u16string_view prefix);
bool IsNewerVersion(std::u16string_view newVersion, std::u16string_view currentVersion);

// The configured endpoint under the settings' key, when both values are valid.
std::optional<UpdateEndpoint> ReadUpdateEndpoint(const UpdateCheckSettings& settings, IRegistry& registry);

// The "version" and "page" members of the server's document, when both follow
// their rules (the page checked against `pagePrefix`).
std::optional<UpdateInfo> ParseUpdateInfo(std::string_view body, std::u16string_view pagePrefix);

bool IsUpdateCheckDue(const UpdateCheckSettings& settings, const UpdateServices& services);
UpdateCheckResult RunUpdateCheck(const UpdateCheckSettings& settings, bool byHand, const UpdateServices& services);
bool OpenDownloadPage(std::u16string_view page, std::u16string_view pagePrefix, const UpdateServices& services);
void SkipVersion(const UpdateCheckSettings& settings, std::u16string_view version, const UpdateServices& services);
void SnoozeWeek(const UpdateCheckSettings& settings, const UpdateServices& services);

// Returns at once; when a check is due and an endpoint is configured, one
// background check runs after services->startDelay and offers a toast when a newer
// version exists.
void StartUpdateCheck(const UpdateCheckSettings& settings, std::u16string appName,
                      std::shared_ptr<const UpdateServices> services);
// Returns at once; the answer is shown later as a dialog owned by `owner` while
// that window exists.
void CheckForUpdateByHand(WindowHandle owner, const UpdateCheckSettings& settings, std::u16string appName,
                          std::shared_ptr<const UpdateServices> services);

}  // namespace Corvan::Widget::Kit
