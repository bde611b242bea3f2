/*
 * Decides when to ask a product's update server about a newer version, fetches and validates the
 * small JSON document it serves, and shows the outcome. StartUpdateCheck and CheckForUpdateByHand
 * run RunUpdateCheck on a detached thread and hand the result to ShowUpdateToast or ShowAnswer
 * through services.post, so toasts and dialogs are raised on the UI thread. RunUpdateCheck reads
 * the endpoint from the registry, records the check time, fetches, parses with ParseUpdateInfo and
 * compares versions with IsNewerVersion. Three registry values carry state between runs: the last
 * check time, a snooze end and a skipped version, read and written by IsUpdateCheckDue,
 * RunUpdateCheck, SkipVersion and SnoozeWeek.
 */
#include "kit/update_check.h"

#include <thread>

#include "base/utf.h"
#include "kit/https_rules.h"
#include "kit/update_text.h"

namespace Corvan::Widget::Kit {

namespace {

// Value names under settings.registryKey; the first three hold state this code writes, and the
// last two are endpoint configuration it only reads.
constexpr std::u16string_view kCheckedAt = u"UpdateCheckedAt";
constexpr std::u16string_view kSnoozedUntil = u"UpdateSnoozedUntil";
constexpr std::u16string_view kSkipped = u"UpdateSkipped";
constexpr std::u16string_view kServer = u"UpdateServer";
constexpr std::u16string_view kPagePrefix = u"UpdatePagePrefix";
// Every download-page prefix must end with this path; the product id follows it directly.
constexpr std::u16string_view kPagePath = u"/utilities/";

// Lowercase ASCII letters, digits and hyphen only, so an id such as "Corvan Search" fails on both
// its uppercase letters and its space.
bool IsIdChar(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-'; }

bool IsPagePrefix(std::u16string_view prefix) {
  constexpr std::u16string_view kScheme = u"https://";
  if (!prefix.starts_with(kScheme) || !prefix.ends_with(kPagePath)) return false;
  if (prefix.size() < kScheme.size() + kPagePath.size()) return false;
  // The text between scheme and path must pass IsHostName.
  return IsHostName(prefix.substr(kScheme.size(), prefix.size() - kScheme.size() - kPagePath.size()));
}

// Reads the next component of a version at `at` (which ends past its dot); 0 once
// the version has run out.
uint64_t NextComponent(std::u16string_view version, size_t& at) {
  uint64_t value = 0;
  for (; at < version.size() && version[at] != u'.'; ++at) {
    // Callers pass only strings IsVersion accepted, so each character is a digit. Growth stops
    // once value exceeds 999,999,999,999: fourteen nines stop at thirteen nines
    // (9,999,999,999,999), well within uint64_t, so two such long components compare equal.
    if (value <= 999'999'999'999ull) value = value * 10 + uint64_t(version[at] - u'0');
  }
  // Steps past the dot; at the end this leaves `at` beyond size(), which still fails the loop
  // test, so later calls return 0 and a shorter version reads as if padded with zero components.
  ++at;
  return value;
}

// The JSON string value of the first "key" in `body`, with the three escapes the
// document may use; nullopt when the shape is not as expected.
std::optional<std::string> FindStringMember(std::string_view body, std::string_view key) {
  std::string quoted = "\"" + std::string(key) + "\"";
  // Takes the first textual occurrence of the quoted key wherever it stands in the body; no JSON
  // structure is parsed.
  size_t at = body.find(quoted);
  if (at == std::string_view::npos) return std::nullopt;
  at += quoted.size();
  auto skipSpace = [&] {
    while (at < body.size() && (body[at] == ' ' || body[at] == '\t' || body[at] == '\r' || body[at] == '\n')) ++at;
  };
  skipSpace();
  // A key without a colon after it, as in "version" "0.2", is refused.
  if (at >= body.size() || body[at] != ':') return std::nullopt;
  ++at;
  skipSpace();
  // Only a string value is taken; a number such as 2 is refused here.
  if (at >= body.size() || body[at] != '"') return std::nullopt;
  ++at;
  std::string value;
  while (at < body.size()) {
    char c = body[at++];
    if (c == '"') return value;
    if (c == '\\') {
      if (at >= body.size()) return std::nullopt;
      char escaped = body[at++];
      // Any other escape, such as \n, refuses the whole member rather than decoding it.
      if (escaped != '"' && escaped != '/' && escaped != '\\') return std::nullopt;
      value.push_back(escaped);
    } else {
      value.push_back(c);
    }
  }
  // The body ended before the closing quote, so the string was unterminated.
  return std::nullopt;
}

int64_t Now(const UpdateServices& services) { return services.nowSeconds(); }

void ShowUpdateToast(const UpdateCheckResult& result, const UpdateCheckSettings& settings,
                     const std::u16string& appName, std::shared_ptr<const UpdateServices> services) {
  // Without a toast hook the result is dropped and nothing is shown.
  if (!services->presenter.showToast) return;
  UiLanguage language = CurrentUiLanguage();
  UpdateTextValues values{appName, result.newVersion, settings.currentVersion};
  UpdateToast toast;
  toast.title = ExpandUpdateText(UpdateText(UpdateTextId::Title, language), values);
  toast.body = ExpandUpdateText(UpdateText(UpdateTextId::Available, language), values);
  // Each button captures copies and a share of the services, so its action still works after this
  // function and the worker thread have returned; the page is checked against the prefix again
  // when clicked.
  toast.buttons.push_back({std::u16string(UpdateText(UpdateTextId::OpenPage, language)),
                           [result, services] { OpenDownloadPage(result.pageUrl, result.pagePrefix, *services); }});
  // The toast offers a week's snooze, not skipping the version; skipping is offered only in the
  // choice dialog of ShowAnswer.
  toast.buttons.push_back({std::u16string(UpdateText(UpdateTextId::SnoozeWeek, language)),
                           [settings, services] { SnoozeWeek(settings, *services); }});
  toast.displayTime = 0;
  services->presenter.showToast(std::move(toast));
}

void ShowAnswer(WindowHandle owner, const UpdateCheckResult& result, const UpdateCheckSettings& settings,
                const std::u16string& appName, const UpdateServices& services) {
  const UpdatePresenter& ui = services.presenter;
  // The owner may have closed while the check ran; without a windowExists hook the dialog is
  // always shown without an owner.
  if (owner && !(ui.windowExists && ui.windowExists(owner))) owner = nullptr;
  UiLanguage language = CurrentUiLanguage();
  UpdateTextValues values{appName, result.newVersion, settings.currentVersion};
  auto text = [&](UpdateTextId id) { return ExpandUpdateText(UpdateText(id, language), values); };
  std::u16string title = text(UpdateTextId::Title);
  switch (result.status) {
    case UpdateStatus::UpdateAvailable: {
      if (!ui.showChoice) return;
      // Labels are indexed 0 open, 1 skip, 2 close, with 0 as default; 2 and -1 (closed otherwise)
      // do nothing.
      int chosen =
          ui.showChoice(owner, title, text(UpdateTextId::Available),
                        {text(UpdateTextId::OpenPage), text(UpdateTextId::SkipVersion), text(UpdateTextId::Close)}, 0);
      if (chosen == 0) OpenDownloadPage(result.pageUrl, result.pagePrefix, services);
      if (chosen == 1) SkipVersion(settings, result.newVersion, services);
      break;
    }
    case UpdateStatus::UpToDate:
      if (ui.showInfo) ui.showInfo(owner, title, text(UpdateTextId::Latest));
      break;
    case UpdateStatus::CheckFailed:
      if (ui.showError) ui.showError(owner, title, text(UpdateTextId::Failed));
      break;
  }
}

}  // namespace

// The same rule checks the file name of the request and the tail of a download page.
bool IsProductId(std::u16string_view id) {
  if (id.empty() || id.size() > 40) return false;
  for (char16_t c : id) {
    if (!IsIdChar(c)) return false;
  }
  return true;
}

bool IsVersion(std::u16string_view version) {
  if (version.empty() || version.size() > 40) return false;
  // With both ends checked, a dot is never at index 0, so version[i - 1] below stays within the
  // string; "1..2" is refused at its second dot.
  if (version.front() == u'.' || version.back() == u'.') return false;
  for (size_t i = 0; i < version.size(); ++i) {
    char16_t c = version[i];
    if (c == u'.') {
      if (version[i - 1] == u'.') return false;
    } else if (c < u'0' || c > u'9') {
      return false;
    }
  }
  return true;
}

bool IsDownloadPage(std::u16string_view page, std::u16string_view prefix) {
  // The page must be the configured prefix followed directly by one product id; a trailing "/x" or
  // an empty tail fails IsProductId.
  if (!IsPagePrefix(prefix) || !page.starts_with(prefix)) return false;
  return IsProductId(page.substr(prefix.size()));
}

bool IsNewerVersion(std::u16string_view newVersion, std::u16string_view currentVersion) {
  // Invalid input on either side is never reported as newer, so "2" against ".1" is false.
  if (!IsVersion(newVersion) || !IsVersion(currentVersion)) return false;
  size_t a = 0, b = 0;
  // Runs until both are used up; the exhausted side reads as 0, so "1.2.0" equals "1.2" while
  // "1.2.1" beats it, and components compare as numbers, so "1.2" is older than "1.10".
  while (a < newVersion.size() || b < currentVersion.size()) {
    uint64_t x = NextComponent(newVersion, a);
    uint64_t y = NextComponent(currentVersion, b);
    if (x != y) return x > y;
  }
  return false;
}

std::optional<UpdateEndpoint> ReadUpdateEndpoint(const UpdateCheckSettings& settings, IRegistry& registry) {
  auto key = registry.Open(settings.rootKey, settings.registryKey, IRegistry::Access::Read);
  if (!key) return std::nullopt;
  auto server = key->ReadString(kServer);
  auto prefix = key->ReadString(kPagePrefix);
  // If either value is missing or fails its rule there is no endpoint, and a check goes no
  // further.
  if (!server || !prefix || !HttpsHost(*server) || !IsPagePrefix(*prefix)) return std::nullopt;
  return UpdateEndpoint{*server, *prefix};
}

std::optional<UpdateInfo> ParseUpdateInfo(std::string_view body, std::u16string_view pagePrefix) {
  // Each key is searched from the start of the body, so the members may come in any order.
  auto version = FindStringMember(body, "version");
  auto page = FindStringMember(body, "page");
  if (!version || !page) return std::nullopt;
  UpdateInfo info;
  // Either conversion failing refuses the whole document.
  if (!Utf8ToUtf16Strict(*version, info.version) || !Utf8ToUtf16Strict(*page, info.page)) return std::nullopt;
  if (!IsVersion(info.version) || !IsDownloadPage(info.page, pagePrefix)) return std::nullopt;
  return info;
}

bool IsUpdateCheckDue(const UpdateCheckSettings& settings, const UpdateServices& services) {
  // The variable turns off only the timed check; a check by hand never calls IsUpdateCheckDue.
  if (services.hasEnvironmentVariable(u"CORVAN_SDK_NO_UPDATE_CHECK")) return false;
  auto key = services.registry->Open(settings.rootKey, settings.registryKey, IRegistry::Access::Read);
  // No key yet means nothing was ever recorded, so a check is due.
  if (!key) return true;
  int64_t now = Now(services);
  if (auto until = key->ReadQword(kSnoozedUntil)) {
    // A snooze ending more than a week ahead comes from a clock change; ignore it.
    if (uint64_t(now) < *until && *until - uint64_t(now) <= uint64_t(kSnoozeLength)) return false;
  }
  auto checkedAt = key->ReadQword(kCheckedAt);
  if (!checkedAt) return true;
  if (uint64_t(now) < *checkedAt) return true;  // the clock was turned back
  // Due once 72000 seconds (20 hours) have passed: 19 hours ago is not due, exactly 20 hours is.
  return uint64_t(now) - *checkedAt >= uint64_t(kUpdateInterval);
}

UpdateCheckResult RunUpdateCheck(const UpdateCheckSettings& settings, bool byHand, const UpdateServices& services) {
  // Starts as CheckFailed, so each early return below reports a failure.
  UpdateCheckResult result;
  if (!IsProductId(settings.productId)) return result;
  auto endpoint = ReadUpdateEndpoint(settings, *services.registry);
  if (!endpoint) return result;
  // Set before any failure so the result carries the prefix its pageUrl is checked against again
  // when opened.
  result.pagePrefix = endpoint->pagePrefix;
  auto key = services.registry->Open(settings.rootKey, settings.registryKey, IRegistry::Access::ReadWrite);
  // Written before the request, so a failed or refused fetch still counts as a check and the
  // background check waits the full interval before trying again.
  if (key) key->WriteQword(kCheckedAt, uint64_t(Now(services)));
  auto body = services.fetch(endpoint->server, u"/updates/" + settings.productId + u".json");
  // A body over kMaxUpdateBody bytes is treated as a failure even if the fetch hook returned it.
  if (!body || body->size() > kMaxUpdateBody) return result;
  auto info = ParseUpdateInfo(*body, endpoint->pagePrefix);
  if (!info) return result;
  // From here the server gave a valid answer, so the worst outcome is UpToDate.
  result.status = UpdateStatus::UpToDate;
  if (!IsNewerVersion(info->version, settings.currentVersion)) return result;
  // A skip silences only the background check and only that exact version string; a later version
  // or a check by hand still reports it. Without a writable key the skip is not read.
  if (!byHand && key && key->ReadString(kSkipped) == info->version) return result;
  result.status = UpdateStatus::UpdateAvailable;
  result.newVersion = info->version;
  result.pageUrl = info->page;
  return result;
}

bool OpenDownloadPage(std::u16string_view page, std::u16string_view pagePrefix, const UpdateServices& services) {
  // Checked again when the user acts, so only a page under a valid prefix reaches openUrl.
  if (!IsDownloadPage(page, pagePrefix)) return false;
  return services.openUrl(page);
}

void SkipVersion(const UpdateCheckSettings& settings, std::u16string_view version, const UpdateServices& services) {
  if (auto key = services.registry->Open(settings.rootKey, settings.registryKey, IRegistry::Access::ReadWrite)) {
    key->WriteString(kSkipped, version);
  }
}

void SnoozeWeek(const UpdateCheckSettings& settings, const UpdateServices& services) {
  if (auto key = services.registry->Open(settings.rootKey, settings.registryKey, IRegistry::Access::ReadWrite)) {
    // Stored as an absolute end time that IsUpdateCheckDue compares with the clock.
    key->WriteQword(kSnoozedUntil, uint64_t(Now(services) + kSnoozeLength));
  }
}

void StartUpdateCheck(const UpdateCheckSettings& settings, std::u16string appName,
                      std::shared_ptr<const UpdateServices> services) {
  // Both tests run on the calling thread, so no thread is started when a check is not due or no
  // endpoint is configured.
  if (!IsUpdateCheckDue(settings, *services)) return;
  if (!ReadUpdateEndpoint(settings, *services->registry)) return;
  // The thread owns copies of settings and appName and a share of services, so the caller's
  // objects may go away; nothing joins it.
  std::thread([settings, appName = std::move(appName), services] {
    std::this_thread::sleep_for(services->startDelay);
    UpdateCheckResult result = RunUpdateCheck(settings, false, *services);
    // Only an available update is shown; failures and up-to-date answers stay silent in the
    // background.
    if (result.status != UpdateStatus::UpdateAvailable) return;
    services->post([result, settings, appName, services] { ShowUpdateToast(result, settings, appName, services); });
  }).detach();
}

void CheckForUpdateByHand(WindowHandle owner, const UpdateCheckSettings& settings, std::u16string appName,
                          std::shared_ptr<const UpdateServices> services) {
  // No due test, snooze or start delay applies, and byHand true makes RunUpdateCheck ignore a
  // skipped version.
  std::thread([owner, settings, appName = std::move(appName), services] {
    UpdateCheckResult result = RunUpdateCheck(settings, true, *services);
    // Every outcome, CheckFailed included, is posted, so the user always gets a dialog.
    services->post(
        [owner, result, settings, appName, services] { ShowAnswer(owner, result, settings, appName, *services); });
  }).detach();
}

}  // namespace Corvan::Widget::Kit
