#include <gtest/gtest.h>

#include "platform/core/LeakCheck.h"
#include "platform/core/ProcessState.h"

namespace {

// Every test starts from the process-wide state a fresh process has, so a binary passes whole
// and in any order (--gtest_shuffle), not only one test per process as ctest runs it.
class ResetProcessStateAfterEachTest : public testing::EmptyTestEventListener {
  void OnTestEnd(const testing::TestInfo&) override { platform::ProcessState::ResetAll(); }
};

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new ResetProcessStateAfterEachTest);
  return platform::FinishProcess(RUN_ALL_TESTS());
}
