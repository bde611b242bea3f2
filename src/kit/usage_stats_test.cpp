/*
 * Checks the request body byte for byte, the JSON escaping, which registry settings yield a
 * collector, how the installation id is kept or replaced, and the UsageStats lifecycle. The
 * fixture backs UsageStats with an in-memory registry and fake services whose post records each
 * path and body under a mutex. Tests call Stop with a long timeout, so the sender has finished
 * before they read what was recorded.
 */
#include "kit/usage_stats.h"

#include <gtest/gtest.h>

#include <mutex>

#include "kit/memory_registry.h"

namespace Corvan::Widget::Kit {
namespace {

constexpr std::u16string_view kKey = u"Software\\CorvanSearch";

UsageIdentity Identity() {
  return {"0123456789abcdef0123456789abcdef", "1700000000", "CorvanSearch", "0.1.1.0", "ko-kr", "10.0.19045"};
}

// An empty feature adds no "feature" key, so params end with session_id and the fixed engagement
// time.
TEST(UsageBodyTest, OneEventExactly) {
  UsageEvent start{"app_start", ""};
  EXPECT_EQ(BuildUsageBody(Identity(), std::span(&start, 1)),
            R"({"client_id":"0123456789abcdef0123456789abcdef","device":{"category":"desktop",)"
            R"("operating_system":"Windows","operating_system_version":"10.0.19045","language":"ko-kr"},)"
            R"("events":[{"name":"app_start","params":{"program":"CorvanSearch","version":"0.1.1.0",)"
            R"("session_id":"1700000000","engagement_time_msec":100}}]})");
}

// Without osVersion and language, the device object closes right after operating_system. The
// second event carries its feature between version and session_id.
TEST(UsageBodyTest, UnknownDeviceFieldsAreLeftOutAndFeaturesIncluded) {
  UsageIdentity who = Identity();
  who.osVersion.clear();
  who.language.clear();
  UsageEvent events[] = {{"app_start", ""}, {"used", "search"}};
  std::string body = BuildUsageBody(who, events);
  EXPECT_EQ(body.find("operating_system_version"), std::string::npos);
  EXPECT_EQ(body.find("language"), std::string::npos);
  EXPECT_NE(body.find(R"("operating_system":"Windows"},"events":[{"name":"app_start")"), std::string::npos);
  EXPECT_NE(body.find(R"(}},{"name":"used","params":{"program":"CorvanSearch","version":"0.1.1.0","feature":"search",)"
                      R"("session_id")"),
            std::string::npos);
}

TEST(UsageBodyTest, JsonStringsEscapeQuotesBackslashesAndControlBytes) {
  std::string out;
  AppendJsonString(out, "a\"b\\c\x01\x1f\n 가");
  EXPECT_EQ(out, "\"a\\\"b\\\\c\\u0001\\u001f\\u000a \xEA\xB0\x80\"");
}

TEST(UsageCollectorTest, OnlyValidConfigurationMakesACollector) {
  MemoryRegistry registry;
  UsageSettings settings{u"CorvanSearch", u"0.1.1.0", RegistryRoot::CurrentUser, std::u16string(kKey)};
  auto set = [&](std::u16string_view server, std::u16string_view id, std::u16string_view secret) {
    auto key = registry.Open(RegistryRoot::CurrentUser, kKey, IRegistry::Access::ReadWrite);
    key->WriteString(u"UsageServer", server);
    key->WriteString(u"UsageMeasurementId", id);
    key->WriteString(u"UsageApiSecret", secret);
  };
  EXPECT_FALSE(ReadUsageCollector(settings, registry));
  set(u"https://collect.corvanlabs.test", u"G-ABCDE12345", u"abcdefghij_KLMNOP-1234");
  auto collector = ReadUsageCollector(settings, registry);
  ASSERT_TRUE(collector);
  EXPECT_EQ(collector->server, u"https://collect.corvanlabs.test");
  EXPECT_EQ(collector->path, u"/mp/collect?measurement_id=G-ABCDE12345&api_secret=abcdefghij_KLMNOP-1234");

  // Each row breaks one rule: a plain http server, a lower-case id, an 11-character id, a
  // 21-character secret, and a secret that holds "&".
  const std::u16string_view bad[][3] = {
      {u"http://collect.corvanlabs.test", u"G-ABCDE12345", u"abcdefghij_KLMNOP-1234"},
      {u"https://collect.corvanlabs.test", u"G-abcde12345", u"abcdefghij_KLMNOP-1234"},
      {u"https://collect.corvanlabs.test", u"G-ABCDE1234", u"abcdefghij_KLMNOP-1234"},
      {u"https://collect.corvanlabs.test", u"G-ABCDE12345", u"abcdefghij_KLMNOP-123"},
      {u"https://collect.corvanlabs.test", u"G-ABCDE12345", u"abcdefghij&KLMNOP-1234"},
  };
  for (const auto& values : bad) {
    set(values[0], values[1], values[2]);
    EXPECT_FALSE(ReadUsageCollector(settings, registry));
  }
}

// A reporter over an in-memory registry whose posts are recorded.
class UsageStatsTest : public ::testing::Test {
 protected:
  // Writes a valid configuration, so Start finds a collector unless a test removes a value.
  UsageStatsTest() {
    auto key = registry.Open(RegistryRoot::CurrentUser, kKey, IRegistry::Access::ReadWrite);
    key->WriteString(u"UsageServer", u"https://collect.corvanlabs.test");
    key->WriteString(u"UsageMeasurementId", u"G-ABCDE12345");
    key->WriteString(u"UsageApiSecret", u"abcdefghij_KLMNOP-1234");
    services = MakeServices();
  }

  std::shared_ptr<UsageServices> MakeServices() {
    auto s = std::make_shared<UsageServices>();
    s->registry = &registry;
    // With the default "(none)", the switch-off name never matches, so Start goes ahead.
    s->hasEnvironmentVariable = [this](std::u16string_view name) { return name == presentVariable; };
    s->nowSeconds = [] { return int64_t(1700000000); };
    // Fills the bytes with 0, 1, 2 and so on even when it reports failure, so 16 bytes hex-encode
    // to "000102030405060708090a0b0c0d0e0f".
    s->random = [this](uint8_t* bytes, size_t count) {
      for (size_t i = 0; i < count; ++i) bytes[i] = uint8_t(i);
      return randomWorks;
    };
    s->fallbackId = [] { return std::string("123456789012"); };
    s->uiLocaleName = [] { return std::u16string(u"ja-JP"); };
    s->osVersion = [] { return std::string("10.0.22631"); };
    // Runs on the sender thread, hence the lock. Tests take the same mutex before they read paths
    // and bodies.
    s->post = [this](const UsageCollector& collector, const std::string& body) {
      std::lock_guard lock(mutex);
      paths.push_back(collector.path);
      bodies.push_back(body);
    };
    return s;
  }

  std::optional<std::u16string> StoredId() {
    return registry.Open(RegistryRoot::CurrentUser, kKey, IRegistry::Access::Read)->ReadString(u"UsageId");
  }

  // Each event object opens with {"name":, so counting that text counts the events.
  static size_t EventsIn(const std::string& body) {
    size_t count = 0;
    for (size_t at = body.find("{\"name\":"); at != std::string::npos; at = body.find("{\"name\":", at + 1)) ++count;
    return count;
  }

  MemoryRegistry registry;
  UsageSettings settings{u"CorvanSearch", u"0.1.1.0", RegistryRoot::CurrentUser, std::u16string(kKey)};
  std::shared_ptr<UsageServices> services;
  std::u16string presentVariable = u"(none)";
  bool randomWorks = true;
  std::mutex mutex;
  std::vector<std::u16string> paths;
  std::vector<std::string> bodies;
};

TEST_F(UsageStatsTest, InstallationIdIsKeptDrawnOrReplaced) {
  // Nothing is stored yet, so an id is drawn from the fake bytes and written back.
  EXPECT_EQ(InstallationId(settings, *services), "000102030405060708090a0b0c0d0e0f");
  EXPECT_EQ(StoredId(), std::u16string(u"000102030405060708090a0b0c0d0e0f"));

  registry.Open(RegistryRoot::CurrentUser, kKey, IRegistry::Access::ReadWrite)
      ->WriteString(u"UsageId", u"ffffffffffffffffffffffffffffffff");
  EXPECT_EQ(InstallationId(settings, *services), "ffffffffffffffffffffffffffffffff");

  registry.Open(RegistryRoot::CurrentUser, kKey, IRegistry::Access::ReadWrite)
      ->WriteString(u"UsageId", std::u16string(31, u'f'));
  // 31 characters fail the length check, so a fresh id is drawn and replaces the stored value.
  EXPECT_EQ(InstallationId(settings, *services), "000102030405060708090a0b0c0d0e0f");

  randomWorks = false;
  registry.Open(RegistryRoot::CurrentUser, kKey, IRegistry::Access::ReadWrite)->DeleteValue(u"UsageId");
  // With the generator failing, the fallback id is used and stored.
  EXPECT_EQ(InstallationId(settings, *services), "123456789012");

  registry.SetWritable(false);
  randomWorks = true;
  // The stored 12-character fallback fails the length check, so a new id is drawn. With the
  // registry read-only, its write is lost.
  EXPECT_EQ(InstallationId(settings, *services), "000102030405060708090a0b0c0d0e0f");  // for this run only
}

TEST_F(UsageStatsTest, OneReporterPerProcessSendsOneStartOnStop) {
  UsageStats stats(services);
  stats.Start(settings);
  // Returns early because a reporter already exists.
  stats.Start(settings);
  stats.Stop(std::chrono::seconds(10));
  std::lock_guard lock(mutex);
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_EQ(EventsIn(bodies[0]), 1u);
  EXPECT_NE(bodies[0].find(R"("name":"app_start")"), std::string::npos);
  // The fake locale "ja-JP" arrives lower-cased.
  EXPECT_NE(bodies[0].find(R"("language":"ja-jp")"), std::string::npos);
  EXPECT_NE(bodies[0].find(R"("client_id":"000102030405060708090a0b0c0d0e0f")"), std::string::npos);
  EXPECT_EQ(paths[0], u"/mp/collect?measurement_id=G-ABCDE12345&api_secret=abcdefghij_KLMNOP-1234");
}

TEST_F(UsageStatsTest, EventsGoOutInBatchesOfAtMost25) {
  UsageStats stats(services);
  stats.Start(settings);
  // Together with app_start this makes 61 events. Record wakes the sender at 25, but timing
  // decides the split, so the test checks the total, the cap per body, and at least three bodies,
  // since two bodies hold at most 50.
  for (int i = 0; i < 60; ++i) stats.Record({"used", "feature" + std::to_string(i)});
  stats.Stop(std::chrono::seconds(10));
  std::lock_guard lock(mutex);
  size_t total = 0;
  for (const std::string& body : bodies) {
    EXPECT_LE(EventsIn(body), 25u);
    total += EventsIn(body);
  }
  EXPECT_EQ(total, 61u);
  EXPECT_GE(bodies.size(), 3u);
}

TEST_F(UsageStatsTest, NothingIsSentWhenSwitchedOffOrNotConfigured) {
  // Start returns before it touches the registry. The second block lacks the secret, so
  // ReadUsageCollector fails and Record finds no reporter.
  presentVariable = u"CORVAN_SDK_NO_USAGE_STATS";
  {
    UsageStats stats(services);
    stats.Start(settings);
    stats.Stop(std::chrono::seconds(10));
  }
  presentVariable = u"(none)";
  registry.Open(RegistryRoot::CurrentUser, kKey, IRegistry::Access::ReadWrite)->DeleteValue(u"UsageApiSecret");
  {
    UsageStats stats(services);
    stats.Start(settings);
    stats.Record({"used", ""});
    stats.Stop(std::chrono::seconds(10));
  }
  std::lock_guard lock(mutex);
  EXPECT_TRUE(bodies.empty());
  // The collector check comes before InstallationId, so neither run stores UsageId.
  EXPECT_FALSE(StoredId());  // not even an id is drawn
}

TEST_F(UsageStatsTest, StopWithoutStartReturnsAtOnce) {
  UsageStats stats(services);
  auto before = std::chrono::steady_clock::now();
  // No reporter exists, so Stop returns without waiting out the 30-second timeout.
  stats.Stop(std::chrono::seconds(30));
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
}

}  // namespace
}  // namespace Corvan::Widget::Kit
