/*
 * Builds a small funnel, writes it as an HTML page and has a Node script open that page in
 * Chromium and print what it sees as JSON. The table is then compared with `FunnelJson` for the
 * same levels, and the bars with their win rates. The test is skipped where the browser, Node.js
 * or the `puppeteer-core` module is missing.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>

#include "app/analytics/AnalyticsFunnel.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

namespace Keelhart::app {
namespace {

const std::string kPageDir = test_support::FixturesDir() + "/../app/funnel_page";

// Returns what the command printed and puts the wait status from `pclose` in `status`. If the pipe
// cannot be opened `status` keeps the caller's value, hence the -1 it starts with below.
std::string RunCommand(const std::string& command, int& status) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return out;
  std::array<char, 4096> buffer{};
  // Appends exactly `n` bytes, as the buffer has no terminating zero. A count of 0 means the end
  // of the output or a read error.
  for (size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), p)) > 0;) out.append(buffer.data(), n);
  status = ::pclose(p);
  return out;
}

// The page a designer opens: Chromium reads the same figures in its table as the JSON has, and
// draws each level's bar at its first-attempt win rate, with nothing fetched from outside.
TEST(FunnelPage, ChromiumShowsTheTableAndTheBarsOfTheFunnel) {
  if (::access("/usr/bin/chromium", X_OK) != 0) GTEST_SKIP() << "Chromium is not installed (apt-get install chromium)";
  if (::system("node --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "Node.js is not installed";
  if (::access((kPageDir + "/node_modules/puppeteer-core").c_str(), R_OK) != 0)
    GTEST_SKIP() << "puppeteer-core is not installed: npm ci --prefix " << kPageDir << " (scripts/setup.sh does it)";

  FunnelBuilder b;
  const auto add = [&b](const char* run, const char* name, const char* level, double at) {
    b.Add(run, name, {"level number"}, {level}, at);
  };
  // Four wins at the first attempt give level 0 a rate of 100 %, the bar that the others are
  // measured against.
  for (const char* run : {"a", "b", "c", "d"}) {
    add(run, "Level started", "0", 0);
    add(run, "Level finished", "0", 30);
  }
  // On level 1 `a` wins after a continue in 95 - 40 = 55 s, `b` wins cleanly in 21.5 s, and `c`
  // loses and restarts without an end. That is one clean first attempt in three, and a median of
  // (21.5 + 55) / 2 = 38.25.
  add("a", "Level started", "1", 40);
  add("a", "Level failed", "1", 50);
  add("a", "Level finished", "1", 95);
  add("b", "Level started", "1", 40);
  add("b", "Level finished", "1", 61.5);
  add("c", "Level started", "1", 40);
  add("c", "Level failed", "1", 45);
  add("c", "Level started", "1", 46);
  // A level with a start and no win, to show the dash for the median and a bar of no height. Its
  // number also leaves a gap after level 1.
  add("d", "Level started", "12", 0);
  const auto levels = b.Levels();
  const nlohmann::json json = FunnelJson(levels);

  test_support::TempDir dir{"kh-funnel-page"};
  const std::string page = (dir.path() / "funnel.html").string();
  // The temporary stream closes at the end of this statement, so the page is fully written before
  // Node opens it.
  std::ofstream(page) << FunnelHtml(levels, "Funnel <test> & \"page\"");
  int status = -1;
  // Errors are merged into the output so that a failed run explains itself. In a good run the
  // script must print nothing but JSON, or the parse below throws.
  const std::string out = RunCommand("cd '" + kPageDir + "' && node read_page.js '" + page + "' 2>&1", status);
  ASSERT_EQ(status, 0) << out;
  const nlohmann::json seen = nlohmann::json::parse(out);

  EXPECT_EQ(seen["title"], "Funnel <test> & \"page\"") << "the title is text, not markup";
  EXPECT_EQ(seen["outsideRequests"], nlohmann::json::array());
  EXPECT_EQ(seen["header"], (nlohmann::json{"level", "starts", "wins", "losses", "continues", "restarts",
                                            "first-attempt win rate", "median win seconds"}));
  // Asserted, because the loop indexes the rows by the position in `json`.
  ASSERT_EQ(seen["rows"].size(), json.size());
  for (size_t i = 0; i < json.size(); ++i) {
    const auto& row = seen["rows"][i];
    const auto& f = json[i];
    EXPECT_EQ(row[0], std::to_string(f["level"].get<int>()));
    for (const auto& [column, key] : std::vector<std::pair<int, const char*>>{
             {1, "starts"}, {2, "wins"}, {3, "losses"}, {4, "continues"}, {5, "restarts"}})
      EXPECT_EQ(row[column], std::to_string(f[key].get<long long>())) << "level " << f["level"] << " " << key;
  }
  EXPECT_EQ(seen["rows"][0][6], "100.0 %");
  EXPECT_EQ(seen["rows"][0][7], "30.00");
  EXPECT_EQ(seen["rows"][1][6], "33.3 %") << "one of three first attempts won";
  EXPECT_EQ(seen["rows"][1][7], "38.25") << "21.5 s and 55 s";
  EXPECT_EQ(seen["rows"][2][7], "-") << "no win";

  ASSERT_EQ(seen["bars"].size(), levels.size());
  const double full = seen["bars"][0]["height"].get<double>();
  // Without this, bars that all have no height would pass the proportional check below.
  EXPECT_GT(full, 100) << "a 100 % bar is drawn tall";
  for (size_t i = 0; i < levels.size(); ++i) {
    EXPECT_EQ(seen["bars"][i]["level"], levels[i].level);
    // Heights are compared relative to the full bar, so the page's layout size does not matter:
    // level 1 should stand at a third of it, give or take one unit. A level without a rate counts
    // as 0.
    EXPECT_NEAR(seen["bars"][i]["height"].get<double>(), full * levels[i].firstAttemptWinRate().value_or(0), 1.0);
  }
}

}  // namespace
}  // namespace Keelhart::app
