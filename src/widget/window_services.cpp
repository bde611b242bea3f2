/*
 * Holds the installed IWindowServices in one pointer. A ScopedWindowServices saves the previous
 * pointer and restores it on destruction, so nested scopes unwind in reverse order.
 */
#include "widget/window_services.h"

#include "widget/host.h"

namespace Corvan::Widget {

namespace {

IWindowServices* installed = nullptr;

}  // namespace

IWindowServices* WindowServices() { return installed; }

void SetWindowServices(IWindowServices* services) { installed = services; }

ScopedWindowServices::ScopedWindowServices(IWindowServices* services) : previous_(installed) { installed = services; }

ScopedWindowServices::~ScopedWindowServices() { installed = previous_; }

// 144 DPI gives 1.5.
float PixelScale(const Host& host) { return host.dpi() / 96; }

}  // namespace Corvan::Widget
