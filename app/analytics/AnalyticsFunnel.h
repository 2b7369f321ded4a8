#pragma once
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace Keelhart::app {

/// One level's line of the funnel a designer reads.
struct FunnelLevel {
  int level = 0;
  long long starts = 0;
  long long wins = 0;
  long long losses = 0;
  /// Lost levels played on after a rewarded video.
  long long continues = 0;
  /// Starts of a level right after losing it.
  long long restarts = 0;
  /// Starts of a level that its run had not started before, and how many of them were won
  /// without a loss.
  long long firstAttempts = 0;
  long long firstAttemptWins = 0;
  /// Game seconds of each win, as the win's "time" parameter says.
  std::vector<int> winSeconds;

  [[nodiscard]] std::optional<double> firstAttemptWinRate() const;
  [[nodiscard]] std::optional<double> medianWinSeconds() const;
};

/// Folds the game's level and ad events into per-level figures. Events must come ordered by run
/// and, within a run, by their number there, each event once.
class FunnelBuilder {
 public:
  /// The lose window's continue button: the placement of its rewarded video.
  static constexpr const char* kContinuePlacement = "Continue";

  void Add(const std::string& run, const std::string& name, const std::vector<std::string>& paramNames,
           const std::vector<std::string>& paramValues);
  /// One row of the funnel query's JSONEachRow answer; false when it is not such a row.
  bool AddRow(const std::string& jsonLine);

  /// Levels in ascending order.
  [[nodiscard]] std::vector<FunnelLevel> Levels() const;
  /// Rows that named no usable level or were not rows at all.
  [[nodiscard]] long long skipped() const { return skipped_; }

 private:
  struct RunState {
    std::map<int, bool> started;
    std::map<int, bool> firstAttemptOpen;
    std::optional<int> current;
    bool lastWasLoss = false;
  };
  std::map<int, FunnelLevel> levels_;
  std::string run_;
  RunState state_;
  long long skipped_ = 0;
};

/// The query whose rows FunnelBuilder reads: the level and ad-watch events, each once (FINAL
/// merges the copies of a batch delivered twice), in run order. `table` must be a checked name.
[[nodiscard]] std::string FunnelQuery(const std::string& table);

[[nodiscard]] nlohmann::json FunnelJson(const std::vector<FunnelLevel>& levels);
[[nodiscard]] std::string FunnelText(const std::vector<FunnelLevel>& levels);
/// A page with no outside resources: the table and a bar chart of the first-attempt win rate.
[[nodiscard]] std::string FunnelHtml(const std::vector<FunnelLevel>& levels, const std::string& title);

}  // namespace Keelhart::app
