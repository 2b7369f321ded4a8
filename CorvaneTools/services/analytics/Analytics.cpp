/*
 * Puts one delivery module behind static calls, held in a single shared state. Sending, composing,
 * polling and the counters open the module when needed, while Flush and FinishInFlight act only on
 * one that already exists. The state has no lock, so calls must not overlap across threads.
 */
#include "CorvaneTools/services/analytics/Analytics.h"

#include "CorvaneTools/services/analytics/AnalyticsDelivery.h"
#include "CorvaneTools/services/analytics/AnalyticsSettings.h"
#include "platform/core/Application.h"

namespace CorvaneTools::services {
static_assert(Analytics::kRecentEvents == AnalyticsDelivery::kRecentEvents);

namespace {

struct State {
  std::unique_ptr<AnalyticsDelivery> delivery;
  std::filesystem::path folder;
  bool installed = false;
};

State& TheState() {
  static State state;
  return state;
}

}  // namespace

AnalyticsDelivery& Analytics::delivery() {
  State& s = TheState();
  // An installed module is kept whatever the data folder is; only one opened below follows the
  // folder.
  if (s.installed && s.delivery) return *s.delivery;
  const std::filesystem::path& folder = platform::Application::persistentDataPath();
  // Compared as text: this runs for every event, and a path comparison walks the components.
  if (!s.delivery || s.folder.native() != folder.native()) {
    // The old module goes first, so its queue is closed before the next one is opened.
    s.delivery.reset();
    s.folder = folder;
    s.delivery = std::make_unique<AnalyticsDelivery>(
        AnalyticsDeliveryDef::FromSettings(AnalyticsSettings::instance(), folder / "analytics.sqlite"));
  }
  return *s.delivery;
}

void Analytics::Install(std::unique_ptr<AnalyticsDelivery> delivery) {
  State& s = TheState();
  s.delivery = std::move(delivery);
  // Installing null clears the flag, so the next use opens a module from the settings.
  s.installed = s.delivery != nullptr;
}

void Analytics::Send(std::string channel, std::string name, AnalyticsParameters parameters) {
  delivery().Send({std::move(channel), std::move(name), std::move(parameters), 0, {}, {}});
}

void Analytics::Compose(std::string channel, std::string name, AnalyticsParameters parameters) {
  delivery().Compose({std::move(channel), std::move(name), std::move(parameters), 0, {}, {}});
}

void Analytics::Poll() { delivery().Poll(); }

void Analytics::Flush() {
  if (TheState().delivery) TheState().delivery->Flush();
}

void Analytics::FinishInFlight(double maxSeconds) {
  if (TheState().delivery) TheState().delivery->FinishInFlight(maxSeconds);
}

void Analytics::Close() {
  State& s = TheState();
  s.delivery.reset();
  s.installed = false;
}

// The reference belongs to the current module and dangles once Close, Install or a folder change
// destroys it.
const std::deque<AnalyticsEvent>& Analytics::recent() { return delivery().recent(); }
size_t Analytics::queued() { return delivery().queued(); }
long long Analytics::sent() { return delivery().sent(); }
long long Analytics::dropped() { return delivery().dropped(); }

}  // namespace CorvaneTools::services
