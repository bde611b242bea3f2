/*
 * Creates the process-wide Direct2D, DirectWrite, Direct3D 11 and DXGI objects in stages. Each
 * stage is guarded by its own mutex and a status of 0, 1 or -1, so it runs once and its failure is
 * remembered. EnsureDevice chains the factories, then the Direct3D device, then the Direct2D
 * device built over its DXGI device. StartPrewarm can run the first two stages early on detached
 * threads. RecreateDevice and ReleaseDevice throw the device away and bump a generation counter.
 * BitmapFor compares that counter with each image's recorded generation to decide whether the
 * image's cached upload can still be used.
 */
#include "widget/win32/graphics_device.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "widget/win32/win32_util.h"

namespace Corvan::Widget {

namespace {

// Elapsed seconds as a double, used for the timing each creation step records.
double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// True only when the lookup itself succeeds and the family is present; the index is discarded.
bool HasFamily(IDWriteFontCollection* fonts, const wchar_t* family) {
  UINT32 index = 0;
  BOOL exists = FALSE;
  return SUCCEEDED(fonts->FindFamilyName(family, &index, &exists)) && exists;
}

// Names a thread for debuggers where the system offers it (Windows 10 1607 on).
void NameThread(const wchar_t* name) {
  using Describe = HRESULT(WINAPI*)(HANDLE, PCWSTR);
  // The function is looked up at run time, so on systems whose kernel32 lacks it the naming is
  // simply skipped.
  if (auto describe = Detail::LoadFunction<Describe>(L"kernel32.dll", "SetThreadDescription")) {
    describe(GetCurrentThread(), name);
  }
}

}  // namespace

GraphicsDevice& GraphicsDevice::Instance() {
  // Never destroyed: prewarm threads may still run at process exit.
  static GraphicsDevice* device = new GraphicsDevice();
  return *device;
}

bool GraphicsDevice::EnsureFactories() {
  // The whole creation holds factoryLock_. When a prewarm thread and the UI thread call at once,
  // only one creates; the other waits and then reads the stored status.
  std::lock_guard lock(factoryLock_);
  // A nonzero status is final: 1 returns true, and -1 returns false without trying again.
  if (factoryStatus_ != 0) return factoryStatus_ > 0;
  auto start = std::chrono::steady_clock::now();
  D2D1_FACTORY_OPTIONS options = {D2D1_DEBUG_LEVEL_NONE};
  HRESULT hr = D2D1CreateFactory(D2D1_FACTORY_TYPE_MULTI_THREADED, __uuidof(ID2D1Factory1), &options,
                                 reinterpret_cast<void**>(d2dFactory_.ReleaseAndGetAddressOf()));
  if (SUCCEEDED(hr)) {
    hr = DWriteCreateFactory(DWRITE_FACTORY_TYPE_SHARED, __uuidof(IDWriteFactory),
                             reinterpret_cast<IUnknown**>(dwriteFactory_.ReleaseAndGetAddressOf()));
  }
  // Either failure drops both factories, so neither is left half made; the -1 is never cleared, so
  // later calls fail at once.
  if (FAILED(hr)) {
    d2dFactory_.Reset();
    dwriteFactory_.Reset();
    factoryStatus_ = -1;
    return false;
  }
  wchar_t locale[LOCALE_NAME_MAX_LENGTH] = {};
  // A zero return means the lookup failed, and the locale falls back to en-US.
  if (GetUserDefaultLocaleName(locale, LOCALE_NAME_MAX_LENGTH) > 0) {
    // wchar_t is 16 bits on Windows, so the buffer is read as UTF-16 and copied up to its
    // terminator.
    locale_ = reinterpret_cast<const char16_t*>(locale);
  } else {
    locale_ = u"en-US";
  }
  // Runs under the lock before the status becomes 1, so a caller waiting on EnsureFactories sees
  // the chosen families.
  ChooseFontFamilies();
  timings_.factories = SecondsSince(start);
  factoryStatus_ = 1;
  return true;
}

// The newer families replace the defaults where installed. A default that is not
// installed either gives way to Tahoma, since DirectWrite draws nothing at all
// for a family the system lacks.
void GraphicsDevice::ChooseFontFamilies() {
  ComPtr<IDWriteFontCollection> fonts;
  // If the collection can't be read, the member defaults stay and iconFont_ stays null, so
  // IconFontHasGlyph returns false.
  if (FAILED(dwriteFactory_->GetSystemFontCollection(&fonts, FALSE))) return;
  if (HasFamily(fonts.Get(), L"Segoe UI Variable Text")) {
    uiFamily_ = u"Segoe UI Variable Text";
  } else if (!HasFamily(fonts.Get(), Detail::Wide(uiFamily_)) && HasFamily(fonts.Get(), L"Tahoma")) {
    uiFamily_ = u"Tahoma";
  }
  if (HasFamily(fonts.Get(), L"Segoe Fluent Icons")) iconFamily_ = u"Segoe Fluent Icons";
  UINT32 index = 0;
  BOOL exists = FALSE;
  ComPtr<IDWriteFontFamily> family;
  // Looks up whichever icon family was kept, so iconFont_ matches IconFontFamily(); any failed
  // step leaves it null.
  if (SUCCEEDED(fonts->FindFamilyName(Detail::Wide(iconFamily_), &index, &exists)) && exists &&
      SUCCEEDED(fonts->GetFontFamily(index, &family))) {
    family->GetFirstMatchingFont(DWRITE_FONT_WEIGHT_NORMAL, DWRITE_FONT_STRETCH_NORMAL, DWRITE_FONT_STYLE_NORMAL,
                                 &iconFont_);
  }
}

bool GraphicsDevice::IconFontHasGlyph(char32_t codePoint) const {
  BOOL exists = FALSE;
  return iconFont_ && SUCCEEDED(iconFont_->HasCharacter(UINT32(codePoint), &exists)) && exists;
}

bool GraphicsDevice::EnsureDevice() {
  // Factories come first because CreateDirect2DLocked uses d2dFactory_, and Direct3D comes next
  // because the Direct2D device is made over its DXGI device.
  if (!EnsureFactories() || !EnsureDirect3D()) return false;
  std::lock_guard lock(d2dLock_);
  // d3dLock_ is taken inside d2dLock_, so the Direct3D objects can't be reset while the Direct2D
  // device is built from them; -1 stays until RecreateDevice or ReleaseDevice.
  if (d2dStatus_ == 0) {
    std::lock_guard d3d(d3dLock_);
    d2dStatus_ = CreateDirect2DLocked() ? 1 : -1;
  }
  return d2dStatus_ > 0;
}

bool GraphicsDevice::EnsureDirect3D() {
  std::lock_guard lock(d3dLock_);
  // A -1 here is sticky as well: later calls return false without another attempt.
  if (d3dStatus_ == 0) d3dStatus_ = CreateDirect3DLocked() ? 1 : -1;
  return d3dStatus_ > 0;
}

bool GraphicsDevice::CreateDirect3DLocked() {
  auto start = std::chrono::steady_clock::now();
  // Ordered highest first; the device is created at the first level in the list that the adapter
  // supports.
  static const D3D_FEATURE_LEVEL kLevels[] = {
      D3D_FEATURE_LEVEL_11_1, D3D_FEATURE_LEVEL_11_0, D3D_FEATURE_LEVEL_10_1, D3D_FEATURE_LEVEL_10_0,
      D3D_FEATURE_LEVEL_9_3,  D3D_FEATURE_LEVEL_9_2,  D3D_FEATURE_LEVEL_9_1,
  };
  auto create = [&](D3D_DRIVER_TYPE type) {
    // A null adapter means the default adapter; BGRA support is what lets Direct2D draw on this
    // device.
    HRESULT hr = D3D11CreateDevice(nullptr, type, nullptr, D3D11_CREATE_DEVICE_BGRA_SUPPORT, kLevels,
                                   UINT(std::size(kLevels)), D3D11_SDK_VERSION, &d3dDevice_, nullptr, nullptr);
    // Runtimes without 11.1 refuse a list that names it.
    if (hr == E_INVALIDARG) {
      hr = D3D11CreateDevice(nullptr, type, nullptr, D3D11_CREATE_DEVICE_BGRA_SUPPORT, kLevels + 1,
                             UINT(std::size(kLevels) - 1), D3D11_SDK_VERSION, &d3dDevice_, nullptr, nullptr);
    }
    return hr;
  };
  HRESULT hr = E_FAIL;
  // Cleared first, so a failed hardware attempt followed by a failed WARP attempt leaves the flag
  // false.
  software_ = false;
  // When the variable is set, hr stays E_FAIL and the WARP branch below runs directly.
  if (!Detail::EnvironmentVariableSet(L"CORVAN_WIDGET_FORCE_WARP")) hr = create(D3D_DRIVER_TYPE_HARDWARE);
  if (FAILED(hr)) {
    hr = create(D3D_DRIVER_TYPE_WARP);
    software_ = SUCCEEDED(hr);
  }
  ComPtr<IDXGIAdapter> adapter;
  // Each step runs only if the earlier ones succeeded, so hr ends as the first failure; the DXGI
  // factory is reached as the parent of the device's adapter.
  if (SUCCEEDED(hr)) hr = d3dDevice_.As(&dxgiDevice_);
  if (SUCCEEDED(hr)) hr = dxgiDevice_->GetAdapter(&adapter);
  if (SUCCEEDED(hr))
    hr = adapter->GetParent(__uuidof(IDXGIFactory2), reinterpret_cast<void**>(dxgiFactory_.GetAddressOf()));
  // Also stored on success, so DeviceError reports S_OK after a successful recreation.
  deviceError_ = hr;
  timings_.direct3d = SecondsSince(start);
  // Partly made objects are dropped, so no caller gets a device without its DXGI factory.
  if (FAILED(hr)) {
    dxgiFactory_.Reset();
    dxgiDevice_.Reset();
    d3dDevice_.Reset();
    software_ = false;
    return false;
  }
  return true;
}

bool GraphicsDevice::CreateDirect2DLocked() {
  // Null when Direct3D creation failed or the device was released.
  if (!dxgiDevice_) return false;
  auto start = std::chrono::steady_clock::now();
  HRESULT hr = d2dFactory_->CreateDevice(dxgiDevice_.Get(), d2dDevice_.ReleaseAndGetAddressOf());
  timings_.direct2d = SecondsSince(start);
  // Only a failure overwrites deviceError_, which keeps the S_OK written by the Direct3D step.
  if (FAILED(hr)) deviceError_ = hr;
  return SUCCEEDED(hr);
}

bool GraphicsDevice::RecreateDevice(uint32_t generation) {
  if (!EnsureFactories()) return false;
  std::scoped_lock lock(d3dLock_, d2dLock_);
  // Example: two windows both lose the device at generation 5. The first recreates it and moves to
  // 6; the second finds 5 != 6 and only reports the new device's state.
  if (generation != generation_) return d2dStatus_ > 0;  // another window was first
  d2dDevice_.Reset();
  dxgiFactory_.Reset();
  dxgiDevice_.Reset();
  d3dDevice_.Reset();
  d3dStatus_ = CreateDirect3DLocked() ? 1 : -1;
  // Direct2D is attempted only over a working Direct3D device; either failure leaves d2dStatus_ at
  // -1.
  d2dStatus_ = d3dStatus_ > 0 && CreateDirect2DLocked() ? 1 : -1;
  // Bumped even on failure, so a later caller holding the old generation reports failure instead
  // of retrying.
  ++generation_;
  return d2dStatus_ > 0;
}

void GraphicsDevice::ReleaseDevice() {
  // Does nothing while any registered client is shown.
  if (std::any_of(clients_.begin(), clients_.end(), [](IDeviceClient* c) { return c->IsShown(); })) return;
  // Loops over a copy, so a callback that adds or removes clients doesn't disturb the loop;
  // clients that are painting are skipped.
  for (IDeviceClient* c : std::vector<IDeviceClient*>(clients_)) {
    if (!c->IsPainting()) c->ReleaseDeviceResources();
  }
  // Bitmaps still held by images are emptied in place; BitmapFor then finds a null bitmap and
  // uploads again.
  for (auto& weak : bitmaps_) {
    if (auto held = weak.lock()) held->bitmap.Reset();
  }
  bitmaps_.clear();
  std::scoped_lock lock(d3dLock_, d2dLock_);
  d2dDevice_.Reset();
  dxgiFactory_.Reset();
  dxgiDevice_.Reset();
  d3dDevice_.Reset();
  // Reset to 0 rather than -1, so the next EnsureDevice creates everything again.
  d3dStatus_ = 0;
  d2dStatus_ = 0;
  software_ = false;
  ++generation_;
}

uint32_t GraphicsDevice::DeviceGeneration() const { return generation_; }

bool GraphicsDevice::UsesSoftwareRasterizer() const {
  std::lock_guard lock(d3dLock_);
  return software_;
}

HRESULT GraphicsDevice::DeviceError() const {
  std::lock_guard lock(d3dLock_);
  return deviceError_;
}

void GraphicsDevice::StartPrewarm() {
  // call_once makes repeat calls do nothing. The two stages are independent, so they run at once;
  // a later EnsureDevice waits on their locks and finds the status already set.
  std::call_once(prewarmOnce_, [this] {
    std::thread([this] {
      NameThread(L"CorvanWidget.PrewarmFactories");
      EnsureFactories();
    }).detach();
    std::thread([this] {
      NameThread(L"CorvanWidget.PrewarmD3D");
      EnsureDirect3D();
    }).detach();
  });
}

// Returns its own reference, so the caller keeps the device alive even if the member is reset
// afterwards.
ComPtr<ID2D1Device> GraphicsDevice::D2DDevice() {
  std::lock_guard lock(d2dLock_);
  return d2dDevice_;
}

ComPtr<ID3D11Device> GraphicsDevice::D3DDevice() {
  std::lock_guard lock(d3dLock_);
  return d3dDevice_;
}

ComPtr<IDXGIFactory2> GraphicsDevice::DxgiFactory() {
  std::lock_guard lock(d3dLock_);
  return dxgiFactory_;
}

void GraphicsDevice::AddClient(IDeviceClient* client) { clients_.push_back(client); }

void GraphicsDevice::RemoveClient(IDeviceClient* client) { std::erase(clients_, client); }

size_t GraphicsDevice::ClientCount() const { return clients_.size(); }

ID2D1Bitmap1* GraphicsDevice::BitmapFor(const PixelImage& image, ID2D1DeviceContext* context) {
  if (image.Empty()) return nullptr;
  auto held = std::dynamic_pointer_cast<D2DDeviceBitmap>(image.deviceBitmap);
  // Reuses the cached upload only when it is a D2DDeviceBitmap, still holds a bitmap and belongs
  // to the current generation; otherwise the pixels are uploaded afresh.
  if (held && held->bitmap && image.deviceGeneration == generation_) return held->bitmap.Get();
  D2D1_BITMAP_PROPERTIES1 props = {};
  props.pixelFormat = {DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_PREMULTIPLIED};
  // A dpi of zero or below is treated as 96.
  props.dpiX = props.dpiY = image.dpi() > 0 ? image.dpi() : 96;
  props.bitmapOptions = D2D1_BITMAP_OPTIONS_NONE;
  auto fresh = std::make_shared<D2DDeviceBitmap>();
  // The pitch passed is width * 4: four bytes per pixel with no row padding.
  HRESULT hr = context->CreateBitmap(D2D1::SizeU(image.width(), image.height()), image.pixels(), image.width() * 4,
                                     &props, &fresh->bitmap);
  if (FAILED(hr)) return nullptr;
  image.deviceBitmap = fresh;
  image.deviceGeneration = generation_;
  // Expired entries are pruned on each upload, so bitmaps_ grows only with uploads that are still
  // held.
  std::erase_if(bitmaps_, [](const std::weak_ptr<D2DDeviceBitmap>& w) { return w.expired(); });
  bitmaps_.push_back(fresh);
  return fresh->bitmap.Get();
}

GraphicsDevice::Timings GraphicsDevice::timings() const {
  // Takes all three locks because each creation step writes its own timing field under its own
  // lock.
  std::scoped_lock lock(factoryLock_, d3dLock_, d2dLock_);
  return timings_;
}

}  // namespace Corvan::Widget
