#pragma once
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

extern char** environ;

namespace test_support {

/// The Debian Python that sees aiosmtpd (a python3 earlier on PATH may not).
inline const char* kSystemPython = "/usr/bin/python3";

inline std::filesystem::path SmtpServerScript() {
  return std::filesystem::path(test_support::FixturesDir()).parent_path() / "support" / "smtp_test_server.py";
}

/// Runs a program and waits for it; its exit status (-1 when it could not start).
inline int RunProgram(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

/// A certificate authority, a server certificate it signed for localhost and 127.0.0.1, and an
/// unrelated authority, made once per test program.
struct TestCertificates {
  std::filesystem::path folder;
  [[nodiscard]] std::string ca() const { return (folder / "ca.pem").string(); }
  [[nodiscard]] std::string otherCa() const { return (folder / "other-ca.pem").string(); }
  [[nodiscard]] std::string cert() const { return (folder / "server.pem").string(); }
  [[nodiscard]] std::string key() const { return (folder / "server.key").string(); }

  static const TestCertificates& Get() {
    static const TempDir dir("keelhart-certs");
    static const TestCertificates certs = [] {
      TestCertificates c{dir.path()};
      if (RunProgram({kSystemPython, SmtpServerScript().string(), "make-certs", c.folder.string()}) != 0)
        throw std::runtime_error("cannot make the test certificates (is openssl installed?)");
      return c;
    }();
    return certs;
  }
};

/// The local SMTP server of tests/support/smtp_test_server.py, on a free port of 127.0.0.1, for
/// as long as this object lives. It ends when its standard input closes, so it never outlives
/// the test program.
class SmtpTestServer {
 public:
  struct Options {
    bool tls = true;
    /// Requires AUTH with this user and `password`.
    std::string user;
    std::string password;
  };

  SmtpTestServer(const std::filesystem::path& maildir, const Options& o) : maildir_(maildir) {
    std::filesystem::create_directories(maildir_);
    std::vector<std::string> args = {kSystemPython, SmtpServerScript().string(), "serve", "--maildir", maildir_.string()};
    if (o.tls) {
      const TestCertificates& c = TestCertificates::Get();
      args.insert(args.end(), {"--cert", c.cert(), "--key", c.key()});
    }
    if (!o.user.empty()) args.insert(args.end(), {"--user", o.user});
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<std::string> envText;
    for (char** e = environ; *e; ++e) envText.emplace_back(*e);
    envText.push_back("SMTP_TEST_PASSWORD=" + o.password);
    std::vector<char*> envp;
    for (std::string& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);

    int in[2], out[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    stdin_ = in[1];
    stdout_ = out[0];
    if (rc != 0) throw std::runtime_error(std::string("cannot start ") + kSystemPython);
    port_ = ReadPort();
  }
  ~SmtpTestServer() {
    if (stdin_ >= 0) close(stdin_);
    if (stdout_ >= 0) close(stdout_);
    if (pid_ > 0) {
      int status = 0;
      waitpid(pid_, &status, 0);
    }
  }
  SmtpTestServer(const SmtpTestServer&) = delete;
  SmtpTestServer& operator=(const SmtpTestServer&) = delete;

  [[nodiscard]] int port() const { return port_; }
  /// The decoded records of the messages received so far, in order.
  [[nodiscard]] std::vector<nlohmann::json> Messages() const {
    std::vector<nlohmann::json> out;
    for (int i = 1;; ++i) {
      std::ifstream f(maildir_ / (std::to_string(i) + ".json"));
      if (!f) return out;
      out.push_back(nlohmann::json::parse(f));
    }
  }
  /// The bytes of message `n` (1-based) as the server received them.
  [[nodiscard]] std::string Raw(int n) const {
    std::ifstream f(maildir_ / (std::to_string(n) + ".eml"), std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  /// One line per AUTH attempt: "mechanism user ok|denied tls|plain".
  [[nodiscard]] std::vector<std::string> AuthAttempts() const {
    std::vector<std::string> lines;
    std::ifstream f(maildir_ / "auth.log");
    for (std::string line; std::getline(f, line);) lines.push_back(line);
    return lines;
  }

 private:
  int ReadPort() {
    std::string text;
    char buf[128];
    while (text.find('\n') == std::string::npos) {
      pollfd p{stdout_, POLLIN, 0};
      // Python and aiosmtpd start in well under a second; this only bounds a broken set-up.
      if (poll(&p, 1, 20000) <= 0) throw std::runtime_error("the SMTP test server did not start");
      const ssize_t n = read(stdout_, buf, sizeof buf);
      if (n <= 0) throw std::runtime_error("the SMTP test server ended before it was ready (is aiosmtpd installed?)");
      text.append(buf, static_cast<size_t>(n));
    }
    if (text.rfind("PORT ", 0) != 0) throw std::runtime_error("unexpected output of the SMTP test server: " + text);
    return std::stoi(text.substr(5));
  }

  std::filesystem::path maildir_;
  pid_t pid_ = -1;
  int stdin_ = -1;
  int stdout_ = -1;
  int port_ = 0;
};

/// A TCP socket on a free port of 127.0.0.1 that listens but never answers: connections complete
/// in its backlog and then wait for a greeting that never comes.
class SilentListener {
 public:
  SilentListener() {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (fd_ < 0 || bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd_, 4) != 0 ||
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      throw std::runtime_error("cannot listen on 127.0.0.1");
    port_ = ntohs(a.sin_port);
  }
  ~SilentListener() { close(fd_); }
  SilentListener(const SilentListener&) = delete;
  SilentListener& operator=(const SilentListener&) = delete;
  [[nodiscard]] int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

/// A port of 127.0.0.1 where nothing listens (it was free a moment ago).
inline int ClosedPort() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  close(fd);
  return ntohs(a.sin_port);
}

}  // namespace test_support
