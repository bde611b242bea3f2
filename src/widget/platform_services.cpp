/*
 * Keeps one process-wide services pointer and answers with a quiet default when it is null: no
 * clipboard, fixed timings, Caps Lock off and no monitors. ScopedPlatformServices stores the
 * pointer in place at construction and puts it back at destruction, so scopes nest when they end
 * in reverse order.
 */
#include "widget/platform_services.h"

namespace Corvan::Widget {

namespace {

class QuietServices : public IPlatformServices {
 public:
  std::optional<std::u16string> ClipboardText() override { return std::nullopt; }
  bool SetClipboardText(std::u16string_view) override { return false; }
  double CaretBlinkSeconds() override { return 0.53; }
  double DoubleClickSeconds() override { return 0.5; }
  Size DoubleClickDistance() override { return {4, 4}; }
  bool CapsLockOn() override { return false; }
  std::optional<MonitorInfo> MonitorAt(Point) override { return std::nullopt; }
  std::optional<MonitorInfo> PrimaryMonitor() override { return std::nullopt; }
};

// The fallback object lives for the whole process, so the reference that PlatformServices returns
// for it never dangles.
QuietServices quiet;
IPlatformServices* installed = nullptr;

}  // namespace

IPlatformServices& PlatformServices() { return installed ? *installed : quiet; }

void SetPlatformServices(IPlatformServices* services) { installed = services; }

ScopedPlatformServices::ScopedPlatformServices(IPlatformServices* services) : previous_(installed) {
  installed = services;
}

ScopedPlatformServices::~ScopedPlatformServices() { installed = previous_; }

}  // namespace Corvan::Widget
