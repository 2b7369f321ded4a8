/*
 * Keeps local notifications in step with a list of configurations, whose callbacks say whether
 * each should exist, what it says and when it is due. Adding a configuration or pausing the
 * application calls TakeDue, then compares a stored content hash with the current one to decide
 * whether to cancel and send again. The id and hash in PlayerPrefs link one pass to the next,
 * while Update delivers what falls due during play. The manager's Awake must run before
 * configurations are added.
 */
#include "CorvaneTools/services/notifications/PushNotificationsManager.h"

#include <ctime>

#include "CorvaneTools/common/StringUtils.h"
#include "CorvaneTools/common/Utils.h"
#include "platform/core/Engine.h"
#include "platform/core/LocalNotifications.h"
#include "platform/core/Log.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/ui/Selectable.h"
#include "platform/core/ProcessState.h"

namespace CorvaneTools::services {
namespace {
const bool g_permission_window_answerReset = platform::ProcessState::RegisterLastingReset("permission window answer", [] {
  AskPermissionNativeWindow::success = false;
});
}  // namespace

namespace {

constexpr int64_t kTicksPerSecond = 10'000'000;
// Ticks from year 1 to 1970.
constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;

// "HH:mm:ss" of the delivery time in local time.
std::string LongTimeText(int64_t utcTicks) {
  // Ticks are 100 ns, so 600,000,000 of them past the epoch become 60 seconds, which prints as
  // 00:01:00 where local time is UTC.
  const std::time_t t = static_cast<std::time_t>((utcTicks - kUnixEpochTicks) / kTicksPerSecond);
  std::tm local{};
  if (!localtime_r(&t, &local)) return "?";
  char buffer[16];
  return std::strftime(buffer, sizeof buffer, "%H:%M:%S", &local) ? std::string(buffer) : std::string("?");
}

}  // namespace

int32_t NotificationConfig::ContentHash(const std::string& title, const std::string& desc, int64_t whenTicks) {
  const auto ticks = static_cast<uint64_t>(whenTicks);
  // XORs the high and low halves so that both affect the result: ticks of 4294967298 have halves 1
  // and 2 and fold to 3.
  const auto folded = static_cast<int32_t>(static_cast<uint32_t>(ticks) ^ static_cast<uint32_t>(ticks >> 32));
  const int64_t hash = Utils::ToHash(StringUtils::StableHash(title), StringUtils::StableHash(desc), static_cast<int64_t>(folded));
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(hash)));
}

void NotificationConfig::Schedule() const {
  const int id = platform::PlayerPrefs::GetInt(configId, -1);
  // A missing getExists counts as "should not exist".
  const bool exists = getExists && getExists();
  if (!exists) {
    if (id != -1) {
      platform::LocalNotifications::Cancel(id);
      platform::PlayerPrefs::SetInt(configId, -1);
    }
    return;
  }
  const int stored = platform::PlayerPrefs::GetInt(hashId(), -1);
  const std::string title = StringUtils::WithUTF32Support(getTitle ? getTitle() : std::string());
  const std::string desc = StringUtils::WithUTF32Support(getDesc ? getDesc() : std::string());
  const int64_t when = getWhen ? getWhen() : 0;
  const int32_t hash = ContentHash(title, desc, when);
  if (id != -1 && stored != hash) {
    // The old one goes first: its id is about to be overwritten and could then no longer be
    // cancelled.
    platform::LocalNotifications::Cancel(id);
    platform::PlayerPrefs::SetInt(configId, -1);
  }
  if (stored == hash) return;
  const int32_t newId = PushNotificationsManager::Send(title, desc, when);
  platform::PlayerPrefs::SetInt(configId, newId);
  platform::PlayerPrefs::SetInt(hashId(), hash);
}

void PushNotificationsManager::AddNotificationConfig(const std::string& configId, std::function<bool()> getExists,
                                                     std::function<std::string()> getTitle,
                                                     std::function<std::string()> getDesc, std::function<int64_t()> getWhen) {
  // Without a manager the configuration is dropped, not queued.
  if (!instance) {
    platform::Log::Error("PushNotificationsManager.AddNotificationConfig: there is no notifications manager");
    return;
  }
  // The callbacks run again on later pauses, so whatever they capture has to live that long.
  // configId must be unique, since entries sharing it would overwrite each other's stored id and
  // hash.
  instance->configs.push_back({configId, std::move(getExists), std::move(getTitle), std::move(getDesc), std::move(getWhen)});
  instance->TakeDueNotifications();
  instance->configs.back().Schedule();
}

int32_t PushNotificationsManager::Send(const std::string& title, const std::string& desc, int64_t whenUtcTicks) {
  std::optional<platform::LocalNotification> n = platform::LocalNotifications::Create();
  if (!n) {
    // Said once: a pause on a machine without a notification service must not fill the log.
    static bool said = false;
    if (logging() && !said) platform::Log::Info("Cant send notifications on this platform");
    if (!said) platform::ProcessState::RegisterReset("notifications unavailable said", [] { said = false; });
    said = true;
    return -1;
  }
  n->title = title;
  n->body = desc;
  n->fireTimeUtcTicks = whenUtcTicks;
  if (logging())
    platform::Log::Info("Sent notification title = " + title + ", desc=" + desc + ", time=" + LongTimeText(whenUtcTicks));
  return platform::LocalNotifications::Schedule(*n);
}

void PushNotificationsManager::ScheduleNotifications() {
  // Listeners run before the loop, so a configuration they add is covered by it. Callbacks run
  // inside the loop must not add any, as growing `configs` would invalidate the iteration.
  onScheduleNotifications.Invoke();
  TakeDueNotifications();
  for (const NotificationConfig& c : configs) c.Schedule();
}

void PushNotificationsManager::TakeDueNotifications() {
  // A reminder that fell due (while the game was closed, say) has been delivered as far as the
  // player can tell: scheduling its successor must not cancel it before it is shown.
  platform::LocalNotifications::TakeDue(sceneObject().engine().UtcNowTicks());
}

void PushNotificationsManager::DebugScheduleNotifications() {
  if (instance) instance->ScheduleNotifications();
}

ui::ValueRoutine<bool> PushNotificationsManager::RequestPermission() {
  // The answer is set up front and the routine ends at once, so this yields true without asking
  // the player.
  auto result = std::make_shared<bool>(true);
  return {[]() -> platform::Routine { co_return; }(), result};
}

bool PushNotificationsManager::logging() {
  // Only a desktop build runs here, never an editor.
  return true;
}

void PushNotificationsManager::Awake() {
  if (instance && instance != this) {
    // A second manager removes its own scene object and leaves ownsInstance_ false, so its
    // OnDestroy keeps the first one's `instance`.
    platform::SceneObject::Destroy(&sceneObject());
    return;
  }
  instance = this;
  ownsInstance_ = true;
  platform::SceneObject* root = &sceneObject();
  while (root->parent()) root = root->parent();
  root->DontDestroyOnLoad();
  std::vector<platform::NotificationChannel> channels;
  if (initDefaultChannel) channels.push_back({kChannelId, kChannelName, kChannelDescription});
  platform::LocalNotifications::Initialize(std::move(channels));
}

void PushNotificationsManager::Update() {
  // Due ones, those that fell due while the game was closed included, are shown while it runs.
  sinceCheck_ += platform::Time::unscaledDeltaTime();
  // sinceCheck_ starts at the full interval, so the first Update checks at once; later checks are
  // at least a second apart.
  if (sinceCheck_ < kDeliveryCheckSeconds) return;
  sinceCheck_ = 0;
  platform::LocalNotifications::DeliverDue(sceneObject().engine().UtcNowTicks());
}

void PushNotificationsManager::OnDestroy() {
  if (ownsInstance_ && instance == this) instance = nullptr;
}

void PushNotificationsManager::OnApplicationPause(bool paused) {
  if (paused) ScheduleNotifications();
}

ui::ValueRoutine<bool> AskPermissionNativeWindow::Open() {
  auto result = std::make_shared<bool>(false);
  success = false;
  auto* window = dynamic_cast<AskPermissionNativeWindow*>(ui::NativeWindow::Show(kTemplatePath));
  if (window) {
    const platform::Ref<AskPermissionNativeWindow> w(window);
    if (window->okButton)
      window->okButton->onClick.Subscribe([w] {
        // Set before closing, because the waiting routine reads `success` once the window is gone.
        success = true;
        if (w) w->Close();
      });
    if (window->cancelButton)
      window->cancelButton->onClick.Subscribe([w] {
        if (w) w->Close();
      });
  }
  // Window and result are parameters, not captures: the coroutine frame keeps its own copies,
  // while the lambda is gone when Open returns. If no window was shown the reference is empty, so
  // the loop is skipped and the answer is false.
  auto wait = [](platform::Ref<AskPermissionNativeWindow> w, std::shared_ptr<bool> out) -> platform::Routine {
    while (w) co_await platform::WaitForEndOfFrame{};
    *out = success;
  };
  return {wait(platform::Ref<AskPermissionNativeWindow>(window), result), result};
}

}  // namespace CorvaneTools::services
