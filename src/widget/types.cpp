/*
 * Out-of-line helpers for the value types: packing a colour into 0xRRGGBB bytes, per-channel
 * colour interpolation, and composing two affine transforms.
 */
#include "widget/types.h"

#include <algorithm>
#include <cmath>

namespace Corvan::Widget {

namespace {
uint32_t ChannelByte(float c) { return uint32_t(std::lround(std::clamp(c, 0.0f, 1.0f) * 255.0f)); }
}  // namespace

uint32_t Color::ToRgb() const { return (ChannelByte(r) << 16) | (ChannelByte(g) << 8) | ChannelByte(b); }

Color Lerp(const Color& from, const Color& to, float t) {
  return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
          from.a + (to.a - from.a) * t};
}

Matrix operator*(const Matrix& a, const Matrix& b) {
  // Row-vector order: a's translation row goes through b's linear part before b's offset is added.
  return {a.m11 * b.m11 + a.m12 * b.m21, a.m11 * b.m12 + a.m12 * b.m22,      a.m21 * b.m11 + a.m22 * b.m21,
          a.m21 * b.m12 + a.m22 * b.m22, a.dx * b.m11 + a.dy * b.m21 + b.dx, a.dx * b.m12 + a.dy * b.m22 + b.dy};
}

}  // namespace Corvan::Widget
