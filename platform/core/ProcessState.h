#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform {

/// Process-wide state (a singleton, a cache, a class-wide instance, a settings asset) registers
/// how to return to the state it had before its first use. A test binary resets it all between
/// tests, so its tests pass whole in any order; a host that restarts the game in one process
/// (a phone activity) does the same.
class ProcessState {
 public:
  /// Registers `reset` under `name`; a later registration under the same name replaces it (state
  /// that registers at first use may do so again after a reset).
  static void RegisterReset(const std::string& name, std::function<void()> reset);
  /// Runs every registered reset, the latest registered first (state made later may hold on to
  /// state made earlier), and forgets them: state registers again at its next first use.
  static void ResetAll();
  /// Registers `reset` for good: ResetAll runs it and keeps it. For plain values (a class-wide
  /// flag, a namespace-scope setting) that have no first use to register at; returns true so
  /// that a namespace-scope constant can register it at start-up.
  static bool RegisterLastingReset(const std::string& name, std::function<void()> reset);
  /// The names registered now, in registration order.
  [[nodiscard]] static std::vector<std::string> Names();
};

}  // namespace platform
