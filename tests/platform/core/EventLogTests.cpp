/*
 * Pins down how events behave when their listeners interfere with them, what the log hands to its
 * subscribers, and two process-wide application hooks. The event tests change the listener list,
 * nest a raise, throw or destroy the event from within a listener, then check who was called and
 * what remains. The log and application tests redirect output into local captures.
 */
#include <gtest/gtest.h>

#include "platform/core/Application.h"
#include "platform/core/Event.h"
#include "platform/core/Log.h"
#include "tests/platform/core/CoreTestSupport.h"

using namespace platform;
using namespace core_test;

namespace {

TEST(Event, ListenersMayUnsubscribeAndSubscribeWhileItIsRaised) {
  Event<int> e;
  std::vector<std::string> calls;
  // Declared ahead of the listeners because these capture the tokens by reference and read them
  // only when raised.
  Event<int>::Token self = 0, later = 0;
  self = e.Subscribe([&](int v) {
    calls.push_back("self " + std::to_string(v));
    e.Unsubscribe(self);
  });
  e.Subscribe([&](int v) {
    calls.push_back("killer " + std::to_string(v));
    e.Unsubscribe(later);
    e.Subscribe([&](int w) { calls.push_back("newcomer " + std::to_string(w)); });
  });
  later = e.Subscribe([&](int v) { calls.push_back("later " + std::to_string(v)); });
  EXPECT_EQ(e.ListenerCount(), 3u);

  e.Invoke(1);
  EXPECT_EQ(calls, (std::vector<std::string>{"self 1", "killer 1"}))
      << "one unsubscribed during the raise is not called; one added is called from the next raise";
  // Three listeners, less `self` and `later`, plus one newcomer.
  EXPECT_EQ(e.ListenerCount(), 2u);
  calls.clear();
  e.Invoke(2);
  // The killer adds a second newcomer during this raise, and unsubscribes `later` again, which has
  // no effect.
  EXPECT_EQ(calls, (std::vector<std::string>{"killer 2", "newcomer 2"}));
  e.Clear();
  // Had the killer still been called, it would have subscribed another newcomer, so the zero count
  // also shows that nobody ran.
  e.Invoke(3);
  EXPECT_EQ(e.ListenerCount(), 0u);
}

TEST(Event, ANestedRaiseAndAThrowingListenerLeaveItUsable) {
  Event<> e;
  int outer = 0, inner = 0;
  bool nested = false;
  Event<>::Token a = e.Subscribe([&] {
    ++outer;
    if (!std::exchange(nested, true)) e.Invoke();
  });
  Event<>::Token thrower = e.Subscribe([&] {
    ++inner;
    throw std::runtime_error("listener broke");
  });
  // The first listener raises again, so `outer` reaches 2 before the thrower runs once. Its
  // exception leaves both raises, and the outer one never gets to the thrower: `inner` stays 1.
  EXPECT_THROW(e.Invoke(), std::runtime_error);
  EXPECT_EQ(outer, 2);
  EXPECT_EQ(inner, 1);

  e.Unsubscribe(thrower);
  e.Unsubscribe(a);
  // Removal must take effect at once here; a raise ended by an exception may not leave the event
  // believing it is still being raised.
  EXPECT_EQ(e.ListenerCount(), 0u);
  int after = 0;
  Event<>::Token t = e.Subscribe([&] { ++after; });
  e.Invoke();
  e.Unsubscribe(t);
  e.Invoke();
  EXPECT_EQ(after, 1);
}

// Kept out of line so that it has a stack frame of its own, whose name the log test looks for.
[[gnu::noinline]] void RaiseDeep() { throw StackError("deep failure"); }

TEST(Event, AListenerMayDestroyTheEventsOwner) {
  auto owner = std::make_unique<Event<>>();
  int after = 0;
  owner->Subscribe([&] { owner.reset(); });
  owner->Subscribe([&] { ++after; });
  owner->Invoke();  // must not touch the destroyed event
  EXPECT_EQ(owner, nullptr);
  EXPECT_EQ(after, 0);
}

TEST(Log, MessagesReachSubscribersWithTheirTypeAndErrorsCarryAStack) {
  LogCapture log;
  Log::Info("plain info");
  Log::Warning("a warning");
  Log::Error("an error");
  try {
    RaiseDeep();
  } catch (const std::exception& e) {
    // RaiseDeep has already been left by now, so its name can only come from the stack stored in
    // the exception.
    Log::Exception(e);
  }
  ASSERT_EQ(log.messages.size(), 4u);
  EXPECT_EQ(log.messages[0].type, LogType::Log);
  EXPECT_EQ(log.messages[0].stack, "");
  EXPECT_EQ(log.messages[1].type, LogType::Warning);
  EXPECT_EQ(log.messages[2].type, LogType::Error);
  EXPECT_FALSE(log.messages[2].stack.empty());
  EXPECT_EQ(log.messages[3].type, LogType::Exception);
  EXPECT_EQ(log.messages[3].text, "deep failure");
  EXPECT_NE(log.messages[3].stack.find("RaiseDeep"), std::string::npos)
      << "the stack is where it was raised:\n" << log.messages[3].stack;
}

TEST(Application, OpenUrlGoesToTheHandlerAndTheDataFolderIsCreatedOnUse) {
  std::vector<std::string> opened;
  Application::SetOpenUrlHandler([&](const std::string& url) { opened.push_back(url); });
  Application::OpenURL("https://example.com/a?b=c&d='e'");
  // The handler refers to the local `opened`, so it is removed before that goes away.
  Application::SetOpenUrlHandler({});
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.com/a?b=c&d='e'"}));

  TempDir dir;
  Application::SetPersistentDataPath(dir.path() / "nested" / "data");
  EXPECT_EQ(Application::persistentDataPath(), dir.path() / "nested" / "data");
  // Checked after the getter has been called, since the folder need not exist before the path is
  // asked for.
  EXPECT_TRUE(std::filesystem::is_directory(dir.path() / "nested" / "data"));
  Application::SetPersistentDataPath({});
}

}  // namespace
