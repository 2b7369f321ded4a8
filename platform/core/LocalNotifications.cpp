/*
 * Keeps reminders as one JSON text in PlayerPrefs and shows the due ones through libnotify, or
 * through a replacement function set by SetShower. Schedule, Cancel, Scheduled and DeliverDue each
 * read the stored schedule afresh, and a change writes the whole of it back, so no copy lives on
 * between calls. Nothing here runs a timer: a notification appears only when DeliverDue is called
 * with a time at or past its own. The answer of available(), the loaded libraries and the
 * replacement function share one ShowerState, which SetShower and UseLibraryForTesting partly
 * reset.
 */
#include "platform/core/LocalNotifications.h"

#include <gio/gio.h>
#include <libnotify/notify.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/core/SharedLibrary.h"

namespace platform {

namespace {

std::vector<NotificationChannel>& Channels() {
  static std::vector<NotificationChannel> channels;
  return channels;
}

// What is used of GLib, GIO and libnotify, named without the libraries' prefixes. They are
// opened once a notification service is asked for: mapping them costs megabytes of memory that
// a run which never shows a notification does without.
struct NotifyApi {
  // decltype does not evaluate its operand, so the headers supply the exact pointer types without
  // the libraries having to be linked.
  decltype(&::g_free) free;
  decltype(&::g_error_free) error_free;
  decltype(&::g_variant_new) variant_new;
  decltype(&::g_variant_get) variant_get;
  decltype(&::g_variant_iter_next) variant_iter_next;
  decltype(&::g_variant_iter_free) variant_iter_free;
  decltype(&::g_variant_unref) variant_unref;
  decltype(&::g_object_unref) object_unref;
  decltype(&::g_bus_get_sync) bus_get_sync;
  decltype(&::g_dbus_connection_call_sync) dbus_connection_call_sync;
  decltype(&::notify_is_initted) is_initted;
  decltype(&::notify_init) init;
  decltype(&::notify_get_server_info) get_server_info;
  decltype(&::notify_notification_new) notification_new;
  decltype(&::notify_notification_show) notification_show;
};

constexpr const char* kNotifySoname = "libnotify.so.4";

// An empty `error` is what Notify() takes as leave to call through `api`.
struct LoadedNotify {
  NotifyApi api{};
  std::string error;
};

// The SharedLibrary objects end with this function while the pointers live on in the result, so
// the code counts on the libraries staying mapped.
LoadedNotify LoadNotify(const std::string& notifySoname) {
  LoadedNotify out;
  NotifyApi& a = out.api;
  SharedLibrary glib("libglib-2.0.so.0"), gobject("libgobject-2.0.so.0"), gio("libgio-2.0.so.0"), notify(notifySoname);
  glib.Resolve(a.free, "g_free");
  glib.Resolve(a.error_free, "g_error_free");
  glib.Resolve(a.variant_new, "g_variant_new");
  glib.Resolve(a.variant_get, "g_variant_get");
  glib.Resolve(a.variant_iter_next, "g_variant_iter_next");
  glib.Resolve(a.variant_iter_free, "g_variant_iter_free");
  glib.Resolve(a.variant_unref, "g_variant_unref");
  gobject.Resolve(a.object_unref, "g_object_unref");
  gio.Resolve(a.bus_get_sync, "g_bus_get_sync");
  gio.Resolve(a.dbus_connection_call_sync, "g_dbus_connection_call_sync");
  notify.Resolve(a.is_initted, "notify_is_initted");
  notify.Resolve(a.init, "notify_init");
  notify.Resolve(a.get_server_info, "notify_get_server_info");
  notify.Resolve(a.notification_new, "notify_notification_new");
  notify.Resolve(a.notification_show, "notify_notification_show");
  // Checked once all names have been asked for; the first library in this order that is not ok
  // supplies the message, so a GLib problem is reported ahead of a libnotify one.
  for (const SharedLibrary* lib : {&glib, &gobject, &gio, &notify})
    if (!lib->ok()) {
      out.error = lib->error();
      break;
    }
  return out;
}

// An empty `available` means the desktop has not been asked yet, an empty `loaded` that the
// libraries have not been tried. A failed try is a filled `loaded` with an error text.
struct ShowerState {
  NotificationShower shower;
  std::optional<bool> available;
  std::string notifySoname = kNotifySoname;
  std::optional<LoadedNotify> loaded;
};
// Never destroyed, like the libraries it points into.
ShowerState& Shower() {
  static ShowerState* state = new ShowerState;
  return *state;
}

/// The libraries, loaded on the first call; null after one clear log line when they cannot be.
const NotifyApi* Notify() {
  ShowerState& s = Shower();
  // A failure is kept like a success, so it is neither retried nor logged again until
  // UseLibraryForTesting clears it.
  if (!s.loaded) {
    s.loaded = LoadNotify(s.notifySoname);
    if (!s.loaded->error.empty())
      Log::Warning("Desktop notifications are off: " + s.loaded->error);
  }
  return s.loaded->error.empty() ? &s.loaded->api : nullptr;
}

// Without a session bus GLib would try to start one: only a bus that is already there is asked.
bool SessionBusPresent() {
  // A non-empty address is taken as it is; whether anything listens there shows only when the bus
  // is opened.
  if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address) return true;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // With an error code, exists() answers false for an unreadable folder instead of throwing.
  std::error_code ec;
  return runtime && *runtime && std::filesystem::exists(std::filesystem::path(runtime) / "bus", ec);
}

// Asked with a short timeout: a bus without a notification daemon must not stall the game.
bool NotificationDaemonRuns(const NotifyApi& g) {
  GError* error = nullptr;
  GDBusConnection* bus = g.bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) {
    if (error) g.error_free(error);
    return false;
  }
  bool owned = false;
  // First asks whether the service's name is taken now, then whether the bus could start it on
  // demand; either is enough. Each call waits at most 500 ms, so two silent ones cost about a
  // second.
  for (const char* method : {"NameHasOwner", "ListActivatableNames"}) {
    const bool has = std::string(method) == "NameHasOwner";
    GVariant* reply = g.dbus_connection_call_sync(
        bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", method,
        has ? g.variant_new("(s)", "org.freedesktop.Notifications") : nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, 500,
        nullptr, &error);
    if (!reply) {
      if (error) g.error_free(error);
      // GLib wants a null error pointer on entry, and the second method reuses this one after it
      // was freed.
      error = nullptr;
      continue;
    }
    if (has) {
      // gboolean is an int, so GLib needs a variable of that size to write to; a bool would be too
      // small.
      gboolean value = FALSE;
      g.variant_get(reply, "(b)", &value);
      owned = value;
    } else {
      // "as" hands out a new iterator that has to be freed here, while "&s" only lends each name
      // from `reply`, so the names are compared before the reply is released.
      GVariantIter* names = nullptr;
      g.variant_get(reply, "(as)", &names);
      const gchar* name = nullptr;
      while (!owned && g.variant_iter_next(names, "&s", &name)) owned = std::string(name) == "org.freedesktop.Notifications";
      g.variant_iter_free(names);
    }
    g.variant_unref(reply);
    if (owned) break;
  }
  g.object_unref(bus);
  return owned;
}

// Goes from cheap to costly and stops at the first no: without a bus the libraries are not loaded,
// and without a daemon libnotify is not started.
bool DesktopServiceAnswers() {
  if (!SessionBusPresent()) return false;
  const NotifyApi* g = Notify();
  if (!g || !NotificationDaemonRuns(*g)) return false;
  if (!g->is_initted() && !g->init(Application::productName().c_str())) return false;
  char *name = nullptr, *vendor = nullptr, *version = nullptr, *spec = nullptr;
  // Asking for the server's details needs a real reply, which a name that is merely activatable
  // does not prove. The four strings become ours to free; after a failure they may still be null,
  // which g_free accepts.
  const bool ok = g->get_server_info(&name, &vendor, &version, &spec);
  g->free(name);
  g->free(vendor);
  g->free(version);
  g->free(spec);
  return ok;
}

/// Only once `available()` said yes: the libraries are loaded then.
bool ShowOnDesktop(const LocalNotification& n) {
  const NotifyApi& g = *Notify();
  // The desktop needs a summary line: an untitled reminder carries the game's name.
  const std::string summary = n.title.empty() ? Application::productName() : n.title;
  NotifyNotification* shown = g.notification_new(summary.c_str(), n.body.c_str(), nullptr);
  if (!shown) return false;
  GError* error = nullptr;
  const bool ok = g.notification_show(shown, &error);
  if (error) {
    Log::Warning(std::string("A notification could not be shown: ") + error->message);
    g.error_free(error);
  }
  g.object_unref(shown);
  return ok;
}

// Items stand in the order they were scheduled, each with its id. The defaults are what an absent
// or unreadable schedule starts from.
struct StoredSchedule {
  int32_t nextId = 1;
  std::vector<std::pair<int32_t, LocalNotification>> items;
};

// The stored schedule is outside input like any stored value: anything unreadable in it is dropped.
StoredSchedule Load() {
  StoredSchedule s;
  const std::string text = PlayerPrefs::GetString(LocalNotifications::kScheduleKey, "");
  if (text.empty()) return s;
  // With exceptions off, broken text yields a discarded value that is not an object, so it takes
  // the same path as valid JSON of the wrong shape, such as a bare list.
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_object()) {
    Log::Warning("The stored notification schedule is not readable; it starts empty");
    return s;
  }
  if (auto it = j.find("nextId"); it != j.end() && it->is_number_integer()) {
    const int64_t next = it->get<int64_t>();
    // The upper bound makes ids start over: after id 2147483646 Schedule stores 2147483647, which
    // is refused here and read as 1.
    s.nextId = next >= 1 && next < INT32_MAX ? static_cast<int32_t>(next) : 1;
  }
  if (auto it = j.find("items"); it != j.end() && it->is_array())
    for (const auto& item : *it) {
      if (!item.is_object()) continue;
      auto id = item.find("id"), title = item.find("title"), body = item.find("body"), when = item.find("when");
      // All four fields must be there with the right type. A bad item drops only itself, and the
      // rest of the list is still read.
      if (id == item.end() || !id->is_number_integer() || title == item.end() || !title->is_string() ||
          body == item.end() || !body->is_string() || when == item.end() || !when->is_number_integer())
        continue;
      const int64_t i = id->get<int64_t>();
      // Tested in 64 bits before narrowing: 4294967297 would otherwise turn into id 1.
      if (i < 1 || i > INT32_MAX) continue;
      s.items.push_back({static_cast<int32_t>(i), {title->get<std::string>(), body->get<std::string>(), when->get<int64_t>()}});
    }
  return s;
}

// The counter and the items go out as one value under one key, so they cannot get out of step.
// Titles and bodies have to be valid UTF-8, because dump() throws on anything else.
void Store(const StoredSchedule& s) {
  nlohmann::json items = nlohmann::json::array();
  for (const auto& [id, n] : s.items) items.push_back({{"id", id}, {"title", n.title}, {"body", n.body}, {"when", n.fireTimeUtcTicks}});
  PlayerPrefs::SetString(LocalNotifications::kScheduleKey, nlohmann::json{{"nextId", s.nextId}, {"items", items}}.dump());
}

}  // namespace

// Replaces the whole list; channels from an earlier call are not kept.
void LocalNotifications::Initialize(std::vector<NotificationChannel> channels) { Channels() = std::move(channels); }

const std::vector<NotificationChannel>& LocalNotifications::channels() { return Channels(); }

// A no is remembered as firmly as a yes: a daemon started later goes unnoticed until SetShower or
// UseLibraryForTesting clears the answer.
bool LocalNotifications::available() {
  ShowerState& s = Shower();
  if (!s.available) s.available = DesktopServiceAnswers();
  return *s.available;
}

// Gives a blank notification and stores nothing; it has no id until Schedule takes it.
std::optional<LocalNotification> LocalNotifications::Create() {
  if (!available()) return std::nullopt;
  return LocalNotification{};
}

// The advanced counter is saved together with the item: with nextId 7 the caller gets 7 and 8 is
// stored, so cancelling 7 does not hand the same number to the next one.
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
  // An unknown id, or one already delivered, changes nothing and spares the write.
  if (s.items.size() != before) Store(s);
}

std::vector<std::pair<int32_t, LocalNotification>> LocalNotifications::Scheduled() {
  auto items = Load().items;
  // Stable, so notifications with equal times stay in the order they were scheduled. Only this
  // copy is sorted, not the stored list.
  std::stable_sort(items.begin(), items.end(),
                   [](const auto& a, const auto& b) { return a.second.fireTimeUtcTicks < b.second.fireTimeUtcTicks; });
  return items;
}

int LocalNotifications::DeliverDue(int64_t nowUtcTicks) {
  StoredSchedule s = Load();
  std::vector<LocalNotification> due;
  // The predicate runs once for each item and copies the due ones out as it removes them. The time
  // itself counts as due: at 100, an item for 100 goes and one for 101 stays. Due items keep
  // schedule order, not time order.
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
    // A replacement is called without asking available(). One that fails is not put back: of three
    // due with one refused, the result is 2 and all three are gone.
    shown += (custom ? custom(n) : available() && ShowOnDesktop(n)) ? 1 : 0;
  }
  return shown;
}

// With a replacement the given answer stands in for asking the desktop. With null, `isAvailable`
// is ignored and the next available() asks afresh.
void LocalNotifications::SetShower(NotificationShower shower, bool isAvailable) {
  ShowerState& s = Shower();
  s.shower = std::move(shower);
  if (s.shower)
    s.available = isAvailable;
  else
    s.available.reset();
}

void LocalNotifications::UseLibraryForTesting(const std::string& soname) {
  ShowerState& s = Shower();
  s.notifySoname = soname.empty() ? kNotifySoname : soname;
  s.loaded.reset();
  // With a replacement set, the answer came from SetShower and does not depend on the library, so
  // it stays.
  if (!s.shower) s.available.reset();
}

}  // namespace platform
