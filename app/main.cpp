/*
 * Hands the parsed options to the game, unless parsing already settled the exit code.
 */
#include "app/KeelhartApp.h"

int main(int argc, char** argv) {
  Keelhart::app::InstallQuitSignals();
  Keelhart::app::AppOptions options;  // notes the process start
  if (auto exit = Keelhart::app::ParseOptions(argc, argv, options)) return *exit;
  return Keelhart::app::RunKeelhart(options);
}
