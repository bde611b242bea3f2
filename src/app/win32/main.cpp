// CorvanSearch.exe: the entry point. A first start runs the program until it is
// told to quit; a later start hands its request to the running instance and ends.
#include <windows.h>

#include <shellapi.h>

#include <chrono>
#include <vector>

#include "app/launch.h"
#include "app/messages.h"
#include "app/program.h"
#include "app/trace.h"
#include "app/win32/desktop_parts.h"
#include "kit/win32/desktop_services.h"
#include "kit/win32/single_instance.h"
#include "platform/env.h"
#include "widget/application.h"
#include "widget/toolkit_text.h"
#include "widget/win32/graphics_device.h"
#include "widget/win32/toolkit.h"

using namespace Corvan::Search::App;
namespace Kit = Corvan::Widget::Kit;
namespace Widget = Corvan::Widget;

namespace {

// The usage report's last events get this long to leave at exit.
constexpr std::chrono::milliseconds kUsageFlush{1500};

std::vector<std::u16string> Arguments() {
  std::vector<std::u16string> args;
  int count = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!argv) return args;
  for (int i = 0; i < count; ++i) args.emplace_back(reinterpret_cast<const char16_t*>(argv[i]));
  LocalFree(argv);
  return args;
}

Widget::UiLanguage ToolkitLanguage(Language language) {
  switch (language) {
    case Language::Korean: return Widget::UiLanguage::Korean;
    case Language::Japanese: return Widget::UiLanguage::Japanese;
    default: return Widget::UiLanguage::English;
  }
}

void StartReports(const LaunchEnvironment& environment) {
  if (environment.Automation()) return;
  if (LoadSettings(environment).usageStats) {
    Kit::UsageSettings usage;
    usage.program = std::u16string(kProductName);
    usage.version = std::u16string(kVersion);
    usage.rootKey = Kit::RegistryRoot::CurrentUser;
    usage.registryKey = std::u16string(kSettingsKey);
    Kit::StartUsageStats(usage);
  }
  Kit::UpdateCheckSettings update;
  update.productId = std::u16string(kUpdateProduct);
  update.currentVersion = std::u16string(kVersion);
  update.registryKey = std::u16string(kSettingsKey);
  Kit::StartUpdateCheck(update, Text(Str::AppName));
}

int RunFirstInstance(const CommandLine& commandLine, const LaunchEnvironment& environment,
                     Kit::SingleInstance& instance) {
  Widget::SetUiLanguage(ToolkitLanguage(CurrentLanguage()));
  Program* running = nullptr;
  ConfigureKit(environment, [&running] { return running; });
  StartReports(environment);

  std::u16string indexFolder = IndexFolderFor(environment, LocalAppDataFolder(), [](const std::u16string& folder) {
    Corvan::Platform::Env::Default()->CreateFolder(folder);
  });
  std::unique_ptr<IDesktop> desktop = NewDesktop(environment);
  int exitCode = 1;
  {
    ProgramConfig config{environment.Automation(), environment.park, indexFolder};
    Program program(config, LoadSettings(environment), NewDesktopParts(environment, indexFolder, *desktop));
    running = &program;
    Str error = Str::StartNoWindow;
    if (program.Start(!commandLine.tray, error)) {
      instance.SetOnCommand([&program](const std::u16string& command) { program.RunCommand(command); });
      if (commandLine.search) program.RunCommand(u"search " + *commandLine.search);
      exitCode = Widget::Application::Instance().Run();
    } else {
      desktop->ShowStartError(Text(error));
    }
    // Commands that arrive during the shut-down find no program.
    instance.SetOnCommand(nullptr);
    running = nullptr;
  }
  Kit::StopUsageStats(kUsageFlush);
  return exitCode;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  CommandLine commandLine = ParseCommandLine(Arguments());
  const LaunchEnvironment& environment = ProcessEnvironment();
  SetTraceFile(environment.traceFile);
  // The graphics warm-up starts only once this is the first instance: a later
  // start ends within moments, and ending while the warm-up threads are still
  // inside the graphics driver can crash the process on its way out.
  if (!Widget::InitToolkit({false, true}, std::u16string(kProductName), std::u16string(kProductName))) return 1;

  Kit::SingleInstance instance(InstanceId(environment));
  if (!instance.IsFirst()) return instance.Send(HandOverCommand(commandLine), kHandOverTimeoutMs) ? 0 : 1;
  if (commandLine.quit) return 0;
  Widget::GraphicsDevice::Instance().StartPrewarm();
  return RunFirstInstance(commandLine, environment, instance);
}
