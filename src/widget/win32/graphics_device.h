// GraphicsDevice: the process-wide graphics state behind every window.
//
// It holds the Direct2D factory (multi-threaded) and the DirectWrite factory
// (shared), the user's locale and the UI and icon font families, the Direct3D 11
// device (hardware, or the WARP software rasteriser as fallback or when
// CORVAN_WIDGET_FORCE_WARP is set) with its DXGI device and factory, and the
// Direct2D device over it. Each creation step runs at most once under its own
// lock and remembers failure; a generation number changes whenever the device is
// recreated after a loss or released to free memory, so windows and images can
// tell that what they made from the old device is gone.
//
// Created on first use and never destroyed. Creation may run on the two prewarm
// threads as well as the UI thread; everything else belongs to the UI thread.
#pragma once

#include <windows.h>
#include <d2d1_1.h>
#include <d3d11.h>
#include <dwrite.h>
#include <dxgi1_2.h>
#include <wrl/client.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "widget/canvas.h"

namespace Corvan::Widget {

using Microsoft::WRL::ComPtr;

// A window (or anything else) holding resources made from the device.
class IDeviceClient {
 public:
  virtual ~IDeviceClient() = default;
  virtual bool IsShown() const = 0;
  virtual bool IsPainting() const = 0;
  virtual void ReleaseDeviceResources() = 0;
};

// An image's upload to the shared Direct2D device.
class D2DDeviceBitmap : public DeviceBitmap {
 public:
  ComPtr<ID2D1Bitmap1> bitmap;
};

class GraphicsDevice {
 public:
  static GraphicsDevice& Instance();
  GraphicsDevice(const GraphicsDevice&) = delete;
  GraphicsDevice& operator=(const GraphicsDevice&) = delete;

  // The factories, the locale and the font families.
  bool EnsureFactories();
  // The factories, then the Direct3D device, then the Direct2D device.
  bool EnsureDevice();
  // After a window saw the device lost while drawing with `generation`: makes a
  // new device unless another window already did. False when none can be made.
  bool RecreateDevice(uint32_t generation);
  // Frees the device and everything made from it while no window is shown;
  // the next paint creates it again.
  void ReleaseDevice();
  uint32_t DeviceGeneration() const;
  bool UsesSoftwareRasterizer() const;
  // Why the last device creation failed (S_OK when it did not).
  HRESULT DeviceError() const;

  // Once per process: two short-lived threads create the factories and the
  // Direct3D device ahead of the first window.
  void StartPrewarm();

  // Valid after EnsureFactories succeeded.
  ID2D1Factory1* D2DFactory() const { return d2dFactory_.Get(); }
  IDWriteFactory* DWriteFactory() const { return dwriteFactory_.Get(); }
  const std::u16string& LocaleName() const { return locale_; }
  const std::u16string& UiFontFamily() const { return uiFamily_; }
  const std::u16string& IconFontFamily() const { return iconFamily_; }
  // Whether the icon font is installed and has a glyph for `codePoint` (Wine
  // has no icon font at all).
  bool IconFontHasGlyph(char32_t codePoint) const;

  // Valid after EnsureDevice succeeded (null otherwise).
  ComPtr<ID2D1Device> D2DDevice();
  ComPtr<ID3D11Device> D3DDevice();
  ComPtr<IDXGIFactory2> DxgiFactory();

  // Windows register so that ReleaseDevice can free their resources.
  void AddClient(IDeviceClient* client);
  void RemoveClient(IDeviceClient* client);
  size_t ClientCount() const;
  // The upload of `image` for `context`, made (again) when missing or older than
  // the current generation. Null on failure.
  ID2D1Bitmap1* BitmapFor(const PixelImage& image, ID2D1DeviceContext* context);

  // Seconds each creation step took, for diagnostics.
  struct Timings {
    double factories = 0;
    double direct3d = 0;
    double direct2d = 0;
  };
  Timings timings() const;

 private:
  GraphicsDevice() = default;
  bool EnsureDirect3D();
  bool CreateDirect3DLocked();
  bool CreateDirect2DLocked();
  void ReleaseDeviceLocked();
  void ChooseFontFamilies();

  mutable std::mutex factoryLock_;
  int8_t factoryStatus_ = 0;  // 0 not tried, 1 ready, -1 failed
  ComPtr<ID2D1Factory1> d2dFactory_;
  ComPtr<IDWriteFactory> dwriteFactory_;
  std::u16string locale_;
  std::u16string uiFamily_ = u"Segoe UI";
  std::u16string iconFamily_ = u"Segoe MDL2 Assets";
  ComPtr<IDWriteFont> iconFont_;  // null when the family is not installed

  mutable std::mutex d3dLock_;
  int8_t d3dStatus_ = 0;
  bool software_ = false;
  HRESULT deviceError_ = S_OK;
  ComPtr<ID3D11Device> d3dDevice_;
  ComPtr<IDXGIDevice> dxgiDevice_;
  ComPtr<IDXGIFactory2> dxgiFactory_;

  mutable std::mutex d2dLock_;
  int8_t d2dStatus_ = 0;
  ComPtr<ID2D1Device> d2dDevice_;
  std::atomic<uint32_t> generation_{1};

  std::vector<IDeviceClient*> clients_;
  std::vector<std::weak_ptr<D2DDeviceBitmap>> bitmaps_;
  Timings timings_;
  std::once_flag prewarmOnce_;
};

}  // namespace Corvan::Widget
