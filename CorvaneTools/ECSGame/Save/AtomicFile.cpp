/*
 * Replaces and reads whole files with plain POSIX calls. A replacement runs in a fixed order:
 * create a temporary file beside the target, write, flush, close, rename, flush the folder, then
 * sweep up leftovers. Flushing before the rename matters, since otherwise the target's name could
 * survive a power cut while its bytes did not. A failure between creating the temporary file and
 * renaming it unlinks that file and returns the system's reason as text.
 */
#include "CorvaneTools/ECSGame/Save/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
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
  // Gives up ownership, so the destructor no longer closes the number. Closing twice could hit an
  // unrelated file that has since been given the same descriptor.
  int Release() {
    const int f = fd;
    fd = -1;
    return f;
  }
};

// write may accept fewer bytes than asked, so the loop resumes at `done`: if 4096 of 10000 bytes
// are accepted, the next call starts at offset 4096 with 5904 left. An empty span succeeds without
// a call, which makes the target an empty file.
bool WriteAllBytes(int fd, std::span<const uint8_t> bytes, int& error) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      return false;
    }
    // A result of 0 sets no errno and makes no progress, so it is reported as a full disk instead
    // of looping for ever.
    if (n == 0) {
      error = ENOSPC;
      return false;
    }
    done += size_t(n);
  }
  return true;
}

}  // namespace

std::filesystem::path AtomicFile::TemporaryPrefixFor(const std::filesystem::path& target) {
  std::filesystem::path prefix = target;
  prefix += ".tmp-";
  return prefix;
}

std::vector<std::filesystem::path> AtomicFile::TemporariesOf(const std::filesystem::path& target) {
  std::vector<std::filesystem::path> found;
  std::filesystem::path folder = target.parent_path();
  // A bare file name has an empty parent path, which cannot be opened as a folder.
  if (folder.empty()) folder = ".";
  const std::string prefix = TemporaryPrefixFor(target).filename().string();
  // Older builds wrote one fixed name.
  const std::string legacy = target.filename().string() + ".tmp";
  std::error_code ec;
  // For "world.sav" this matches "world.sav.tmp-Ab12Cd" and "world.sav.tmp", but not
  // "world.sav2.tmp-Ab12Cd". An unreadable folder ends the loop, and what was found so far is
  // returned without an error.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.rfind(prefix, 0) == 0 || name == legacy) found.push_back(it->path());
  }
  return found;
}

bool AtomicFile::Replace(const std::filesystem::path& target, std::span<const uint8_t> bytes, std::string& error) {
  std::filesystem::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  // A fresh name, created exclusively: whatever sits at a name in the folder (a link planted
  // there, a FIFO) is never opened.
  std::string pattern = TemporaryPrefixFor(target).string() + "XXXXXX";
  // mkostemp overwrites the six X's in `pattern` with the name it chose, so `temporary` must be
  // built after this call.
  Descriptor file{::mkostemp(pattern.data(), O_CLOEXEC)};
  const std::filesystem::path temporary = pattern;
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
  // Closed by hand because close can still report a delayed write error, which the destructor
  // would swallow. Release comes first so that the guard does not close it again.
  if (::close(file.Release()) != 0) {
    error = "cannot close " + temporary.string() + ": " + Cause(errno);
    ::unlink(temporary.c_str());
    return false;
  }
  if (beforeRenameForTests) beforeRenameForTests(temporary);
  // Both names are in one folder, so the rename swaps the file in one step: another process
  // opening the target gets the old content or the new, not a mixture.
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    error = "cannot rename " + temporary.string() + " to " + target.string() + ": " + Cause(errno);
    ::unlink(temporary.c_str());
    return false;
  }
  // The rename itself is durable only once the folder is flushed.
  Descriptor dir{::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  // The result is ignored: the new file is already in place, and returning false would claim that
  // the old one is untouched.
  if (dir.fd >= 0) ::fsync(dir.fd);
  // Left by a replacement that stopped before its rename. unlink removes a link, never its target.
  for (const std::filesystem::path& stale : TemporariesOf(target)) {
    struct stat info {};
    if (::lstat(stale.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)) ::unlink(stale.c_str());
  }
  return true;
}

// `cause` lets a caller tell a missing file (ENOENT) from other trouble. It is set by a failed
// open; the later failures leave it at 0 and explain themselves in `error`.
std::optional<std::vector<uint8_t>> AtomicFile::ReadAll(const std::filesystem::path& path, std::string& error,
                                                        uint64_t maxBytes, int* cause) {
  if (cause) *cause = 0;
  // Without blocking: opening a FIFO that nobody writes would wait for ever.
  Descriptor file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
  if (file.fd < 0) {
    if (cause) *cause = errno;
    error = "cannot open " + path.string() + ": " + Cause(errno);
    return std::nullopt;
  }
  // Asks the open descriptor, not the path, so the file checked is the file read even if the name
  // is replaced in between.
  struct stat info {};
  if (::fstat(file.fd, &info) != 0) {
    error = "cannot read " + path.string() + ": " + Cause(errno);
    return std::nullopt;
  }
  if (!S_ISREG(info.st_mode)) {
    error = path.string() + " is not a regular file";
    return std::nullopt;
  }
  // Checked before the buffer is allocated. A file of exactly maxBytes is accepted.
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
  // A file that shrank from 100 to 60 bytes yields 60 bytes and counts as a success; bytes
  // appended after the size was taken are not read.
  bytes.resize(done);
  return bytes;
}

}  // namespace CorvaneTools::ECSGame
