// The anonymous usage report: one "app_start" event per launch, with a random
// installation id, the program's name and version, the Windows version and the UI
// language — never anything about documents, searches or files. Events are sent
// in batches by a sender thread, so start-up never waits for the network.
//
// The collector's address, measurement id and API secret are product configuration
// the installer writes under the application's key ("UsageServer",
// "UsageMeasurementId", "UsageApiSecret"); without valid values nothing is sent.
// The secret is only ever put into the request; it is never traced or shown.
//
// UsageStats holds at most one reporter for its life and may be called from any
// thread; the program keeps one for the process (win32/desktop_services.h).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kit/registry.h"

namespace Corvan::Widget::Kit {

struct UsageSettings {
  std::u16string program;
  std::u16string version;
  RegistryRoot rootKey = RegistryRoot::CurrentUser;
  std::u16string registryKey;
};

struct UsageEvent {
  std::string name;     // UTF-8
  std::string feature;  // UTF-8, empty when not used
};

// Who reports, as the request body carries it (UTF-8).
struct UsageIdentity {
  std::string clientId;
  std::string sessionId;
  std::string program;
  std::string version;
  std::string language;   // lower case, such as "ko-kr"; empty when unknown
  std::string osVersion;  // "major.minor.build"; empty when unknown
};

struct UsageCollector {
  std::u16string server;  // "https://" + host
  std::u16string path;    // "/mp/collect?measurement_id=…&api_secret=…"
};

struct UsageServices {
  IRegistry* registry = nullptr;
  std::function<bool(std::u16string_view name)> hasEnvironmentVariable;
  std::function<int64_t()> nowSeconds;  // since 1970-01-01 UTC
  std::function<bool(uint8_t* bytes, size_t count)> random;
  // An identifier for when the random generator fails: the milliseconds since the
  // system started followed by the process id.
  std::function<std::string()> fallbackId;
  std::function<std::u16string()> uiLocaleName;  // empty when unknown
  std::function<std::string()> osVersion;        // empty when unknown
  // One POST of a JSON body; the answer does not matter.
  std::function<void(const UsageCollector& collector, const std::string& body)> post;
  std::chrono::milliseconds batchWait{10000};
};

inline constexpr size_t kUsageBatch = 25;

// The collector configured under the settings' key, when its values are valid.
std::optional<UsageCollector> ReadUsageCollector(const UsageSettings& settings, IRegistry& registry);
bool IsMeasurementId(std::u16string_view id);
bool IsApiSecret(std::u16string_view secret);

// The installation id stored as "UsageId", or a new one (stored when possible).
std::string InstallationId(const UsageSettings& settings, const UsageServices& services);

// The request body for a batch of events.
std::string BuildUsageBody(const UsageIdentity& identity, std::span<const UsageEvent> events);
void AppendJsonString(std::string& out, std::string_view text);

class UsageStats {
 public:
  explicit UsageStats(std::shared_ptr<const UsageServices> services);
  UsageStats(const UsageStats&) = delete;
  UsageStats& operator=(const UsageStats&) = delete;

  // Starts the reporter (once; later calls do nothing) and records "app_start".
  void Start(const UsageSettings& settings);
  // Adds an event for the running reporter; nothing without one.
  void Record(UsageEvent event);
  // Asks the sender to send what is pending and end, waiting up to `timeout`.
  void Stop(std::chrono::milliseconds timeout);

 private:
  struct Reporter;
  static void Send(std::shared_ptr<Reporter> reporter);

  std::shared_ptr<const UsageServices> services_;
  std::mutex mutex_;
  std::shared_ptr<Reporter> reporter_;
};

}  // namespace Corvan::Widget::Kit
