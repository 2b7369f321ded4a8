/*
 * Runs a private clickhouse-server child process for tests and talks to it over HTTP. The
 * constructor picks ports, writes two config files, forks the server and polls it, so an object
 * that finishes construction has answered a query. The steps share pid_: it is positive while a
 * child is owned and -1 otherwise. Destruction kills and reaps the child but leaves the folder's
 * files in place.
 */
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "CorvaneTools/services/analytics/ClickHouseClient.h"

namespace test_support {

/// A ClickHouse server of its own: config, data and logs in `dir`, HTTP and native ports free on
/// 127.0.0.1, stopped with the object. `available()` says whether the server program is installed.
class ClickHouseServer {
 public:
  static constexpr const char* kProgram = "/usr/sbin/clickhouse-server";
  /// The user with a password that tests of credentials use.
  static constexpr const char* kUser = "keelhart";
  static constexpr const char* kPassword = "s3cr3t-pass-9";

  // Tests for execute permission, so a file that exists but cannot be run counts as not installed.
  static bool available() { return ::access(kProgram, X_OK) == 0; }

  explicit ClickHouseServer(const std::filesystem::path& dir) : dir_(dir) {
    std::filesystem::create_directories(dir_ / "data");
    std::filesystem::create_directories(dir_ / "log");
    // Ports picked at random can still meet: a few tries with fresh ones.
    for (int attempt = 0; attempt < 3 && pid_ <= 0; ++attempt) {
      httpPort_ = FreePort();
      // Only the HTTP port is kept, because this class's own queries go over HTTP. The other two
      // are written to the config and then forgotten.
      WriteConfig(httpPort_, FreePort(), FreePort());
      Start();
      // A child that exited by itself is already reaped and pid_ is -1, so Stop does nothing; one
      // still silent at the deadline is killed here. Either way pid_ ends at -1, which lets the
      // loop try again.
      if (!WaitReady()) Stop();
    }
    // The destructor does not run when a constructor throws, but pid_ <= 0 means no child is left
    // to clean up.
    if (pid_ <= 0) throw std::runtime_error("clickhouse-server did not start; see " + (dir_ / "log").string());
  }
  ~ClickHouseServer() { Stop(); }
  // A copy would hold the same pid, and both objects would kill and reap it.
  ClickHouseServer(const ClickHouseServer&) = delete;
  ClickHouseServer& operator=(const ClickHouseServer&) = delete;

  [[nodiscard]] std::string url() const { return "http://127.0.0.1:" + std::to_string(httpPort_) + "/"; }

  /// Runs a statement as the default user; throws with the server's message when it fails.
  std::string Query(const std::string& sql) const {
    CorvaneTools::services::ClickHouseEndpoint server{url(), {}, {}, 60};
    const auto answer = CorvaneTools::services::ClickHouseQuery(server, sql);
    if (!answer.ok) throw std::runtime_error("ClickHouse: " + answer.error + " (" + sql + ")");
    return answer.body;
  }
  /// The first line of a query's answer, as a number.
  long long Number(const std::string& sql) const { return std::stoll(Query(sql)); }

  void Stop() {
    // Makes a second call, or a call after a failed start, do nothing. Past this point the server
    // gets no orderly shutdown, and waitpid blocks until it is gone, so no zombie remains.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  // Binding with port 0 makes the kernel choose an unused port, and getsockname reads it back. The
  // socket is closed before returning, so the number is not reserved until the server binds it.
  static int FreePort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(s);
    // The port is stored in network byte order: 8080 is the bytes 1F 90, which a little-endian
    // machine would read as 36895 without ntohs.
    return ntohs(a.sin_port);
  }

  void WriteConfig(int http, int tcp, int interserver) const {
    const std::string d = dir_.string();
    // The temporary stream closes at the end of the statement, so the file is complete before
    // Start launches the server.
    std::ofstream(dir_ / "config.xml", std::ios::trunc)
        << "<?xml version=\"1.0\"?>\n<yandex>\n"
        << "  <logger><level>warning</level><log>" << d << "/log/server.log</log><errorlog>" << d
        << "/log/server.err.log</errorlog><console>0</console></logger>\n"
        << "  <listen_host>127.0.0.1</listen_host>\n"
        << "  <http_port>" << http << "</http_port>\n  <tcp_port>" << tcp << "</tcp_port>\n"
        << "  <interserver_http_port>" << interserver << "</interserver_http_port>\n"
        << "  <path>" << d << "/data/</path>\n  <tmp_path>" << d << "/data/tmp/</tmp_path>\n"
        << "  <user_files_path>" << d << "/data/user_files/</user_files_path>\n"
        << "  <format_schema_path>" << d << "/data/format_schemas/</format_schema_path>\n"
        << "  <users_config>users.xml</users_config>\n"
        << "  <default_profile>default</default_profile>\n  <default_database>default</default_database>\n"
        << "  <mark_cache_size>268435456</mark_cache_size>\n</yandex>\n";
    // The name must match users_config in config.xml. Both users may connect only from 127.0.0.1.
    std::ofstream(dir_ / "users.xml", std::ios::trunc)
        << "<?xml version=\"1.0\"?>\n<yandex>\n"
        << "  <profiles><default><max_memory_usage>2000000000</max_memory_usage></default></profiles>\n"
        << "  <users>\n"
        << "    <default><password></password><networks><ip>127.0.0.1</ip></networks>"
        << "<profile>default</profile><quota>default</quota></default>\n"
        << "    <" << kUser << "><password>" << kPassword << "</password><networks><ip>127.0.0.1</ip></networks>"
        << "<profile>default</profile><quota>default</quota></" << kUser << ">\n"
        << "  </users>\n  <quotas><default></default></quotas>\n</yandex>\n";
  }

  // The paths are built before the fork, so the child uses them ready-made. Its own process group
  // keeps a Ctrl-C in the terminal from reaching it. If exec fails, _exit ends the child without
  // running the test program's exit handlers, and WaitReady sees a server that ended.
  void Start() {
    const std::string config = "--config-file=" + (dir_ / "config.xml").string();
    const std::string out = (dir_ / "log" / "stdout.log").string();
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setpgid(0, 0);
      if (FILE* f = std::freopen(out.c_str(), "w", stdout)) (void)f;
      ::dup2(STDOUT_FILENO, STDERR_FILENO);
      ::chdir(dir_.c_str());
      ::execl(kProgram, kProgram, config.c_str(), nullptr);
      ::_exit(127);
    }
  }

  bool WaitReady() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    CorvaneTools::services::ClickHouseEndpoint server{url(), {}, {}, 2};
    while (std::chrono::steady_clock::now() < end) {
      // WNOHANG returns at once: 0 while the child runs, its pid once it has exited. That also
      // reaps it, so pid_ must be cleared, or Stop could signal an unrelated process that was
      // given the same pid.
      if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
        pid_ = -1;
        return false;
      }
      if (CorvaneTools::services::ClickHouseQuery(server, "SELECT 1").ok) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  std::filesystem::path dir_;
  pid_t pid_ = -1;
  int httpPort_ = 0;
};

}  // namespace test_support
