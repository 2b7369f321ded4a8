#include "app/KeelhartApp.h"
#include "CorvaneTools/services/analytics/ClickHouse.h"
#include "CorvaneTools/services/email/EmailSettings.h"

int main(int argc, char** argv) {
  // Before anything can start a child process that would inherit it.
  CorvaneTools::services::SmtpPassword::TakeFromEnvironment();
  CorvaneTools::services::ClickHousePassword::TakeFromEnvironment();
  Keelhart::app::InstallQuitSignals();
  Keelhart::app::AppOptions options;  // notes the process start
  if (auto exit = Keelhart::app::ParseOptions(argc, argv, options)) return *exit;
  return Keelhart::app::RunKeelhart(options);
}
