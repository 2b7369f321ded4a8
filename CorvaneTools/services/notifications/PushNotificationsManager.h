#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "CorvaneTools/ui/NativeWindow.h"
#include "CorvaneTools/ui/ValueRoutine.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"

namespace platform {
class Button;
}

namespace CorvaneTools::services {

enum class Permission { NotDetermined = 0, Granted = 1, Denied = 2 };

/// One kind of notification other code keeps scheduled: whether it should exist, its texts and
/// when it is due (UTC ticks of 100 ns since year 1).
struct NotificationConfig {
  std::string configId;
  std::function<bool()> getExists;
  std::function<std::string()> getTitle;
  std::function<std::string()> getDesc;
  std::function<int64_t()> getWhen;

  [[nodiscard]] std::string hashId() const { return configId + "_hash"; }
  /// Schedules it unless the same content is already scheduled; cancels it when it should not exist.
  void Schedule() const;
  /// The low 32 bits of the content's hash, as stored.
  [[nodiscard]] static int32_t ContentHash(const std::string& title, const std::string& desc, int64_t whenTicks);
};

/// Keeps the local notifications of the game scheduled: each configuration once when it is added
/// and again every time the application goes to the background. The id and a hash of what is
/// scheduled are kept per configuration in the key-value store, so nothing is scheduled twice.
class PushNotificationsManager : public platform::Component {
 public:
  static constexpr const char* kChannelId = "main_notifications_channel";
  static constexpr const char* kChannelName = "Main notifications";
  static constexpr const char* kChannelDescription = "Important game events";
  /// Real seconds between looks for due notifications.
  static constexpr float kDeliveryCheckSeconds = 1.0f;

  bool initDefaultChannel = true;
  bool loggingInEditor = true;
  static inline PushNotificationsManager* instance = nullptr;
  platform::Event<> onScheduleNotifications;
  std::vector<NotificationConfig> configs;

  static void AddNotificationConfig(const std::string& configId, std::function<bool()> getExists,
                                    std::function<std::string()> getTitle, std::function<std::string()> getDesc,
                                    std::function<int64_t()> getWhen);
  /// The id of the scheduled notification, or -1 where notifications cannot be created.
  static int32_t Send(const std::string& title, const std::string& desc, int64_t whenUtcTicks);
  void ScheduleNotifications();
  static void DebugScheduleNotifications();
  [[nodiscard]] static Permission permission() { return Permission::Granted; }
  static ui::ValueRoutine<bool> RequestPermission();
  [[nodiscard]] static bool logging();

  void Awake() override;
  void Update() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;

 private:
  void TakeDueNotifications();

  float sinceCheck_ = kDeliveryCheckSeconds;
  bool ownsInstance_ = false;
};

/// The platform's question for permission to notify, emulated in-game from the template
/// "AskPermissionNativeWindow".
class AskPermissionNativeWindow : public ui::NativeWindow {
 public:
  static constexpr const char* kTemplatePath = "AskPermissionNativeWindow";
  platform::Ref<platform::Button> okButton;
  platform::Ref<platform::Button> cancelButton;
  static inline bool success = false;
  /// Yields true when OK was pressed, false when the window closed any other way.
  static ui::ValueRoutine<bool> Open();
};

}  // namespace CorvaneTools::services
