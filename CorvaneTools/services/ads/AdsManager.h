#pragma once
#include <functional>
#include <memory>
#include <string>

#include "CorvaneTools/services/ads/detail/AdSources.h"
#include "CorvaneTools/services/ads/AdsSettings.h"
#include "CorvaneTools/services/ads/detail/IAdsSource.h"
#include "CorvaneTools/services/ads/detail/MockingAdsSource.h"
#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace CorvaneTools::services {

/// Real ad sources by full type name: an ad-network adapter registers its component type here so
/// that the settings can name it.
class AdsSourceTypes {
 public:
  /// The first live component of the type, or null.
  using Finder = std::function<platform::Component*()>;
  static void Register(const std::string& fullName, Finder finder);
  template <class T>
  static void Register(const std::string& fullName) {
    Register(fullName, [] { return platform::Engine::Current().FindObjectOfType<T>(); });
  }
  static void Unregister(const std::string& fullName);
  /// The registered finder, or null when no such type is loaded.
  [[nodiscard]] static const Finder* Find(const std::string& fullName);
};

/// The one way the game reaches ads: a component on a scene object, one per scene. It picks the
/// source from the ads settings by build mode, wraps it, and pauses the game clock while an ad is
/// on screen.
class AdsManager : public platform::Component {
 public:
  static inline AdsManager* instance = nullptr;
  /// Registers the developer panel's ads tab when the manager wakes (the developer tools fill it in).
  static inline void (*registerDebugTab)() = nullptr;

  /// Pause the game clock while an ad shows.
  bool stopTimeOnAds = true;
  /// Real time since start at which the last ad was hidden; negative: none yet.
  float adHiddenRealTime = -1;

  /// The end-of-level windows offer ad buttons only when this is true.
  [[nodiscard]] static bool AdsEnabled() { return true; }
  [[nodiscard]] static AdsSettings& config() { return AdsSettings::instance(); }
  /// The real source once found (see the settings' selectedManagerFullName); the look-up repeats
  /// until one is found and again once the found component is gone.
  [[nodiscard]] static IAdsSource* adsSourceSDK();
  /// Forgets the cached real source (tests, scene changes).
  static void ResetAdsSourceSDK();
  /// Whether the engine runs inside authoring tools (never in this build's executables).
  static inline bool inEditor = false;

  void Awake() override;
  void OnDestroy() override;

  [[nodiscard]] InterstitialSource& interstitial();
  [[nodiscard]] RewardedVideoSource& rewarded();

  [[nodiscard]] bool isShowingAd() const { return isShowingAd_; }
  /// Real seconds since the last ad was hidden; the largest float when none was.
  [[nodiscard]] float realTimeSinceAdShown() const;
  /// Outside release builds: requests wait a simulated network delay after start and after each ad.
  [[nodiscard]] bool isInSimulatedDelay() const;

  [[nodiscard]] virtual AdSourceType GetSourceType(AdType type);
  [[nodiscard]] virtual AdSourceType GetSourceType();
  /// Writes the type for the current context in memory; the asset is not saved.
  virtual void SetSourceType(AdSourceType sourceType);
  [[nodiscard]] AdSourceType sourceTypeRewarded() { return GetSourceType(AdType::RewardedVideo); }
  [[nodiscard]] AdSourceType sourceTypeInterstitial() { return GetSourceType(AdType::Interstitial); }

  /// The source for an ad type: none when omitted or when the real one is missing.
  [[nodiscard]] IAdsSource* GetSource(AdType type);
  /// The in-game mock, made on first use.
  [[nodiscard]] MockingAdsSource& mockedAdsSource();

  /// Finishes once no ad is showing (at once when none is).
  static platform::Routine WhileAdsShowing();

 protected:
  virtual void OnAdShown();
  virtual void OnAdHidden();
  virtual void OnInterstitialShown() { OnAdShown(); }
  virtual void OnInterstitialHidden() { OnAdHidden(); }
  virtual void OnRewardedShown() { OnAdShown(); }
  virtual void OnRewardedHidden(bool /*success*/) { OnAdHidden(); }

 private:
  /// The real source that is configured but absent is reported once per manager.
  void ReportMissingRealSource();

  std::unique_ptr<MockingAdsSource> _mockedAdsSource;
  std::unique_ptr<InterstitialSource> _interstitial;
  std::unique_ptr<RewardedVideoSource> _rewarded;
  bool isShowingAd_ = false;
  bool missingSourceReported_ = false;
  bool pausedByAd_ = false;
};

/// A game's manager derives from AdsManagerT<Itself> and is then reachable by its own type.
template <class T>
class AdsManagerT : public AdsManager {
 public:
  static inline T* instance = nullptr;
  void Awake() override {
    AdsManager::Awake();
    instance = static_cast<T*>(this);
  }
  void OnDestroy() override {
    if (instance == this) instance = nullptr;
    AdsManager::OnDestroy();
  }
};

}  // namespace CorvaneTools::services
