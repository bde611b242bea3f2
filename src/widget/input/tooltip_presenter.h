// The tooltip presenter: shows a Host's tooltips (whose timing the host's
// TooltipController decides) as a popup next to the pointer: a bordered, wrapping
// label no wider than the maximum width, hidden again after a time that grows
// with the text's length (at most 30 s).
//
// InstallTooltipPresenter gives the host a presenter that owns its popup; the
// popup goes with the presenter when the host replaces or drops it. UI thread
// only.
#pragma once

#include "widget/host.h"
#include "widget/types.h"

namespace Corvan::Widget::Input {

struct TooltipOptions {
  float maxWidth = 320;          // DIPs, for the text
  double baseDisplayTime = 4.0;  // seconds, plus 0.05 s per UTF-16 unit
  Point offset = {12, 20};       // pixels right of and below the pointer
};

// How long a tooltip with `text` stays: min(30, base + 0.05 s per unit).
double TooltipDisplayTime(const TooltipOptions& options, const std::u16string& text);

void InstallTooltipPresenter(Host& host, TooltipOptions options = {});

}  // namespace Corvan::Widget::Input
