/*
 * Writes to the platform log and checks what LogsCapturer keeps of it, as entries, as one text and
 * as rows in LogsDebugView. The capturer is a single shared object: SetUp fetches it while the
 * fixture's engine is alive, and TearDown destroys it so the next test starts with an empty
 * capture. The view catches up with the capture when the engine runs a frame, so tests call Frame
 * before looking at rows.
 */
#include "CorvaneTools/devtools/LogsCapturer.h"

#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/ui/Canvas.h"
#include "tests/support/LogCapture.h"

namespace {

using CorvaneTools::devtools::LogsCapturer;
using platform::Log;
using platform::LogType;

class LogsCapturerTest : public ::testing::Test {
 protected:
  void SetUp() override { capturer = LogsCapturer::instance(); }
  void TearDown() override {
    // Asks existing() first, as there may be no capturer left to destroy.
    if (LogsCapturer::existing()) engine.DestroyImmediate(&LogsCapturer::existing()->sceneObject());
  }
  std::vector<std::string> Texts(bool errors) const {
    std::vector<std::string> out;
    for (auto& e : capturer->capturedLogs)
      if (e.isError() == errors) out.push_back(e.logString);
    return out;
  }
  // Declared before engine, so it is destroyed after it and still captures whatever the engine
  // logs while shutting down.
  test_support::LogCapture quiet;
  platform::Engine engine;
  LogsCapturer* capturer = nullptr;
};

TEST_F(LogsCapturerTest, EmptyCaptureReadsZeroLogs) {
  const auto [title, text] = capturer->GetAllLogsString();
  EXPECT_EQ(title, "0 Logs");
  EXPECT_EQ(text, "");
  EXPECT_EQ(LogsCapturer::instance(), capturer);
}

TEST_F(LogsCapturerTest, WarningsAreNotCapturedAndEachKindHasItsOwnBound) {
  Log::Warning("careful");
  for (int i = 0; i < 11; ++i) Log::Error("error " + std::to_string(i));
  for (int i = 0; i < 45; ++i) Log::Info("line " + std::to_string(i));
  const auto errors = Texts(true), lines = Texts(false);
  ASSERT_EQ(errors.size(), 10u);
  ASSERT_EQ(lines.size(), 40u);
  for (auto& e : capturer->capturedLogs) EXPECT_NE(e.type, LogType::Warning);
  // The run's first lines stay, the rest roll: the newest are always there.
  EXPECT_EQ(errors.front(), "error 0");
  EXPECT_EQ(errors.back(), "error 10");
  EXPECT_EQ(lines[19], "line 19");
  EXPECT_EQ(lines[20], "line 25");
  EXPECT_EQ(lines.back(), "line 44");
}

TEST_F(LogsCapturerTest, AllLogsTextListsEveryEntryAndClearEmptiesIt) {
  Log::Info("hello");
  Log::Write(LogType::Exception, "boom", "at f()\nat g()");
  const auto [title, text] = capturer->GetAllLogsString();
  EXPECT_EQ(title, "2 Logs");
  // rfind at position 0 tests for a prefix. An entry is its ToString followed by two line breaks,
  // and ToString itself puts a break between message and stack.
  EXPECT_EQ(text.rfind("Log:hello\n\n\n", 0), 0u);  // an empty stack, then the blank line
  EXPECT_NE(text.find("Exception:boom\nat f()\nat g()\n\n"), std::string::npos);
  EXPECT_EQ(capturer->capturedLogs.back().ToString(), "Exception:boom\nat f()\nat g()");
  capturer->ClearLogs();
  EXPECT_EQ(capturer->GetAllLogsString().first, "0 Logs");
}

}  // namespace

#include "CorvaneTools/devtools/LogsDebugView.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Template.h"
#include "platform/ui/UIFactory.h"
#include "platform/ui/UIText.h"

namespace {

using CorvaneTools::devtools::LogsDebugView;

TEST_F(LogsCapturerTest, TheLogsTabShowsARowPerEntryMarksTheChosenOneAndReportsTheMailing) {
  // Must come before the Load below, which looks the template up by its path.
  LogsDebugView::RegisterTemplate();
  platform::Canvas* canvas = platform::UIFactory::CreateCanvas(engine, "Canvas");
  auto* view = engine.Instantiate(*platform::Resources::Load(LogsDebugView::kTemplatePath), &canvas->sceneObject())
                   ->GetComponent<LogsDebugView>();
  ASSERT_NE(view, nullptr);
  Log::Info("first");
  Log::Error("second");
  Log::Info("first");  // the same line again: another entry
  engine.Frame();
  // Counts active rows instead of taking the list's size, so a row that is kept but switched off
  // does not count.
  auto active = [&] {
    int n = 0;
    for (auto& v : view->views) n += v->sceneObject().activeSelf();
    return n;
  };
  ASSERT_EQ(active(), 3);
  EXPECT_EQ(view->views[1]->message->text, "second");
  EXPECT_TRUE(view->views[1]->generalErrorParent->activeSelf());
  EXPECT_FALSE(view->views[0]->generalErrorParent->activeSelf());

  // The third row has the same text as the first, so marking rows by their text would light up
  // both.
  view->views[2]->OnSelected();
  for (int frame = 0; frame < 2; ++frame) {
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(view->views[i]->selectedParent->activeSelf(), i == 2) << i;
    engine.Frame();  // and so it stays as the rows are kept up to date
  }
  EXPECT_EQ(view->selectedView->message->text, "first");

  capturer->ClearLogs();
  engine.Frame();
  EXPECT_EQ(active(), 0);

  // No mail account here: the status shows the error text once the send has ended.
  view->EmailLogs();
  // The send ends over later frames, not within EmailLogs, so a few frames run before the status
  // is read.
  for (int i = 0; i < 5; ++i) engine.Frame();
  EXPECT_EQ(view->emailingStatus->text, "Error - can't send a message");
}

}  // namespace
