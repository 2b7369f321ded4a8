// keelhart-replay: looks into a recording of a run (made with `keelhart --record FILE`).
//   keelhart-replay info FILE
#include <CLI/CLI.hpp>
#include <iostream>
#include <string>

#include "app/ReplaySession.h"

int main(int argc, char** argv) {
  CLI::App cli{"keelhart-replay: look into a recording of a run."};
  cli.require_subcommand(1);
  std::string file;
  auto* info = cli.add_subcommand("info", "Print the recording's build, length, seed and checkpoints");
  info->add_option("FILE", file, "The recording")->required();
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return cli.exit(e);
  }
  return Keelhart::app::PrintRecordingInfo(file, std::cout, std::cerr);
}
