// ColorKind: which theme colour a label or an icon draws in.
#pragma once

#include <cstdint>

#include "widget/theme.h"

namespace Corvan::Widget {

// ColorOfKind maps each value to one Theme field.
enum class ColorKind : int32_t {
  TextPrimary = 0,
  TextSecondary = 1,
  TextDisabled = 2,
  Accent = 3,
  Critical = 4,
  Caution = 5,
  Success = 6,
};

inline Color ColorOfKind(const Theme& theme, ColorKind kind) {
  switch (kind) {
    case ColorKind::TextSecondary: return theme.textSecondary;
    case ColorKind::TextDisabled: return theme.textDisabled;
    case ColorKind::Accent: return theme.accent;
    case ColorKind::Critical: return theme.critical;
    case ColorKind::Caution: return theme.caution;
    case ColorKind::Success: return theme.success;
    // TextPrimary, and any value outside the listed enumerators, ends at textPrimary.
    case ColorKind::TextPrimary: break;
  }
  return theme.textPrimary;
}

}  // namespace Corvan::Widget
