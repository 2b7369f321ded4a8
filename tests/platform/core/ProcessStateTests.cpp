#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/ProcessState.h"

namespace {
using platform::ProcessState;

bool Registered(const std::string& name) {
  const auto names = ProcessState::Names();
  return std::find(names.begin(), names.end(), name) != names.end();
}

TEST(ProcessState, ResetsLatestFirstForgetsAndReplacesASecondRegistration) {
  std::vector<std::string> ran;
  ProcessState::RegisterReset("test cache", [&] { ran.push_back("cache, first"); });
  ProcessState::RegisterReset("test slot", [&] { ran.push_back("slot"); });
  ProcessState::RegisterReset("test cache", [&] { ran.push_back("cache"); });  // moves it last
  ProcessState::ResetAll();
  EXPECT_EQ(ran, (std::vector<std::string>{"cache", "slot"}));
  EXPECT_FALSE(Registered("test cache"));
  EXPECT_FALSE(Registered("test slot"));

  ran.clear();
  ProcessState::ResetAll();
  EXPECT_TRUE(ran.empty());
}

TEST(ProcessState, ALastingResetRunsAtEveryResetAheadOfStateMadeLater) {
  int flag = 1;
  std::vector<std::string> ran;
  ProcessState::RegisterLastingReset("test flag", [&] {
    flag = 0;
    ran.push_back("flag");
  });
  for (int round = 0; round < 2; ++round) {
    flag = 1;
    ran.clear();
    ProcessState::RegisterReset("test later", [&] { ran.push_back("later"); });
    ProcessState::ResetAll();
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(ran, (std::vector<std::string>{"later", "flag"})) << "round " << round;
    EXPECT_TRUE(Registered("test flag"));
  }
  // A reset that registers state again (it was used during the reset) stays registered.
  ProcessState::RegisterReset("test again", [] { ProcessState::RegisterReset("test again", [] {}); });
  ProcessState::ResetAll();
  EXPECT_TRUE(Registered("test again"));
  // The lasting reset holds on to this test's locals: replace it before they go.
  ProcessState::RegisterLastingReset("test flag", [] {});
}

}  // namespace
