/*
 * Gives analytics tests a local HTTP collector to send to and a way to run frames until something
 * has happened. The collector is a Python child process: it reports its port through a pipe, reads
 * its behaviour from a mode file and leaves the received bodies in a log file that the test
 * parses. PumpUntil then drives a delivery, or any other frame function, until a condition holds
 * or real time runs out.
 */
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <vector>

#include "CorvaneTools/services/analytics/AnalyticsDelivery.h"
#include "tests/support/TestPaths.h"

namespace analytics_test {

/// The local collector (collector.py) in its own process, listening on 127.0.0.1.
class Collector {
 public:
  // The log is named after the requested port, so port 0 gives collector-0.log whatever port is
  // reported. Collectors in one directory share the mode file, and those with the same requested
  // port also share the log, which is emptied here.
  Collector(const std::filesystem::path& dir, int port = 0, const std::string& mode = "ok")
      : log_(dir / ("collector-" + std::to_string(port) + ".log")), modeFile_(dir / "collector-mode") {
    // The mode file is in place before the child starts, so the script finds it from its first
    // request.
    SetMode(mode);
    std::ofstream(log_, std::ios::trunc).flush();
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe");
    const std::string script = test_support::FixturesDir() + "/../CorvaneTools/services/analytics/collector.py";
    const std::string portText = std::to_string(port);
    pid_ = fork();
    if (pid_ == 0) {
      dup2(fds[1], STDOUT_FILENO);
      close(fds[0]);
      close(fds[1]);
      const char* python = access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
      execlp(python, python, script.c_str(), portText.c_str(), log_.c_str(), modeFile_.c_str(), nullptr);
      // Reached only if execlp failed. _exit skips the exit handlers and stdio buffers copied from
      // the test process, which exit would run and flush a second time.
      _exit(127);
    }
    // The parent must give up its write end, or fgets would never see the end of the pipe and
    // would hang when the child dies without printing its port.
    close(fds[1]);
    FILE* out = fdopen(fds[0], "r");
    char line[64] = {};
    const bool started = out && std::fgets(line, sizeof line, out) && std::sscanf(line, "PORT %d", &port_) == 1;
    if (out) std::fclose(out);
    if (!started) {
      // A constructor that throws gets no destructor call, so the child has to be ended here.
      Stop();
      throw std::runtime_error("the collector did not start");
    }
  }
  ~Collector() { Stop(); }
  Collector(const Collector&) = delete;
  Collector& operator=(const Collector&) = delete;

  void Stop() {
    // Makes a second call harmless and covers a failed fork. With -1, kill would signal every
    // process it is allowed to reach.
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    // Reaps the child, which would otherwise stay a zombie until the test program ends.
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }
  void SetMode(const std::string& mode) {
    // Written beside the real file and renamed over it, so the collector reads either the old mode
    // or the new one, never a half-written one.
    const std::filesystem::path temp = modeFile_.string() + ".new";
    std::ofstream(temp, std::ios::trunc) << mode;
    std::filesystem::rename(temp, modeFile_);
  }
  [[nodiscard]] int port() const { return port_; }
  [[nodiscard]] std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/collect"; }
  /// Every body received so far, in order.
  [[nodiscard]] std::vector<nlohmann::json> Bodies() const {
    std::vector<nlohmann::json> out;
    std::ifstream in(log_);
    for (std::string line; std::getline(in, line);)
      if (!line.empty()) out.push_back(nlohmann::json::parse(line));
    return out;
  }

 private:
  std::filesystem::path log_, modeFile_;
  pid_t pid_ = -1;
  int port_ = 0;
};

/// Polls like frames until `done`; the wall-clock limit only ends a broken run.
inline bool PumpUntil(const std::function<void()>& frame, const std::function<bool()>& done, double limitSeconds = 20) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
  // The condition is checked first, so one that already holds returns true without running a
  // frame, even when the limit has passed.
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    frame();
  }
  return true;
}
inline bool PumpUntil(CorvaneTools::services::AnalyticsDelivery& d, const std::function<bool()>& done,
                      double limitSeconds = 20) {
  // Only polls: a test clock does not advance here, so a wait that depends on it needs the other
  // form with a frame that moves it.
  return PumpUntil([&d] { d.Poll(); }, done, limitSeconds);
}

/// A port on 127.0.0.1 that nothing listens on (it was free a moment ago).
inline int FreePort() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port field is still 0, which asks the system to choose a free one, and getsockname then
  // tells which. Nothing reserves it after the close.
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  close(s);
  return ntohs(a.sin_port);
}

}  // namespace analytics_test
