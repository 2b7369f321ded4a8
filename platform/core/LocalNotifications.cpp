#include "platform/core/LocalNotifications.h"

#include <gio/gio.h>
#include <libnotify/notify.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/PlayerPrefs.h"
#include "platform/core/ProcessState.h"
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

// Every D-Bus call runs on this one thread, in the order posted: a notification daemon that hangs
// (stopped, swamped) answers nothing, libnotify then waits about 25 s per call, and none of that
// may hold the frame loop. The thread is never joined: a quit does not wait for a hung daemon.
class DesktopWorker {
 public:
  void Post(std::function<void()> job) {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
    if (!started_) {
      started_ = true;
      std::thread([this] { Run(); }).detach();
    }
    wake_.notify_one();
  }
  /// A line the main thread logs at its next look: the log is the main thread's.
  void Warn(std::string line) {
    std::lock_guard lock(mutex_);
    warnings_.push_back(std::move(line));
  }
  void FlushWarnings() {
    std::vector<std::string> lines;
    {
      std::lock_guard lock(mutex_);
      lines.swap(warnings_);
    }
    for (const std::string& line : lines) Log::Warning(line);
  }

 private:
  void Run() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return !jobs_.empty(); });
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      job();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  std::vector<std::string> warnings_;
  bool started_ = false;
};

/// The one question whether the desktop's service answers, asked on the worker.
class Probe {
 public:
  void Answer(bool yes) {
    std::lock_guard lock(mutex_);
    answer_ = yes;
    answered_.notify_all();
  }
  [[nodiscard]] std::optional<bool> WaitFor(std::chrono::milliseconds most) {
    std::unique_lock lock(mutex_);
    answered_.wait_for(lock, most, [this] { return answer_.has_value(); });
    return answer_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable answered_;
  std::optional<bool> answer_;
};

// How long the first question waits for the worker's answer, once per process: enough for a
// daemon that runs (a few round trips of a millisecond), far below a frame's worth of stall.
constexpr std::chrono::milliseconds kFirstAnswerWait{40};

enum class Desktop { No, Yes, Unanswered };

struct ShowerState {
  NotificationShower shower;
  std::optional<bool> available;
  std::string notifySoname = kNotifySoname;
  std::optional<LoadedNotify> loaded;
  std::shared_ptr<Probe> probe;
  bool waitedForProbe = false;
  DesktopWorker worker;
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

// The bus itself answers at once whether a daemon owns the name: a bus without one is told apart
// quickly, even on the worker.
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

/// On the worker.
bool DesktopServiceAnswers(const NotifyApi& g, const std::string& appName) {
  if (!NotificationDaemonRuns(g)) return false;
  if (!g.is_initted() && !g.init(appName.c_str())) return false;
  char *name = nullptr, *vendor = nullptr, *version = nullptr, *spec = nullptr;
  const bool ok = g.get_server_info(&name, &vendor, &version, &spec);
  g.free(name);
  g.free(vendor);
  g.free(version);
  g.free(spec);
  return ok;
}

/// On the worker, once the probe said yes.
void ShowOnDesktop(const NotifyApi& g, DesktopWorker& worker, const std::string& summary, const std::string& body) {
  NotifyNotification* shown = g.notification_new(summary.c_str(), body.c_str(), nullptr);
  if (!shown) return;
  GError* error = nullptr;
  if (!g.notification_show(shown, &error))
    worker.Warn(std::string("A notification could not be shown: ") + (error ? error->message : "no reason given"));
  if (error) g.error_free(error);
  g.object_unref(shown);
}

/// What is known of the desktop's service, asking it on the worker the first time. Only the
/// first question of a process waits for the answer, and briefly; later ones never wait.
Desktop AskDesktop(bool mayWait) {
  ShowerState& s = Shower();
  if (s.available) return *s.available ? Desktop::Yes : Desktop::No;
  if (!SessionBusPresent() || !Notify()) {
    s.available = false;
    return Desktop::No;
  }
  if (!s.probe) {
    s.probe = std::make_shared<Probe>();
    s.worker.Post([api = *Notify(), probe = s.probe, appName = Application::productName()] {
      probe->Answer(DesktopServiceAnswers(api, appName));
    });
  }
  const bool wait = mayWait && !s.waitedForProbe;
  if (wait) s.waitedForProbe = true;
  if (std::optional<bool> answer = s.probe->WaitFor(wait ? kFirstAnswerWait : std::chrono::milliseconds(0))) {
    s.available = *answer;
    return *answer ? Desktop::Yes : Desktop::No;
  }
  return Desktop::Unanswered;
}

/// Only once the service has answered yes.
void PostToDesktop(const LocalNotification& n) {
  ShowerState& s = Shower();
  // The desktop needs a summary line: an untitled reminder carries the game's name.
  std::string summary = n.title.empty() ? Application::productName() : n.title;
  s.worker.Post([api = *Notify(), &worker = s.worker, summary = std::move(summary), body = n.body] {
    ShowOnDesktop(api, worker, summary, body);
  });
}

struct StoredSchedule {
  int32_t nextId = 1;
  std::vector<std::pair<int32_t, LocalNotification>> items;
  /// Fallen due, not yet handed to the desktop: off the schedule, so that nothing cancels them, and
  /// stored, so that a service that has not answered yet does not lose them at a quit.
  std::vector<std::pair<int32_t, LocalNotification>> due;
};

using StoredItems = std::vector<std::pair<int32_t, LocalNotification>>;

StoredItems ReadItems(const nlohmann::json& j, const char* key) {
  StoredItems out;
  auto it = j.find(key);
  if (it == j.end() || !it->is_array()) return out;
  for (const auto& item : *it) {
    if (!item.is_object()) continue;
    auto id = item.find("id"), title = item.find("title"), body = item.find("body"), when = item.find("when");
    if (id == item.end() || !id->is_number_integer() || title == item.end() || !title->is_string() ||
        body == item.end() || !body->is_string() || when == item.end() || !when->is_number_integer())
      continue;
    const int64_t i = id->get<int64_t>();
    if (i < 1 || i > INT32_MAX) continue;
    out.push_back({static_cast<int32_t>(i), {title->get<std::string>(), body->get<std::string>(), when->get<int64_t>()}});
  }
  return out;
}

nlohmann::json WriteItems(const StoredItems& items) {
  nlohmann::json out = nlohmann::json::array();
  for (const auto& [id, n] : items) out.push_back({{"id", id}, {"title", n.title}, {"body", n.body}, {"when", n.fireTimeUtcTicks}});
  return out;
}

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
  s.items = ReadItems(j, "items");
  s.due = ReadItems(j, "due");
  return s;
}

void Store(const StoredSchedule& s) {
  nlohmann::json j{{"nextId", s.nextId}, {"items", WriteItems(s.items)}};
  if (!s.due.empty()) j["due"] = WriteItems(s.due);
  PlayerPrefs::SetString(LocalNotifications::kScheduleKey, j.dump());
}

/// Moves what is due at `now` from the schedule to the due list; gives the stored state.
StoredSchedule TakeDueFromStore(int64_t now) {
  StoredSchedule s = Load();
  const size_t before = s.due.size();
  std::erase_if(s.items, [&](const auto& item) {
    if (item.second.fireTimeUtcTicks > now) return false;
    s.due.push_back(item);
    return true;
  });
  if (s.due.size() != before) Store(s);
  return s;
}

}  // namespace

void LocalNotifications::Initialize(std::vector<NotificationChannel> channels) {
  Channels() = std::move(channels);
  // Only the main thread reads the channels; the desktop worker and its libraries stay loaded.
  ProcessState::RegisterReset("notification channels", [] { Channels().clear(); });
}

const std::vector<NotificationChannel>& LocalNotifications::channels() { return Channels(); }

bool LocalNotifications::available() {
  Shower().worker.FlushWarnings();
  return AskDesktop(true) == Desktop::Yes;
}

std::optional<LocalNotification> LocalNotifications::Create() {
  Shower().worker.FlushWarnings();
  if (AskDesktop(true) == Desktop::No) return std::nullopt;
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

void LocalNotifications::TakeDue(int64_t nowUtcTicks) { TakeDueFromStore(nowUtcTicks); }

int LocalNotifications::DeliverDue(int64_t nowUtcTicks) {
  StoredSchedule s = TakeDueFromStore(nowUtcTicks);
  ShowerState& state = Shower();
  state.worker.FlushWarnings();
  if (s.due.empty()) return 0;
  const Desktop desktop = state.shower ? Desktop::Yes : AskDesktop(false);
  // Kept until the service answers; a daemon that hangs answers after libnotify's timeout.
  if (desktop == Desktop::Unanswered) return 0;
  const StoredItems due = std::move(s.due);
  s.due.clear();
  // Off the store first: whatever happens while showing, none is shown twice.
  Store(s);
  if (desktop == Desktop::No) return 0;
  int shown = 0;
  for (const auto& [id, n] : due) {
    if (state.shower) {
      shown += state.shower(n) ? 1 : 0;
    } else {
      PostToDesktop(n);
      ++shown;
    }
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
  s.probe.reset();
  s.waitedForProbe = false;
  if (!s.shower) s.available.reset();
}

}  // namespace platform
