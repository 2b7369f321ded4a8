/*
 * Folds level start, win and loss events into counts for each level, then writes them out as JSON,
 * plain text or an HTML page. FunnelQuery gives the query text; its rows, one JSON object to a
 * line, go through AddRow into Add, which updates the level map, and Levels copies that map out
 * for the writers. Add judges an event by the one before it in the same run, so rows must arrive
 * grouped by run and in order. The state kept for a run is dropped as soon as another run name
 * turns up, and a run that came back later would begin afresh.
 */
#include "app/analytics/AnalyticsFunnel.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace Keelhart::app {
namespace {

// The whole text has to be the number: "12" gives 12, while "12a", " 12", an empty text or a value
// too large for int gives nullopt.
std::optional<int> ParseInt(const std::string& text) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// Names and values pair up by index, and the shorter list sets the limit, so a name without a
// value counts as absent. The first match wins. The result points into `values` and is good for as
// long as that vector is left alone.
const std::string* Parameter(const std::vector<std::string>& names, const std::vector<std::string>& values,
                             const char* name) {
  for (size_t i = 0; i < names.size() && i < values.size(); ++i)
    if (names[i] == name) return &values[i];
  return nullptr;
}

std::string Fixed(double value, int digits) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", digits, value);
  return buffer;
}

// Turns a fraction into a percentage, 0.755 into "75.5 %". The dash keeps a level without data
// apart from one with a true rate of zero.
std::string RateText(const std::optional<double>& rate) { return rate ? Fixed(*rate * 100, 1) + " %" : "-"; }
std::string SecondsText(const std::optional<double>& s) { return s ? Fixed(*s, 2) : "-"; }

// Works through the source once, a character at a time, so the ampersand of an entity it has just
// written is not escaped again.
std::string Escape(const std::string& text) {
  std::string out;
  for (const char c : text) switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  return out;
}

}  // namespace

std::optional<double> FunnelLevel::firstAttemptWinRate() const {
  // Keeps the division below from running on zero: a level can have ends on record without a first
  // start.
  if (firstAttempts == 0) return std::nullopt;
  return static_cast<double>(firstAttemptWins) / static_cast<double>(firstAttempts);
}

std::optional<double> FunnelLevel::medianWinSeconds() const {
  if (winSeconds.empty()) return std::nullopt;
  // Sorts a copy, as the method is const. With 10, 20, 30 and 40 the result is the mean of
  // sorted[1] and sorted[2], 25; with 10, 20 and 30 it is sorted[1], 20.
  std::vector<double> sorted = winSeconds;
  std::sort(sorted.begin(), sorted.end());
  const size_t n = sorted.size();
  return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2.0;
}

void FunnelBuilder::Add(const std::string& run, const std::string& name, const std::vector<std::string>& names,
                        const std::vector<std::string>& values, double utcSeconds) {
  // Comes before the filter on names, so even an event of no interest here clears the state when
  // it opens a new run.
  if (run != run_) {
    run_ = run;
    state_ = RunState{};
  }
  const bool start = name == "Level started", win = name == "Level finished", loss = name == "Level failed";
  if (!start && !win && !loss) return;
  const std::string* levelText = Parameter(names, values, "level number");
  const std::optional<int> level = levelText ? ParseInt(*levelText) : std::nullopt;
  // Leaves state_ as it was, so the next usable event is compared with the one before this.
  if (!level) {
    ++skipped_;
    return;
  }
  // Creates a zeroed entry the first time a level is seen, even if that is through a win or loss
  // with no start.
  FunnelLevel& f = levels_[*level];
  f.level = *level;
  // `level` holds a value here, so the empty `current` of a fresh run compares unequal.
  const bool sameLevel = state_.current == level;
  if (start) {
    ++f.starts;
    // Started again after a loss, or over an attempt that never ended (given up from the menu).
    if (sameLevel && (state_.lastWasLoss || state_.lastWasStart)) ++f.restarts;
    // A start, loss, start and win of one level give two starts, one restart and one first
    // attempt, but no first-attempt win: the second start finds the level already started and
    // keeps the flag closed.
    if (state_.started[*level]) {
      state_.firstAttemptOpen[*level] = false;
    } else {
      state_.started[*level] = true;
      state_.firstAttemptOpen[*level] = true;
      ++f.firstAttempts;
    }
    state_.attemptStart = utcSeconds;
  } else {
    // An end that follows a loss of the same level without a start: that loss was continued.
    if (sameLevel && state_.lastWasLoss) ++f.continues;
    bool& open = state_.firstAttemptOpen[*level];
    if (win) {
      ++f.wins;
      if (open) ++f.firstAttemptWins;
      // A win without a known start still counts as a win but adds no time. Stamps that run
      // backwards give 0 rather than a negative time.
      if (sameLevel && state_.attemptStart) f.winSeconds.push_back(std::max(0.0, utcSeconds - *state_.attemptStart));
    } else {
      ++f.losses;
    }
    // `open` refers to the map entry, so this closes the first attempt for good; a win after a
    // continued loss is then not a first-attempt win.
    open = false;
    // The stamp belongs to another level. Kept, it would time a second end of this level from that
    // other level's start, since `current` is about to become this one.
    if (!sameLevel) state_.attemptStart.reset();
  }
  // Must follow the comparisons above, which need the previous event.
  state_.current = level;
  state_.lastWasLoss = loss;
  state_.lastWasStart = start;
}

bool FunnelBuilder::AddRow(const std::string& line) {
  // A blank line is no error and is not counted as skipped.
  if (line.empty()) return true;
  // With exceptions off, bad JSON yields a discarded value; it is not an object and so falls
  // through to the skip count.
  const nlohmann::json row = nlohmann::json::parse(line, nullptr, false);
  try {
    if (row.is_object()) {
      // A missing key or a wrong type throws here or in the arguments below, before Add has
      // changed anything. A well-formed row with an unusable level still returns true, and Add
      // counts the skip.
      const double seconds = row.at("t").get<double>() + row.at("ms").get<double>() / 1000.0;
      Add(row.at("run").get<std::string>(), row.at("name").get<std::string>(),
          row.at("param_names").get<std::vector<std::string>>(), row.at("param_values").get<std::vector<std::string>>(),
          seconds);
      return true;
    }
  } catch (const nlohmann::json::exception&) {
  }
  ++skipped_;
  return false;
}

std::vector<FunnelLevel> FunnelBuilder::Levels() const {
  std::vector<FunnelLevel> out;
  for (const auto& [level, f] : levels_) out.push_back(f);
  return out;
}

std::string FunnelQuery(const std::string& table) {
  // The column names and the aliases t and ms are the keys AddRow looks up, the three event names
  // must match those Add compares, and the ordering is the one Add depends on. `table` goes in
  // unquoted.
  return "SELECT run, name, param_names, param_values, toUInt32(time) AS t, time_ms AS ms FROM " + table +
         " FINAL WHERE channel = 'FB' AND name IN ('Level started', 'Level finished', 'Level failed')"
         " ORDER BY run, seq FORMAT JSONEachRow";
}

nlohmann::json FunnelJson(const std::vector<FunnelLevel>& levels) {
  nlohmann::json out = nlohmann::json::array();
  for (const FunnelLevel& f : levels) {
    // Absent figures become null, not 0. The median is rounded to thousandths, 12.34567 to 12.346.
    const auto rate = f.firstAttemptWinRate();
    const auto median = f.medianWinSeconds();
    out.push_back({{"level", f.level},
                   {"starts", f.starts},
                   {"wins", f.wins},
                   {"losses", f.losses},
                   {"continues", f.continues},
                   {"restarts", f.restarts},
                   {"firstAttemptWinRate", rate ? nlohmann::json(*rate) : nlohmann::json(nullptr)},
                   {"medianWinSeconds", median ? nlohmann::json(std::round(*median * 1000) / 1000) : nlohmann::json(nullptr)}});
  }
  return out;
}

std::string FunnelText(const std::vector<FunnelLevel>& levels) {
  std::string out = "level  starts    wins  losses  continues  restarts  first-attempt wins  median win s\n";
  char line[160];
  for (const FunnelLevel& f : levels) {
    // The column widths line up with the heading above; change the two together.
    std::snprintf(line, sizeof line, "%5d %7lld %7lld %7lld %10lld %9lld %19s %13s\n", f.level, f.starts, f.wins,
                  f.losses, f.continues, f.restarts, RateText(f.firstAttemptWinRate()).c_str(),
                  SecondsText(f.medianWinSeconds()).c_str());
    out += line;
  }
  return out;
}

std::string FunnelHtml(const std::vector<FunnelLevel>& levels, const std::string& title) {
  std::string rows;
  for (const FunnelLevel& f : levels) {
    rows += "<tr><td>" + std::to_string(f.level) + "</td><td>" + std::to_string(f.starts) + "</td><td>" +
            std::to_string(f.wins) + "</td><td>" + std::to_string(f.losses) + "</td><td>" +
            std::to_string(f.continues) + "</td><td>" + std::to_string(f.restarts) + "</td><td>" +
            RateText(f.firstAttemptWinRate()) + "</td><td>" + SecondsText(f.medianWinSeconds()) + "</td></tr>\n";
  }
  // The chart is drawn as SVG here, so that the page needs no script and no outside file.
  const int barWidth = levels.size() > 60 ? 6 : levels.size() > 20 ? 14 : 36;
  // With 30 levels the bars are 14 wide and the gap is 14 / 3 + 1 = 5, so the drawing is 44 + 30 *
  // 19 + 16 = 630 wide.
  const int gap = barWidth / 3 + 1;
  const int height = 200, left = 44, top = 16;
  const int width = left + static_cast<int>(levels.size()) * (barWidth + gap) + 16;
  std::string svg = "<svg id=\"chart\" xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) +
                    "\" height=\"" + std::to_string(height + top + 40) + "\" role=\"img\" aria-label=\"First-attempt win rate by level\">\n";
  for (int pct = 0; pct <= 100; pct += 25) {
    // SVG's y grows downwards: 0 % lies at 216, 25 % at 166 and 100 % at 16.
    const int y = top + height - height * pct / 100;
    svg += "<line x1=\"" + std::to_string(left) + "\" x2=\"" + std::to_string(width - 8) + "\" y1=\"" +
           std::to_string(y) + "\" y2=\"" + std::to_string(y) + "\" stroke=\"#ddd\"/>"
           "<text x=\"" + std::to_string(left - 6) + "\" y=\"" + std::to_string(y + 4) +
           "\" text-anchor=\"end\" font-size=\"11\">" + std::to_string(pct) + "%</text>\n";
  }
  int x = left + gap;
  const size_t labelEvery = levels.size() > 60 ? 10 : levels.size() > 20 ? 5 : 1;
  for (size_t i = 0; i < levels.size(); ++i, x += barWidth + gap) {
    const FunnelLevel& f = levels[i];
    // A level without first attempts gets a bar of no height; its tooltip shows a dash instead of
    // 0.0 %.
    const double rate = f.firstAttemptWinRate().value_or(0);
    const int h = static_cast<int>(rate * height + 0.5);
    svg += "<rect class=\"bar\" data-level=\"" + std::to_string(f.level) + "\" data-rate=\"" + Fixed(rate, 4) +
           "\" x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(top + height - h) + "\" width=\"" +
           std::to_string(barWidth) + "\" height=\"" + std::to_string(h) + "\" fill=\"#2f7ed8\"><title>level " +
           std::to_string(f.level) + ": " + RateText(f.firstAttemptWinRate()) + "</title></rect>\n";
    if (i % labelEvery == 0)
      svg += "<text x=\"" + std::to_string(x + barWidth / 2) + "\" y=\"" + std::to_string(top + height + 16) +
             "\" text-anchor=\"middle\" font-size=\"11\">" + std::to_string(f.level) + "</text>\n";
  }
  svg += "<text x=\"" + std::to_string(left) + "\" y=\"" + std::to_string(top + height + 34) +
         "\" font-size=\"12\">level</text>\n</svg>\n";

  // The title is free text and is escaped in both places; the table and chart hold numbers and
  // fixed text.
  return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n<title>" + Escape(title) +
         "</title>\n<style>\nbody { font-family: sans-serif; margin: 24px; color: #222; }\n"
         "table { border-collapse: collapse; margin-top: 16px; }\n"
         "th, td { border: 1px solid #ccc; padding: 3px 10px; text-align: right; }\n"
         "th { background: #f0f0f0; }\n</style></head>\n<body>\n<h1>" + Escape(title) +
         "</h1>\n<h2>First-attempt win rate by level</h2>\n" + svg +
         "<table id=\"funnel\">\n<thead><tr><th>level</th><th>starts</th><th>wins</th><th>losses</th>"
         "<th>continues</th><th>restarts</th><th>first-attempt win rate</th><th>median win seconds</th></tr></thead>\n<tbody>\n" +
         rows + "</tbody></table>\n</body></html>\n";
}

}  // namespace Keelhart::app
