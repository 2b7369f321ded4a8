/*
 * Reads a whole regular file into a string, within a size limit. A missing file has its own status
 * and leaves `error` untouched; every other failure puts the path and the reason there.
 */
#include "platform/core/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace platform {

ReadFileStatus ReadRegularFile(const std::filesystem::path& path, std::string& out, std::string& error,
                               uint64_t maxBytes) {
  out.clear();
  // O_NONBLOCK keeps the open from hanging on a pipe that has no writer, so the type check below
  // is reached.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return ReadFileStatus::Missing;
    error = path.string() + " cannot be opened: " + std::strerror(errno);
    return ReadFileStatus::Failed;
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat info {};
  // Asks the open descriptor, not the path, so the checks and the read concern the same file even
  // if the path is replaced meanwhile.
  if (::fstat(fd, &info) != 0) {
    error = path.string() + " cannot be read: " + std::strerror(errno);
    return ReadFileStatus::Failed;
  }
  if (!S_ISREG(info.st_mode)) {
    error = path.string() + " cannot be read: it is not a regular file";
    return ReadFileStatus::Failed;
  }
  // Checked before the buffer is sized, so an oversized file costs no memory.
  if (uint64_t(info.st_size) > maxBytes) {
    error = path.string() + " has " + std::to_string(info.st_size) + " bytes, more than " + std::to_string(maxBytes);
    return ReadFileStatus::Failed;
  }
  out.resize(size_t(info.st_size));
  size_t done = 0;
  // One read may return less than asked for. Bytes added after the size was taken are not read.
  while (done < out.size()) {
    const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = path.string() + " cannot be read: " + std::strerror(errno);
      return ReadFileStatus::Failed;
    }
    if (n == 0) break;  // the file shrank while being read
    done += size_t(n);
  }
  out.resize(done);
  return ReadFileStatus::Ok;
}

}  // namespace platform
