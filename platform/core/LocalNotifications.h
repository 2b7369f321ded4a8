#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct NotificationChannel {
  std::string id;
  std::string name;
  std::string description;
};

/// A notification being put together; Schedule hands it to the service.
struct LocalNotification {
  std::string title;
  std::string body;
  /// Delivery time, UTC ticks of 100 ns since year 1.
  int64_t fireTimeUtcTicks = 0;
};

/// What shows a due notification on the desktop; false when it could not.
using NotificationShower = std::function<bool(const LocalNotification&)>;

/// The device's local notifications. On the desktop the schedule is kept in the key-value store,
/// so that it outlives the process: a notification is shown when due while the game runs, and one
/// that fell due while it was closed is shown once at the next start. It is taken off the schedule
/// before it is shown, so a crash while showing never shows it twice. Without a notification
/// service (no session bus, no notification daemon, or libnotify missing) nothing can be created.
/// libnotify and GLib are loaded only once a session bus is there to ask. Every D-Bus call runs
/// on a worker thread; the first question whether the service answers waits for it at most 40 ms
/// once per process. While it has not answered, notifications are still created and scheduled
/// (the schedule needs no service), and due ones wait until it answers.
class LocalNotifications {
 public:
  static constexpr const char* kScheduleKey = "platform.notifications.schedule";

  static void Initialize(std::vector<NotificationChannel> channels);
  [[nodiscard]] static const std::vector<NotificationChannel>& channels();
  /// A new notification, or none where notifications cannot be shown.
  [[nodiscard]] static std::optional<LocalNotification> Create();
  /// Puts it on the schedule; returns its id (positive).
  static int32_t Schedule(const LocalNotification& notification);
  static void Cancel(int32_t id);
  /// The scheduled notifications, soonest first.
  [[nodiscard]] static std::vector<std::pair<int32_t, LocalNotification>> Scheduled();
  /// Takes every notification due at `nowUtcTicks` off the schedule, for the next DeliverDue to
  /// show: a pass that schedules again must never cancel one that has already fallen due.
  static void TakeDue(int64_t nowUtcTicks);
  /// Shows and removes every notification due at `nowUtcTicks`, and those taken before; returns
  /// how many were shown (on the desktop: handed to its service, which shows them meanwhile).
  /// While the service has not answered whether it runs, they wait for a later call.
  static int DeliverDue(int64_t nowUtcTicks);

  /// Replaces how notifications are shown (tests); null restores the desktop's service.
  static void SetShower(NotificationShower shower, bool available = true);
  /// Whether a notification service has answered (asked once per process).
  [[nodiscard]] static bool available();
  /// Opens libnotify from `soname` at the next question to the service (tests of a missing
  /// library); empty returns to the usual one.
  static void UseLibraryForTesting(const std::string& soname);
};

}  // namespace platform
