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
  /// Starts of a level right after losing it, or over an attempt of it that never ended.
  long long restarts = 0;
  /// Starts of a level that its run had not started before, and how many of them were won
  /// without a loss.
  long long firstAttempts = 0;
  long long firstAttemptWins = 0;
  /// Seconds of each win from its attempt's start, on the events' UTC stamps (a continue's video
  /// included).
  std::vector<double> winSeconds;

  [[nodiscard]] std::optional<double> firstAttemptWinRate() const;
  [[nodiscard]] std::optional<double> medianWinSeconds() const;
};

/// Folds the game's delivered level events ("Level started", "Level finished", "Level failed" with
/// their "level number") into per-level figures. Events must come ordered by run and, within a
/// run, by their number there, each event once. Within a run: a start right after a loss of the
/// same level, or right after a start of it that never ended, is a restart; a loss followed by
/// another end of the same level with no start between was continued; a level's first start in
/// the run is its first attempt, won when that attempt's end is a win.
class FunnelBuilder {
 public:
  /// `utcSeconds`: the event's time stamp.
  void Add(const std::string& run, const std::string& name, const std::vector<std::string>& paramNames,
           const std::vector<std::string>& paramValues, double utcSeconds);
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
    /// The level of the last level event, whether it was a loss, and when its attempt started.
    std::optional<int> current;
    bool lastWasLoss = false;
    bool lastWasStart = false;
    std::optional<double> attemptStart;
  };
  std::map<int, FunnelLevel> levels_;
  std::string run_;
  RunState state_;
  long long skipped_ = 0;
};

/// The query whose rows FunnelBuilder reads: the level events, each once (FINAL
/// merges the copies of a batch delivered twice), in run order. `table` must be a checked name.
[[nodiscard]] std::string FunnelQuery(const std::string& table);

[[nodiscard]] nlohmann::json FunnelJson(const std::vector<FunnelLevel>& levels);
[[nodiscard]] std::string FunnelText(const std::vector<FunnelLevel>& levels);
/// A page with no outside resources: the table and a bar chart of the first-attempt win rate.
[[nodiscard]] std::string FunnelHtml(const std::vector<FunnelLevel>& levels, const std::string& title);

}  // namespace Keelhart::app
