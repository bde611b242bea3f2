/*
 * Hands the application its Windows parts, the message loop, the DirectWrite text engine, the
 * appearance and UI-language readers and the platform and window services, then runs the
 * application's own initialisation and returns its result.
 */
#include "widget/win32/toolkit.h"

#include "widget/text_layout.h"
#include "widget/toolkit_text.h"
#include "widget/win32/dwrite_text_engine.h"
#include "widget/win32/system_readers.h"
#include "widget/win32/win32_event_loop.h"
#include "widget/win32/window_services_win32.h"

namespace Corvan::Widget {

bool InitToolkit(const ApplicationOptions& options, std::u16string classPrefix, std::u16string applicationName) {
  // Function-local statics, so the pointers passed to the setters below stay valid for the rest of
  // the program.
  static Win32AppearanceReader appearance;
  static Win32PlatformServices services;
  static Win32WindowServices windows;
  Application& app = Application::Instance();
  app.SetEventLoop(std::make_unique<Win32EventLoop>());
  // A text engine installed before this call is kept, so a caller can set its own first.
  if (!CurrentTextEngine()) SetTextEngine(std::make_shared<DWriteTextEngine>());
  SetAppearanceReader(&appearance);
  SetUserUiLanguageReader(ReadUserUiLanguage);
  SetPlatformServices(&services);
  SetWindowServices(&windows);
  return app.Init(options, std::move(classPrefix), std::move(applicationName));
}

}  // namespace Corvan::Widget
