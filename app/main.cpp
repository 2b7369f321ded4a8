#include "app/KeelhartApp.h"
#include "CorvaneTools/services/analytics/ClickHouse.h"
#include "CorvaneTools/services/email/EmailSettings.h"
#include "platform/core/LeakCheck.h"
#ifdef __EMSCRIPTEN__
#include "app/KeelhartWeb.h"
#endif

int main(int argc, char** argv) {
  // Before anything can start a child process that would inherit it.
  CorvaneTools::services::SmtpPassword::TakeFromEnvironment();
  CorvaneTools::services::ClickHousePassword::TakeFromEnvironment();
  Keelhart::app::InstallQuitSignals();
  Keelhart::app::AppOptions options;  // notes the process start
#ifdef __EMSCRIPTEN__
  // A page's command line is its query string.
  std::vector<std::string> args = Keelhart::app::PageArguments();
  std::vector<char*> argvPage = {argv[0]};
  for (auto& a : args) argvPage.push_back(a.data());
  argvPage.push_back(nullptr);
  argc = static_cast<int>(argvPage.size()) - 1;
  argv = argvPage.data();
#endif
  if (auto exit = Keelhart::app::ParseOptions(argc, argv, options)) return *exit;
#ifdef __EMSCRIPTEN__
  return Keelhart::app::RunKeelhartInPage(options);
#else
  return platform::FinishProcess(Keelhart::app::RunKeelhart(options));
#endif
}
