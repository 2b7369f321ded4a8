/*
 * Reads the mail settings and the account's password, and provides the string type that carries
 * secrets. Effective layers a local file over the shipped settings. SmtpPassword::Load first moves
 * the environment variable into a static SecretString, returns a copy of that when it is not
 * empty, and otherwise turns to ReadOwnerOnlySecret. That kept value is shared by
 * TakeFromEnvironment, Load and Forget, with no lock around it.
 */
#include "CorvaneTools/services/email/EmailSettings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/core/Application.h"

namespace CorvaneTools::services {
namespace {

// Writing through a volatile pointer keeps the compiler from dropping the zeroing as a dead store.
// It covers size() bytes, so clear has to come last.
void WipeString(std::string& s) {
  volatile char* p = s.data();
  for (size_t i = 0; i < s.size(); ++i) p[i] = 0;
  s.clear();
}

/// The variable's value once taken out of the environment.
SecretString& TakenFromEnvironment() {
  static SecretString taken;
  return taken;
}

// The mask drops the file type bits: 0100640 becomes "0640".
std::string ModeText(mode_t mode) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04o", unsigned(mode & 07777));
  return buf;
}

}  // namespace

bool EmailSettings::Validate(std::string& error) const {
  if (smtpPort < 1 || smtpPort > 65535) {
    error = "smtpPort " + std::to_string(smtpPort) + " is not a port (1..65535)";
    return false;
  }
  // Written as a negation so that NaN, for which every ordering comparison is false, is refused
  // too.
  if (!(timeoutSeconds > 0) || timeoutSeconds > 3600) {
    error = "timeoutSeconds must be above 0 and at most 3600";
    return false;
  }
  return true;
}

std::filesystem::path EmailSettings::localPath() {
  return platform::Application::persistentDataPath() / (std::string(kSettingsName) + ".json");
}

EmailSettings EmailSettings::Effective() {
  EmailSettings s = instance();
  platform::LoadSettingsFile(localPath(), s);
  return s;
}

SecretString& SecretString::operator=(const SecretString& other) {
  if (this != &other) {
    // Wiped before the assignment, which might otherwise free the old buffer or leave the end of a
    // longer secret behind. The self check keeps a value from erasing itself.
    Wipe();
    value_ = other.value_;
  }
  return *this;
}

// Copies and then wipes, because moving a short std::string can leave its characters in the
// source's inline buffer.
SecretString::SecretString(SecretString&& other) noexcept : value_(other.value_) { other.Wipe(); }

SecretString& SecretString::operator=(SecretString&& other) noexcept {
  if (this != &other) {
    Wipe();
    value_ = other.value_;
    other.Wipe();
  }
  return *this;
}

void SecretString::Wipe() { WipeString(value_); }

std::filesystem::path SmtpPassword::filePath() { return platform::Application::persistentDataPath() / kFileName; }

void TakeSecretFromEnvironment(const char* variable, SecretString& into) {
  char* env = std::getenv(variable);
  // An earlier kept value survives when the variable is absent, which lets Load call this each
  // time.
  if (!env) return;
  // Has to come before the wipe: getenv points into the environment itself, whose bytes the loop
  // below clears.
  into = SecretString(env);
  // The start-up environment block stays readable in /proc/<pid>/environ after unsetenv.
  volatile char* p = env;
  for (size_t i = 0; p[i]; ++i) p[i] = 0;
  ::unsetenv(variable);
}

void SmtpPassword::TakeFromEnvironment() { TakeSecretFromEnvironment(kEnvironmentVariable, TakenFromEnvironment()); }

void SmtpPassword::Forget() { TakenFromEnvironment().Wipe(); }

std::optional<SecretString> SmtpPassword::Load(std::string& problem) {
  problem.clear();
  TakeFromEnvironment();
  // A variable set to an empty text counts as not set here, and the file is tried.
  if (!TakenFromEnvironment().empty()) return TakenFromEnvironment();
  return ReadOwnerOnlySecret(filePath(), "SMTP password", problem);
}

std::optional<SecretString> ReadOwnerOnlySecret(const std::filesystem::path& file, const std::string& what,
                                                std::string& problem) {
  problem.clear();
  const std::string path = file.string();
  // Checked on the opened file itself, so that it cannot be swapped between the check and the read.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    // A missing file is a normal case and leaves problem empty. A symbolic link fails to open
    // because of O_NOFOLLOW and is reported.
    if (errno != ENOENT) problem = "Cannot open the " + what + " file " + path + ": " + std::strerror(errno);
    return std::nullopt;
  }
  struct stat st {};
  std::optional<SecretString> result;
  if (::fstat(fd, &st) != 0) {
    problem = "Cannot read the " + what + " file " + path + ": " + std::strerror(errno);
  } else if (!S_ISREG(st.st_mode)) {
    problem = "The " + what + " file " + path + " is not a regular file; not using it";
  } else if (st.st_uid != ::geteuid()) {
    problem = "The " + what + " file " + path + " belongs to another user; not using it";
  } else if ((st.st_mode & 077) != 0) {
    // Mode 0640 leaves 040 under the mask and ends here; 0600 leaves 0 and goes on.
    problem = "The " + what + " file " + path + " may be read or changed by group or others (mode " +
              ModeText(st.st_mode) + "); not using it: make it readable by its owner only (chmod 600 " + path + ")";
  } else if (st.st_size > 1024) {
    problem = "The " + what + " file " + path + " is larger than 1 KiB; not using it";
  } else {
    std::string text(static_cast<size_t>(st.st_size), '\0');
    size_t got = 0;
    // One read may return fewer bytes than asked for, so it repeats until the size from fstat is
    // reached or nothing more comes.
    while (got < text.size()) {
      const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
    text.resize(got);
    const size_t lineEnd = text.find_first_of("\r\n");
    // Without a line break lineEnd is npos and the whole text is the line. Trailing blanks are cut
    // below, while leading ones stay part of the secret.
    std::string line = text.substr(0, lineEnd);
    WipeString(text);
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
    if (line.empty())
      problem = "The " + what + " file " + path + " is empty";
    else
      result = SecretString(std::move(line));
    WipeString(line);
  }
  ::close(fd);
  return result;
}

}  // namespace CorvaneTools::services
