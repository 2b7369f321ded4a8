#pragma once

#include <string>

#include "platform/core/Application.h"

namespace test_support {

/// A folder of the source tree the test binary was built in (found above the binary), so that no
/// path of the building machine is compiled in.
inline std::string SourceFolder(const std::string& relative) {
  auto found = platform::Application::FindAboveExecutable(relative);
  return found ? found->string() : relative;
}
inline std::string FixturesDir() { return SourceFolder("tests/fixtures"); }
inline std::string AssetsDir() { return SourceFolder("assets"); }
inline std::string LevelsDir() { return SourceFolder("game/levels"); }

}  // namespace test_support
