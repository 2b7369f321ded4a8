#include "platform/core/LocalNotifications.h"

#include <gio/gio.h>
#include <libnotify/notify.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/PlayerPrefs.h"

namespace platform {

namespace {

std::vector<NotificationChannel>& Channels() {
  static std::vector<NotificationChannel> channels;
  return channels;
}

struct ShowerState {
  NotificationShower shower;
  std::optional<bool> available;
};
ShowerState& Shower() {
  static ShowerState state;
  return state;
}

// Without a session bus GLib would try to start one: only a bus that is already there is asked.
bool SessionBusPresent() {
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::error_code ec;
  return runtime && *runtime && std::filesystem::exists(std::filesystem::path(runtime) / "bus", ec);
}

// Asked with a short timeout: a bus without a notification daemon must not stall the game.
bool NotificationDaemonRuns() {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) {
    if (error) g_error_free(error);
    return false;
  }
  bool owned = false;
  for (const char* method : {"NameHasOwner", "ListActivatableNames"}) {
    const bool has = std::string(method) == "NameHasOwner";
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method,
        has ? g_variant_new("(s)", "org.freedesktop.Notifications") : nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, 500,
        nullptr, &error);
    if (!reply) {
      if (error) g_error_free(error);
      error = nullptr;
      continue;
    }
    if (has) {
      gboolean value = FALSE;
      g_variant_get(reply, "(b)", &value);
      owned = value;
    } else {
      GVariantIter* names = nullptr;
      g_variant_get(reply, "(as)", &names);
      const gchar* name = nullptr;
      while (!owned && g_variant_iter_next(names, "&s", &name)) owned = std::string(name) == "org.freedesktop.Notifications";
      g_variant_iter_free(names);
    }
    g_variant_unref(reply);
    if (owned) break;
  }
  g_object_unref(bus);
  return owned;
}

bool DesktopServiceAnswers() {
  if (!SessionBusPresent() || !NotificationDaemonRuns()) return false;
  if (!notify_is_initted() && !notify_init(Application::productName().c_str())) return false;
  char *name = nullptr, *vendor = nullptr, *version = nullptr, *spec = nullptr;
  const bool ok = notify_get_server_info(&name, &vendor, &version, &spec);
  g_free(name);
  g_free(vendor);
  g_free(version);
  g_free(spec);
  return ok;
}

bool ShowOnDesktop(const LocalNotification& n) {
  // The desktop needs a summary line: an untitled reminder carries the game's name.
  const std::string summary = n.title.empty() ? Application::productName() : n.title;
  NotifyNotification* shown = notify_notification_new(summary.c_str(), n.body.c_str(), nullptr);
  if (!shown) return false;
  GError* error = nullptr;
  const bool ok = notify_notification_show(shown, &error);
  if (error) {
    Log::Warning(std::string("A notification could not be shown: ") + error->message);
    g_error_free(error);
  }
  g_object_unref(G_OBJECT(shown));
  return ok;
}

struct StoredSchedule {
  int32_t nextId = 1;
  std::vector<std::pair<int32_t, LocalNotification>> items;
};

// The stored schedule is outside input like any stored value: anything unreadable in it is dropped.
StoredSchedule Load() {
  StoredSchedule s;
  const std::string text = PlayerPrefs::GetString(LocalNotifications::kScheduleKey, "");
  if (text.empty()) return s;
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_object()) {
    Log::Warning("The stored notification schedule is not readable; it starts empty");
    return s;
  }
  if (auto it = j.find("nextId"); it != j.end() && it->is_number_integer()) {
    const int64_t next = it->get<int64_t>();
    s.nextId = next >= 1 && next < INT32_MAX ? static_cast<int32_t>(next) : 1;
  }
  if (auto it = j.find("items"); it != j.end() && it->is_array())
    for (const auto& item : *it) {
      if (!item.is_object()) continue;
      auto id = item.find("id"), title = item.find("title"), body = item.find("body"), when = item.find("when");
      if (id == item.end() || !id->is_number_integer() || title == item.end() || !title->is_string() ||
          body == item.end() || !body->is_string() || when == item.end() || !when->is_number_integer())
        continue;
      const int64_t i = id->get<int64_t>();
      if (i < 1 || i > INT32_MAX) continue;
      s.items.push_back({static_cast<int32_t>(i), {title->get<std::string>(), body->get<std::string>(), when->get<int64_t>()}});
    }
  return s;
}

void Store(const StoredSchedule& s) {
  nlohmann::json items = nlohmann::json::array();
  for (const auto& [id, n] : s.items) items.push_back({{"id", id}, {"title", n.title}, {"body", n.body}, {"when", n.fireTimeUtcTicks}});
  PlayerPrefs::SetString(LocalNotifications::kScheduleKey, nlohmann::json{{"nextId", s.nextId}, {"items", items}}.dump());
}

}  // namespace

void LocalNotifications::Initialize(std::vector<NotificationChannel> channels) { Channels() = std::move(channels); }

const std::vector<NotificationChannel>& LocalNotifications::channels() { return Channels(); }

bool LocalNotifications::available() {
  ShowerState& s = Shower();
  if (!s.available) s.available = DesktopServiceAnswers();
  return *s.available;
}

std::optional<LocalNotification> LocalNotifications::Create() {
  if (!available()) return std::nullopt;
  return LocalNotification{};
}

int32_t LocalNotifications::Schedule(const LocalNotification& notification) {
  StoredSchedule s = Load();
  const int32_t id = s.nextId;
  s.nextId = id == INT32_MAX ? 1 : id + 1;
  s.items.push_back({id, notification});
  Store(s);
  return id;
}

void LocalNotifications::Cancel(int32_t id) {
  StoredSchedule s = Load();
  const size_t before = s.items.size();
  std::erase_if(s.items, [id](const auto& item) { return item.first == id; });
  if (s.items.size() != before) Store(s);
}

std::vector<std::pair<int32_t, LocalNotification>> LocalNotifications::Scheduled() {
  auto items = Load().items;
  std::stable_sort(items.begin(), items.end(),
                   [](const auto& a, const auto& b) { return a.second.fireTimeUtcTicks < b.second.fireTimeUtcTicks; });
  return items;
}

int LocalNotifications::DeliverDue(int64_t nowUtcTicks) {
  StoredSchedule s = Load();
  std::vector<LocalNotification> due;
  std::erase_if(s.items, [&](const auto& item) {
    if (item.second.fireTimeUtcTicks > nowUtcTicks) return false;
    due.push_back(item.second);
    return true;
  });
  if (due.empty()) return 0;
  // Off the schedule first: whatever happens while showing, none is shown twice.
  Store(s);
  int shown = 0;
  for (const LocalNotification& n : due) {
    const NotificationShower& custom = Shower().shower;
    shown += (custom ? custom(n) : available() && ShowOnDesktop(n)) ? 1 : 0;
  }
  return shown;
}

void LocalNotifications::SetShower(NotificationShower shower, bool isAvailable) {
  ShowerState& s = Shower();
  s.shower = std::move(shower);
  if (s.shower)
    s.available = isAvailable;
  else
    s.available.reset();
}

}  // namespace platform
