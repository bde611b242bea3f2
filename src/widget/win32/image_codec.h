// Decoding and encoding images with the platform's imaging component (WIC).
// Decoded images are 32-bit premultiplied BGRA with the resolution the file
// states (96 DPI when it states none); PNG files are written with straight
// alpha. Failures give an empty image or empty bytes. Any thread that has
// initialised COM.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "widget/canvas.h"

namespace Corvan::Widget {

enum class ImageFormat : int32_t { Png = 0 };

PixelImage DecodeImage(const uint8_t* bytes, size_t length);
std::vector<uint8_t> EncodeImage(const PixelImage& image, ImageFormat format);
// Encodes as PNG and replaces the file at `path` through a ".tmp" sibling.
bool WritePngFile(const PixelImage& image, const std::u16string& path);

}  // namespace Corvan::Widget
