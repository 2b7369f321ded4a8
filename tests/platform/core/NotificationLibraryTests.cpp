/*
 * Checks how desktop notifications behave when libnotify or the session bus lets them down. The
 * fixture points the bus address and the data folder at a temporary place and puts the environment
 * back afterwards. One test swaps in missing or unsuitable libraries and expects a due
 * notification to be dropped; the other uses a bus that accepts connections but stays silent, and
 * expects the notification to be kept without blocking the caller.
 */
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "platform/core/Application.h"
#include "platform/core/LocalNotifications.h"
#include "platform/core/PlayerPrefs.h"
#include "tests/platform/core/CoreTestSupport.h"
#include "tests/support/LoadedLibraries.h"

namespace {

using platform::LocalNotifications;

/// A session bus address where none answers: enough for libnotify and GLib to be loaded and asked.
class NotificationLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Copied into a string at once, because the setenv call that follows may invalidate the
    // pointer from getenv.
    if (const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS")) savedBus = bus;
    ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (dir.path() / "no-bus").string()).c_str(), 1);
    platform::Application::SetPersistentDataPath(dir.path());
  }
  void TearDown() override {
    LocalNotifications::UseLibraryForTesting({});
    if (savedBus)
      ::setenv("DBUS_SESSION_BUS_ADDRESS", savedBus->c_str(), 1);
    else
      ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    // Closes the store while its folder still exists; the folder goes when the fixture is
    // destroyed.
    platform::PlayerPrefs::Close();
  }

  core_test::TempDir dir{"keelhart-notify"};
  // Empty when the variable was not set at all, in which case TearDown removes it instead of
  // setting it to an empty string.
  std::optional<std::string> savedBus;
};

TEST_F(NotificationLibraryTest, AMissingLibraryIsOneLineNamingItAndDueNotificationsAreSkipped) {
  struct Case {
    const char* soname;  ///< empty: the usual libnotify
    const char* named;   ///< in the one warning; null: no warning
  };
  // The first library cannot be loaded; the second can, but has none of the needed functions, so
  // the failure shows up only when they are looked up.
  const Case cases[] = {{"libnotify-missing.so.4", "libnotify-missing.so.4"},
                        {"libsqlite3.so.0", "libsqlite3.so.0 has no notify_"},
                        {"", nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.soname);
    LocalNotifications::UseLibraryForTesting(c.soname);
    core_test::LogCapture log;
    LocalNotifications::Schedule({"Ahoy", "The river waits", 10});
    EXPECT_FALSE(LocalNotifications::available());
    EXPECT_FALSE(LocalNotifications::Create());
    // Due at 10 and asked at 20, so it counts as due, yet none is reported as delivered.
    EXPECT_EQ(LocalNotifications::DeliverDue(20), 0);
    EXPECT_TRUE(LocalNotifications::Scheduled().empty()) << "a due one is never kept to be shown twice";
    size_t lines = 0;
    // Adds one for each message containing the text, so that a warning repeated by the several
    // calls above would be noticed.
    for (const auto& m : log.messages) lines += m.text.find("Desktop notifications are off") != std::string::npos;
    EXPECT_EQ(lines, c.named ? 1u : 0u);
    if (c.named) {
      EXPECT_TRUE(log.Has({"Desktop notifications are off", c.named}));
    } else {
      EXPECT_TRUE(test_support::IsMapped("libnotify.so")) << "asked, since a bus is there";
    }
  }
}

TEST_F(NotificationLibraryTest, ABusThatNeverAnswersHoldsNoCallerAndLosesNoDueNotification) {
  // A session bus socket that takes connections and never says a word.
  const std::string path = (dir.path() / "silent-bus").string();
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The strict comparison leaves room for the terminating NUL, which the copy below includes.
  ASSERT_LT(path.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // Nothing ever accepts: the kernel completes the connection from the backlog, so a client gets
  // through and then waits for a reply that never comes.
  ASSERT_EQ(::listen(fd, 8), 0);
  ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + path).c_str(), 1);

  LocalNotifications::Schedule({"Ahoy", "The river waits", 10});
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(LocalNotifications::available());
  EXPECT_TRUE(LocalNotifications::Create()) << "a schedule needs no answer from the service";
  EXPECT_EQ(LocalNotifications::DeliverDue(20), 0);
  // Asked a second time because the notification is still waiting: it must be neither reported as
  // shown nor lost.
  EXPECT_EQ(LocalNotifications::DeliverDue(30), 0);
  // A bound on a hang: a call on the main thread would wait for the bus forever.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_TRUE(LocalNotifications::Scheduled().empty()) << "due, so never cancelled by a new schedule";
  // The due notification has left the list of scheduled ones but remains in the saved preferences.
  EXPECT_NE(platform::PlayerPrefs::GetString(LocalNotifications::kScheduleKey, "").find("The river waits"),
            std::string::npos)
      << "kept for when the service answers";
  ::close(fd);
}

}  // namespace
