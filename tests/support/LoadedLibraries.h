#pragma once
#include <fstream>
#include <string>
#include <string_view>

namespace test_support {

/// Whether a file whose name starts with `prefix` (say "libcurl.so") is mapped into this process.
inline bool IsMapped(std::string_view prefix) {
  std::ifstream maps("/proc/self/maps");
  for (std::string line; std::getline(maps, line);) {
    const size_t slash = line.rfind('/');
    if (slash != std::string::npos && std::string_view(line).substr(slash + 1).starts_with(prefix)) return true;
  }
  return false;
}

}  // namespace test_support
