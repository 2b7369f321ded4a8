/*
 * Connects scene components to the analytics module: the Start methods of two managers ask for its
 * delivery object, and AnalyticsPump turns frame, pause and quit events into polls and flushes.
 * Sign-in reports failure without trying anything.
 */
#include "CorvaneTools/services/analytics/IntegrationManagers.h"

#include "CorvaneTools/services/analytics/Analytics.h"
#include "platform/core/Application.h"
#include "platform/core/SceneObject.h"
#include "platform/core/ProcessState.h"

namespace CorvaneTools::services {
namespace {
const bool g_games_service_loginReset = platform::ProcessState::RegisterLastingReset("games service login", [] {
  GooglePlayGamesManager::authed = false;
});
}  // namespace

// An unset isRealAdSource counts as a no, so a manager that asks for this check is destroyed then
// too. Awake relies on the result to leave instance alone.
bool IntegrationManagerBase::DestroyIfNotSelected() {
  if (!destroyIfAdsNotSelected()) return false;
  if (isRealAdSource && isRealAdSource(TypeName())) return false;
  platform::SceneObject::Destroy(&sceneObject());
  return true;
}

// The outside services are not on desktop: both managers start the one delivery module that
// carries their events.
void GAManager::Start() {
  static_cast<void>(Analytics::delivery());
  ready = true;
  buildName = platform::Application::version();
}

void FBManager::Start() {
  static_cast<void>(Analytics::delivery());
  ready = true;
}

void GooglePlayGamesManager::Authenticate(bool /*silent*/, const std::function<void(bool)>& onResponse) {
  if (onResponse) onResponse(false);
}

void AnalyticsPump::Update() { Analytics::Poll(); }

void AnalyticsPump::OnApplicationPause(bool paused) {
  if (paused) Analytics::Flush();
}

void AnalyticsPump::OnApplicationQuit() { Analytics::Flush(); }

}  // namespace CorvaneTools::services
