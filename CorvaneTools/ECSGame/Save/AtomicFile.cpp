#include "CorvaneTools/ECSGame/Save/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace CorvaneTools::ECSGame {
namespace {

std::string Cause(int error) { return std::strerror(error); }

/// Closes a descriptor when it goes out of scope.
struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
  int Release() {
    const int f = fd;
    fd = -1;
    return f;
  }
};

bool WriteAllBytes(int fd, std::span<const uint8_t> bytes, int& error) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      return false;
    }
    if (n == 0) {
      error = ENOSPC;
      return false;
    }
    done += size_t(n);
  }
  return true;
}

}  // namespace

std::filesystem::path AtomicFile::TemporaryFor(const std::filesystem::path& target) {
  std::filesystem::path temporary = target;
  temporary += ".tmp";
  return temporary;
}

bool AtomicFile::Replace(const std::filesystem::path& target, std::span<const uint8_t> bytes, std::string& error) {
  const std::filesystem::path temporary = TemporaryFor(target);
  std::filesystem::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  Descriptor file{::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)};
  if (file.fd < 0) {
    error = "cannot create " + temporary.string() + ": " + Cause(errno);
    return false;
  }
  int cause = 0;
  if (!WriteAllBytes(file.fd, bytes, cause)) {
    error = "cannot write " + temporary.string() + ": " + Cause(cause);
    ::unlink(temporary.c_str());
    return false;
  }
  if (::fsync(file.fd) != 0) {
    error = "cannot flush " + temporary.string() + " to disk: " + Cause(errno);
    ::unlink(temporary.c_str());
    return false;
  }
  if (::close(file.Release()) != 0) {
    error = "cannot close " + temporary.string() + ": " + Cause(errno);
    ::unlink(temporary.c_str());
    return false;
  }
  if (beforeRenameForTests) beforeRenameForTests(temporary);
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    error = "cannot rename " + temporary.string() + " to " + target.string() + ": " + Cause(errno);
    ::unlink(temporary.c_str());
    return false;
  }
  // The rename itself is durable only once the folder is flushed.
  Descriptor dir{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (dir.fd >= 0) ::fsync(dir.fd);
  return true;
}

std::optional<std::vector<uint8_t>> AtomicFile::ReadAll(const std::filesystem::path& path, std::string& error,
                                                        uint64_t maxBytes) {
  Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (file.fd < 0) {
    error = "cannot open " + path.string() + ": " + Cause(errno);
    return std::nullopt;
  }
  struct stat info {};
  if (::fstat(file.fd, &info) != 0) {
    error = "cannot read " + path.string() + ": " + Cause(errno);
    return std::nullopt;
  }
  if (!S_ISREG(info.st_mode)) {
    error = path.string() + " is not a regular file";
    return std::nullopt;
  }
  if (uint64_t(info.st_size) > maxBytes) {
    error = path.string() + " has " + std::to_string(info.st_size) + " bytes, more than a save can have";
    return std::nullopt;
  }
  std::vector<uint8_t> bytes(size_t(info.st_size));
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::read(file.fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = "cannot read " + path.string() + ": " + Cause(errno);
      return std::nullopt;
    }
    if (n == 0) break;  // the file shrank while being read
    done += size_t(n);
  }
  bytes.resize(done);
  return bytes;
}

}  // namespace CorvaneTools::ECSGame
