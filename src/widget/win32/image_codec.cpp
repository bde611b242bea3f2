/*
 * Decodes encoded image bytes into premultiplied BGRA PixelImages, and encodes PixelImages as PNG,
 * through WIC. Each call creates its own imaging factory. Encoding first unpremultiplies a copy of
 * the pixels, then writes into a stream backed by an HGLOBAL and copies the result out.
 * WritePngFile writes those bytes to a sibling file and moves it over the target. Every failing
 * step returns an empty result rather than a partial one.
 */
#include "widget/win32/image_codec.h"

#include <windows.h>
#include <objbase.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <limits>

namespace Corvan::Widget {

namespace {

using Microsoft::WRL::ComPtr;

ComPtr<IWICImagingFactory> ImagingFactory() {
  ComPtr<IWICImagingFactory> factory;
  // The HRESULT is ignored; on failure the factory stays null, which both callers check.
  CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory));
  return factory;
}

// Straight-alpha copy of premultiplied BGRA pixels.
std::vector<uint8_t> Unpremultiplied(const PixelImage& image) {
  size_t bytes = size_t(image.width()) * image.height() * 4;
  std::vector<uint8_t> out(image.pixels(), image.pixels() + bytes);
  for (size_t i = 0; i < bytes; i += 4) {
    uint32_t a = out[i + 3];
    // Alpha 0 and 255 are skipped: there is nothing to divide by, or the values are already
    // straight.
    if (a == 0 || a == 255) continue;
    // Divides with rounding and clamps channels that exceed alpha. Example: 64 at alpha 128 gives
    // (64*255 + 64) / 128 = 128.
    for (int c = 0; c < 3; ++c) out[i + c] = uint8_t(std::min<uint32_t>(255, (out[i + c] * 255 + a / 2) / a));
  }
  return out;
}

}  // namespace

PixelImage DecodeImage(const uint8_t* bytes, size_t length) {
  // Lengths beyond DWORD's range are refused because InitializeFromMemory takes a DWORD size.
  if (!bytes || length == 0 || length > std::numeric_limits<DWORD>::max()) return {};
  ComPtr<IWICImagingFactory> factory = ImagingFactory();
  ComPtr<IWICStream> stream;
  ComPtr<IWICBitmapDecoder> decoder;
  ComPtr<IWICBitmapFrameDecode> frame;
  ComPtr<IWICBitmapSource> converted;
  // Only the first frame is decoded, and it is converted to premultiplied BGRA whatever format the
  // file holds.
  if (!factory || FAILED(factory->CreateStream(&stream)) ||
      FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(bytes), DWORD(length))) ||
      FAILED(factory->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand, &decoder)) ||
      FAILED(decoder->GetFrame(0, &frame)) ||
      FAILED(WICConvertBitmapSource(GUID_WICPixelFormat32bppPBGRA, frame.Get(), &converted))) {
    return {};
  }
  UINT width = 0;
  UINT height = 0;
  if (FAILED(converted->GetSize(&width, &height)) || width == 0 || height == 0) return {};
  uint64_t stride = uint64_t(width) * 4;
  uint64_t size = stride * height;
  // CopyPixels takes the stride and buffer size as UINT, so oversized images are refused. Example:
  // 70000 x 70000 needs 19.6e9 bytes and gives an empty result.
  if (stride > std::numeric_limits<UINT>::max() || size > std::numeric_limits<UINT>::max()) return {};
  std::vector<uint8_t> pixels;
  pixels.resize(size_t(size));
  if (FAILED(converted->CopyPixels(nullptr, UINT(stride), UINT(size), pixels.data()))) return {};
  double dpiX = 0;
  double dpiY = 0;
  // Only the horizontal resolution is used; zero or a failed query falls back to 96.
  float dpi = SUCCEEDED(frame->GetResolution(&dpiX, &dpiY)) && dpiX > 0 ? float(dpiX) : 96;
  return PixelImage::Own(width, height, std::move(pixels), dpi);
}

std::vector<uint8_t> EncodeImage(const PixelImage& image, ImageFormat format) {
  // PNG is the only format handled; any other value gives empty bytes.
  if (image.Empty() || format != ImageFormat::Png) return {};
  ComPtr<IWICImagingFactory> factory = ImagingFactory();
  ComPtr<IStream> stream;
  ComPtr<IWICBitmapEncoder> encoder;
  ComPtr<IWICBitmapFrameEncode> frame;
  // TRUE makes the stream own the memory block and free it when the stream is released.
  if (!factory || FAILED(CreateStreamOnHGlobal(nullptr, TRUE, &stream)) ||
      FAILED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder)) ||
      FAILED(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache)) ||
      FAILED(encoder->CreateNewFrame(&frame, nullptr)) || FAILED(frame->Initialize(nullptr)) ||
      FAILED(frame->SetSize(image.width(), image.height()))) {
    return {};
  }
  WICPixelFormatGUID pixelFormat = GUID_WICPixelFormat32bppBGRA;
  // SetPixelFormat may substitute a format; anything other than straight BGRA is refused, so the
  // bytes written match what the frame expects.
  if (FAILED(frame->SetPixelFormat(&pixelFormat)) || pixelFormat != GUID_WICPixelFormat32bppBGRA) return {};
  frame->SetResolution(image.dpi(), image.dpi());
  std::vector<uint8_t> straight = Unpremultiplied(image);
  UINT stride = image.width() * 4;
  if (FAILED(frame->WritePixels(image.height(), stride, UINT(straight.size()), straight.data())) ||
      FAILED(frame->Commit()) || FAILED(encoder->Commit())) {
    return {};
  }
  HGLOBAL global = nullptr;
  STATSTG stat = {};
  // The length comes from the stream's Stat rather than from the memory block, which may be
  // larger.
  if (FAILED(GetHGlobalFromStream(stream.Get(), &global)) || FAILED(stream->Stat(&stat, STATFLAG_NONAME))) return {};
  size_t length = size_t(stat.cbSize.QuadPart);
  const auto* data = static_cast<const uint8_t*>(GlobalLock(global));
  if (!data) return {};
  std::vector<uint8_t> bytes(data, data + length);
  GlobalUnlock(global);
  return bytes;
}

bool WritePngFile(const PixelImage& image, const std::u16string& path) {
  std::vector<uint8_t> bytes = EncodeImage(image, ImageFormat::Png);
  if (bytes.empty() || path.empty()) return false;
  // Each UTF-16 unit is copied into a wchar_t, which is also UTF-16 on Windows.
  std::wstring target(path.begin(), path.end());
  // Because the data goes to a .tmp sibling first, a failure partway through leaves any existing
  // file at the path untouched.
  std::wstring temporary = target + L".tmp";
  HANDLE file =
      CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  bool ok = WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr) && written == bytes.size() &&
            FlushFileBuffers(file);
  CloseHandle(file);
  ok = ok && MoveFileExW(temporary.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  // On any failure after creation, the temporary file is removed.
  if (!ok) DeleteFileW(temporary.c_str());
  return ok;
}

}  // namespace Corvan::Widget
