/*
 * Chooses where ads come from, hands out the interstitial and rewarded wrappers, and stops the
 * game clock while an ad is up. A wrapper asks GetSource for its provider, and GetSource follows
 * the configured type to nothing, the mock or the registered real component. The wrapper's hooks
 * lead back to OnAdShown and OnAdHidden, which keep the showing flag, the pause and the time the
 * last ad ended. The registry of source types and the cached real source are shared by the
 * process, not held per manager.
 */
#include "CorvaneTools/services/ads/AdsManager.h"

#include <algorithm>
#include <limits>
#include <map>
#include <utility>

#include "CorvaneTools/ECSGame/GameTime.h"
#include "CorvaneTools/settings/CVTSettings.h"
#include "CorvaneTools/services/ads/MockedAdWindows.h"
#include "CorvaneTools/services/ads/detail/MockingAdsSource.h"
#include "platform/core/Log.h"
#include "platform/core/Template.h"
#include "platform/core/ProcessState.h"

namespace CorvaneTools::services {
namespace {
const bool g_ads_in_editorReset = platform::ProcessState::RegisterLastingReset("ads in editor", [] {
  AdsManager::inEditor = false;
});
}  // namespace
namespace {

std::map<std::string, AdsSourceTypes::Finder>& SourceTypes() {
  // Built at first use, so a registration made from another file's static initialiser finds a live
  // map.
  static std::map<std::string, AdsSourceTypes::Finder> types;
  return types;
}

/// The cached real source: the component keeps it checked, so a destroyed adapter is never used.
struct CachedSource {
  platform::Ref<platform::Component> component;
  IAdsSource* source = nullptr;
  [[nodiscard]] IAdsSource* get() const { return component ? source : nullptr; }
};
CachedSource& SdkCache() {
  static CachedSource cache;
  return cache;
}

}  // namespace

void AdsSourceTypes::Register(const std::string& fullName, Finder finder) { SourceTypes()[fullName] = std::move(finder); }
void AdsSourceTypes::Unregister(const std::string& fullName) { SourceTypes().erase(fullName); }
const AdsSourceTypes::Finder* AdsSourceTypes::Find(const std::string& fullName) {
  auto it = SourceTypes().find(fullName);
  // Points into the map: it stays good while other names come and go, but not once this name is
  // unregistered.
  return it == SourceTypes().end() ? nullptr : &it->second;
}

// Only a hit is cached, so a failed look-up is tried again at the next call. While the cached
// component lives, a new name in the settings has no effect until ResetAdsSourceSDK.
IAdsSource* AdsManager::adsSourceSDK() {
  CachedSource& cache = SdkCache();
  if (IAdsSource* s = cache.get()) return s;
  const std::string& name = config().selectedManagerFullName;
  if (name.empty()) return nullptr;
  const AdsSourceTypes::Finder* finder = AdsSourceTypes::Find(name);
  if (!finder || !*finder) return nullptr;
  platform::Component* c = (*finder)();
  // The cast gives null both for a null component and for one that does not implement IAdsSource;
  // either counts as not found.
  auto* source = dynamic_cast<IAdsSource*>(c);
  if (!source) return nullptr;
  cache = {platform::Ref<platform::Component>(c), source};
  return source;
}

void AdsManager::ResetAdsSourceSDK() { SdkCache() = {}; }

void AdsManager::Awake() {
  instance = this;
  MockedAdWindowTemplates::Register();
  if (registerDebugTab) registerDebugTab();
}

void AdsManager::OnDestroy() {
  // Another manager may have woken since and taken the pointer; destroying this one must not clear
  // it.
  if (instance == this) instance = nullptr;
}

InterstitialSource& AdsManager::interstitial() {
  if (!_interstitial) {
    // The hooks go through a checked reference: a provider may complete after the manager is gone.
    platform::Ref<AdsManager> self(this);
    _interstitial = std::make_unique<InterstitialSource>(
        [self]() -> IInterstitialSource* {
          AdsManager* m = self.get();
          IAdsSource* s = m ? m->GetSource(AdType::Interstitial) : nullptr;
          return s ? &s->interstitial() : nullptr;
        },
        [self] {
          if (AdsManager* m = self.get()) m->OnInterstitialShown();
        },
        [self] {
          if (AdsManager* m = self.get()) m->OnInterstitialHidden();
        });
  }
  return *_interstitial;
}

RewardedVideoSource& AdsManager::rewarded() {
  if (!_rewarded) {
    platform::Ref<AdsManager> self(this);
    _rewarded = std::make_unique<RewardedVideoSource>(
        [self]() -> IRewardedVideoSource* {
          AdsManager* m = self.get();
          IAdsSource* s = m ? m->GetSource(AdType::RewardedVideo) : nullptr;
          return s ? &s->rewarded() : nullptr;
        },
        [self] {
          if (AdsManager* m = self.get()) m->OnRewardedShown();
        },
        [self](bool success) {
          if (AdsManager* m = self.get()) m->OnRewardedHidden(success);
        });
  }
  return *_rewarded;
}

float AdsManager::realTimeSinceAdShown() const {
  if (adHiddenRealTime < 0) return std::numeric_limits<float>::max();
  return platform::Time::realtimeSinceStartup() - adHiddenRealTime;
}

bool AdsManager::isInSimulatedDelay() const {
  if (BuildMode::release()) return false;
  // Before the first ad adHiddenRealTime is -1, and max lifts it to 0, so the delay counts from
  // start. With a delay of 2 s, requests wait until 2 s; after an ad hidden at 30 s, until 32 s.
  return platform::Time::realtimeSinceStartup() <
         std::max(0.0f, adHiddenRealTime) + CVTSettings::instance().simulatedInternetDelay;
}

// Ignores the ad type. A derived manager can override this to give each type its own source;
// GetSource and the wrappers' omission checks both ask through this overload.
AdSourceType AdsManager::GetSourceType(AdType /*type*/) { return GetSourceType(); }

AdSourceType AdsManager::GetSourceType() {
  AdsSettings& s = config();
  return inEditor ? s.typeInEditor : s.typeInBuild();
}

void AdsManager::SetSourceType(AdSourceType sourceType) {
  if (sourceType == GetSourceType()) return;
  AdsSettings& s = config();
  if (inEditor)
    s.typeInEditor = sourceType;
  else
    s.SetTypeInBuild(sourceType);
}

IAdsSource* AdsManager::GetSource(AdType type) {
  switch (GetSourceType(type)) {
    case AdSourceType::omitShowingAndSuccess: return nullptr;
    case AdSourceType::mocked: return &mockedAdsSource();
    case AdSourceType::real: {
      IAdsSource* s = adsSourceSDK();
      if (!s) ReportMissingRealSource();
      return s;
    }
  }
  return nullptr;
}

void AdsManager::ReportMissingRealSource() {
  // GetSource runs at each availability check, so without the flag the warning would repeat. It is
  // not cleared when the settings change.
  if (missingSourceReported_) return;
  missingSourceReported_ = true;
  const std::string& name = config().selectedManagerFullName;
  platform::Log::Warning(
      name.empty() ? std::string("Ads: the real ad source is in use but none is configured; no ads will be available")
                   : "Ads: the real ad source \"" + name + "\" is not in this build; no ads will be available");
}

MockingAdsSource& AdsManager::mockedAdsSource() {
  if (!_mockedAdsSource) _mockedAdsSource = std::make_unique<MockingAdsSource>();
  return *_mockedAdsSource;
}

platform::Routine AdsManager::WhileAdsShowing() {
  // Reads instance afresh at each check, so the wait also ends if the manager is destroyed during
  // an ad.
  co_await platform::WaitWhile([] { return instance && instance->isShowingAd(); });
}

void AdsManager::OnAdShown() {
  isShowingAd_ = true;
  // Pauses only a running clock and notes that in pausedByAd_, which tells OnAdHidden whose pause
  // it is.
  if (stopTimeOnAds && !ECSGame::GameTime::paused()) {
    ECSGame::GameTime::Pause();
    pausedByAd_ = true;
  }
}

void AdsManager::OnAdHidden() {
  isShowingAd_ = false;
  // A pause that was there before the ad (the developer panel's) is not the ad's to lift.
  if (std::exchange(pausedByAd_, false) && ECSGame::GameTime::paused()) ECSGame::GameTime::Unpause();
  // Both realTimeSinceAdShown and the simulated delay count from this moment, the ad's end rather
  // than its start.
  adHiddenRealTime = platform::Time::realtimeSinceStartup();
}

}  // namespace CorvaneTools::services
