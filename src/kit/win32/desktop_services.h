// The desktop services as the program calls them on Windows: the update check and
// the usage report over the current user's registry, the system clock, WinHTTP,
// the shell and the toolkit's UI thread.
//
// What the update check shows goes through the presenter the program sets (the
// toolkit's toasts and message dialogs) before it starts any check; with none set
// a check shows nothing.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "kit/update_check.h"
#include "kit/usage_stats.h"

namespace Corvan::Widget::Kit {

void SetUpdatePresenter(UpdatePresenter presenter);
std::shared_ptr<const UpdateServices> SystemUpdateServices();

// The server's document: a GET of `path` from `server` ("https://" + host only)
// with status 200 and a body of at most kMaxUpdateBody bytes.
std::optional<std::string> FetchUpdateInfo(std::u16string_view server, std::u16string_view path);

void StartUpdateCheck(const UpdateCheckSettings& settings, std::u16string appName);
void CheckForUpdateByHand(WindowHandle owner, const UpdateCheckSettings& settings, std::u16string appName);

std::shared_ptr<const UsageServices> SystemUsageServices();
// The process's usage report.
void StartUsageStats(const UsageSettings& settings);
void StopUsageStats(std::chrono::milliseconds timeout);

}  // namespace Corvan::Widget::Kit
