#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

namespace platform {

enum class ReadFileStatus { Ok, Missing, Failed };

/// Reads a whole file that outside hands may have replaced: it is opened without blocking (a
/// FIFO or a device in its place would otherwise wait for ever) and read only when it is a
/// regular file of at most maxBytes. Missing when nothing is at the path; Failed with `error`
/// naming the path and the cause otherwise (a folder it may not enter, a loop of links, ...).
ReadFileStatus ReadRegularFile(const std::filesystem::path& path, std::string& out, std::string& error,
                               uint64_t maxBytes = uint64_t(64) << 20);

}  // namespace platform
