/*
 * Reads the collector's settings from the registry, reuses or draws an installation id, writes
 * events as JSON bodies and posts them from a detached thread. Start builds a shared Reporter,
 * queues "app_start" and hands the Reporter to Send. Record appends under the Reporter's mutex and
 * wakes Send once kUsageBatch events wait; otherwise Send wakes after batchWait and posts what is
 * pending in slices. Stop sets stop and waits for done.
 */
#include "kit/usage_stats.h"

#include <thread>

#include "base/ascii.h"
#include "base/utf.h"
#include "kit/https_rules.h"

namespace Corvan::Widget::Kit {

namespace {

constexpr std::u16string_view kUsageId = u"UsageId";

bool IsUpperAlnum(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'); }

bool IsSecretChar(char16_t c) { return IsUpperAlnum(c) || (c >= u'a' && c <= u'z') || c == u'_' || c == u'-'; }

// High nibble first: byte 0x0a gives "0a", so 16 bytes give the 32 characters that InstallationId
// accepts when it reads a stored id back.
std::string HexDigits(const uint8_t* bytes, size_t count) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (size_t i = 0; i < count; ++i) {
    hex.push_back(kHex[bytes[i] >> 4]);
    hex.push_back(kHex[bytes[i] & 15]);
  }
  return hex;
}

void AppendMember(std::string& out, std::string_view fragment, std::string_view value) {
  out += fragment;
  AppendJsonString(out, value);
}

}  // namespace

// Shared with the sender thread through shared_ptr. pending, stop and done are touched only under
// mutex; services, identity and collector are set before the thread starts and only read after
// that.
struct UsageStats::Reporter {
  std::shared_ptr<const UsageServices> services;
  UsageIdentity identity;
  UsageCollector collector;

  std::mutex mutex;
  std::condition_variable wake;
  std::condition_variable doneChanged;
  std::vector<UsageEvent> pending;
  bool stop = false;
  bool done = false;
};

bool IsMeasurementId(std::u16string_view id) {
  if (id.size() != 12 || !id.starts_with(u"G-")) return false;
  for (char16_t c : id.substr(2)) {
    if (!IsUpperAlnum(c)) return false;
  }
  return true;
}

// Exactly 22 units from letters, digits, "_" and "-", so an "&" or "=" that would split the query
// fails.
bool IsApiSecret(std::u16string_view secret) {
  if (secret.size() != 22) return false;
  for (char16_t c : secret) {
    if (!IsSecretChar(c)) return false;
  }
  return true;
}

std::optional<UsageCollector> ReadUsageCollector(const UsageSettings& settings, IRegistry& registry) {
  auto key = registry.Open(settings.rootKey, settings.registryKey, IRegistry::Access::Read);
  if (!key) return std::nullopt;
  auto server = key->ReadString(u"UsageServer");
  auto id = key->ReadString(u"UsageMeasurementId");
  auto secret = key->ReadString(u"UsageApiSecret");
  // The id and secret go into the request's query, so only their own characters pass.
  if (!server || !id || !secret || !HttpsHost(*server) || !IsMeasurementId(*id) || !IsApiSecret(*secret)) {
    return std::nullopt;
  }
  return UsageCollector{*server, u"/mp/collect?measurement_id=" + *id + u"&api_secret=" + *secret};
}

// A stored value is reused only when it has exactly 32 units. Otherwise 16 random bytes become 32
// hex digits, or fallbackId is used when the generator fails. The write's result is not checked,
// so an unwritable key gives an id for this run only.
std::string InstallationId(const UsageSettings& settings, const UsageServices& services) {
  auto key = services.registry->Open(settings.rootKey, settings.registryKey, IRegistry::Access::ReadWrite);
  if (key) {
    if (auto stored = key->ReadString(kUsageId); stored && stored->size() == 32) return Utf16ToUtf8(*stored);
  }
  uint8_t bytes[16];
  std::string id = services.random(bytes, sizeof bytes) ? HexDigits(bytes, sizeof bytes) : services.fallbackId();
  if (key) key->WriteString(kUsageId, Utf8ToUtf16(id));
  return id;
}

void AppendJsonString(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  for (char c : text) {
    // Compared as unsigned because a signed char makes UTF-8 bytes negative, which would send them
    // into the control-byte branch.
    auto byte = uint8_t(c);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (byte < 0x20) {
      out += "\\u00";
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 15]);
    } else {
      out.push_back(c);
    }
  }
  out.push_back('"');
}

// Each event repeats program, version and session_id in its params. Empty optional fields are left
// out, and an empty span still gives "events":[].
std::string BuildUsageBody(const UsageIdentity& identity, std::span<const UsageEvent> events) {
  std::string body;
  AppendMember(body, R"({"client_id":)", identity.clientId);
  body += R"(,"device":{"category":"desktop","operating_system":"Windows")";
  if (!identity.osVersion.empty()) AppendMember(body, R"(,"operating_system_version":)", identity.osVersion);
  if (!identity.language.empty()) AppendMember(body, R"(,"language":)", identity.language);
  body += R"(},"events":[)";
  for (size_t i = 0; i < events.size(); ++i) {
    if (i > 0) body.push_back(',');
    AppendMember(body, R"({"name":)", events[i].name);
    AppendMember(body, R"(,"params":{"program":)", identity.program);
    AppendMember(body, R"(,"version":)", identity.version);
    if (!events[i].feature.empty()) AppendMember(body, R"(,"feature":)", events[i].feature);
    AppendMember(body, R"(,"session_id":)", identity.sessionId);
    body += R"(,"engagement_time_msec":100}})";
  }
  body += "]}";
  return body;
}

UsageStats::UsageStats(std::shared_ptr<const UsageServices> services) : services_(std::move(services)) {}

// The collector is read before the id, so a switched-off or unconfigured run writes nothing.
// mutex_ makes concurrent calls create at most one reporter.
void UsageStats::Start(const UsageSettings& settings) {
  const UsageServices& services = *services_;
  if (services.hasEnvironmentVariable(u"CORVAN_SDK_NO_USAGE_STATS")) return;
  std::lock_guard lock(mutex_);
  if (reporter_) return;
  auto collector = ReadUsageCollector(settings, *services.registry);
  if (!collector) return;
  auto reporter = std::make_shared<Reporter>();
  reporter->services = services_;
  reporter->collector = std::move(*collector);
  UsageIdentity& who = reporter->identity;
  who.clientId = InstallationId(settings, services);
  who.sessionId = std::to_string(services.nowSeconds());
  who.program = Utf16ToUtf8(settings.program);
  who.version = Utf16ToUtf8(settings.version);
  who.language = AsciiLowered(Utf16ToUtf8(services.uiLocaleName()));
  who.osVersion = services.osVersion();
  reporter->pending.push_back({"app_start", ""});
  reporter_ = reporter;
  std::thread(Send, std::move(reporter)).detach();
}

// reporter_ is copied under mutex_, and that lock is released before the Reporter's lock is taken,
// so the two are never held together. Events that arrive after stop are dropped. With fewer than
// kUsageBatch events the sender is not woken, and they wait for batchWait or for stop.
void UsageStats::Record(UsageEvent event) {
  std::shared_ptr<Reporter> reporter;
  {
    std::lock_guard lock(mutex_);
    reporter = reporter_;
  }
  if (!reporter) return;
  std::lock_guard lock(reporter->mutex);
  if (reporter->stop) return;
  reporter->pending.push_back(std::move(event));
  if (reporter->pending.size() >= kUsageBatch) reporter->wake.notify_one();
}

// If the timeout passes first, Stop returns while Send keeps running, and done stays false until
// Send finishes.
void UsageStats::Stop(std::chrono::milliseconds timeout) {
  std::shared_ptr<Reporter> reporter;
  {
    std::lock_guard lock(mutex_);
    reporter = reporter_;
  }
  if (!reporter) return;
  std::unique_lock lock(reporter->mutex);
  reporter->stop = true;
  reporter->wake.notify_one();
  reporter->doneChanged.wait_for(lock, timeout, [&] { return reporter->done; });
}

void UsageStats::Send(std::shared_ptr<Reporter> reporter) {
  const UsageServices& services = *reporter->services;
  for (;;) {
    std::vector<UsageEvent> events;
    bool stopping;
    {
      std::unique_lock lock(reporter->mutex);
      // An empty pending list posts nothing. Posting runs outside the lock, so Record never waits
      // on the network.
      reporter->wake.wait_for(lock, services.batchWait,
                              [&] { return reporter->stop || reporter->pending.size() >= kUsageBatch; });
      events.swap(reporter->pending);
      stopping = reporter->stop;
    }
    // Failures are not retried: a lost batch is only a lost count.
    for (size_t at = 0; at < events.size(); at += kUsageBatch) {
      // 60 events go out as slices of 25, 25 and 10.
      auto batch = std::span(events).subspan(at, std::min(kUsageBatch, events.size() - at));
      services.post(reporter->collector, BuildUsageBody(reporter->identity, batch));
    }
    // stopping was read in the same locked step as the swap, and Record refuses events once stop
    // is set, so nothing stays pending.
    if (stopping) {
      std::lock_guard lock(reporter->mutex);
      reporter->done = true;
      reporter->doneChanged.notify_all();
      return;
    }
  }
}

}  // namespace Corvan::Widget::Kit
