#pragma once
#include <boost/describe.hpp>
#include <functional>
#include <string>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/Settings.h"

namespace CorvaneTools::services {

/// The part of every integration manager that does not depend on its type.
class IntegrationManagerBase : public platform::Component {
 public:
  /// When true, the manager's object is destroyed at creation unless it is the ads module's real
  /// ad source.
  [[nodiscard]] virtual bool destroyIfAdsNotSelected() const { return false; }
  /// Answers whether the manager of that name is the real ad source; set by the ads module.
  static inline std::function<bool(std::string_view managerName)> isRealAdSource;

 protected:
  /// Whether Awake destroyed the object.
  bool DestroyIfNotSelected();
};

/// A single-instance integration component: `instance` is the latest created one.
template <class T>
class IntegrationManager : public IntegrationManagerBase {
 public:
  static inline T* instance = nullptr;

  void Awake() override {
    if (DestroyIfNotSelected()) return;
    instance = static_cast<T*>(this);
  }
  void OnDestroy() override {
    if (instance == this) instance = nullptr;
  }
};

/// Starts the progression-event service at scene start.
class GAManager : public IntegrationManager<GAManager> {
 public:
  bool ready = false;
  /// The build name given to the service: the application's version.
  std::string buildName;
  void Start() override;
};

/// Starts the app-event service at scene start; `ready` once it reports completion.
class FBManager : public IntegrationManager<FBManager> {
 public:
  bool ready = false;
  void Start() override;
};

/// Switched off in this game: uses no ads.
class AppLovinManager : public IntegrationManager<AppLovinManager> {
 public:
  bool rewardedVideoUsed = false;
  bool interstitialAdUsed = false;
  bool testAdsEnabledInSDK = false;
  bool editorTestModeEnabled = false;
};

class MaxSDKManager : public IntegrationManager<MaxSDKManager> {
 public:
  bool rewardedVideoUsed = false;
  bool interstitialAdUsed = false;
  bool logging = false;
  void ShowMaxSDKDebugTool() {}
};

class AppsFlyerManager : public IntegrationManager<AppsFlyerManager> {};
class FlurryManager : public IntegrationManager<FlurryManager> {};

class GooglePlayGamesManager : public IntegrationManager<GooglePlayGamesManager> {
 public:
  static inline bool authed = false;
  /// There is no games service: answers false at once.
  static void Authenticate(bool silent, const std::function<void(bool)>& onResponse);
};

/// Moves the analytics queue each frame and commits it when the game pauses or quits.
class AnalyticsPump : public platform::Component {
 public:
  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;
};

class FBSettings : public platform::SettingsScriptable<FBSettings> {
 public:
  static constexpr const char* kSettingsName = "FBSettings";
  std::string FacebookAppName;
  std::string FacebookAppId;
  BOOST_DESCRIBE_CLASS(FBSettings, (), (FacebookAppName, FacebookAppId), (), ())
};

class AppsFlyerSettings : public platform::SettingsScriptable<AppsFlyerSettings> {
 public:
  static constexpr const char* kSettingsName = "AppsFlyerSettings";
  static constexpr const char* kSettingsFolder = "AppsFlyer";
  std::string APPSFLYER_DEV_KEY;
  BOOST_DESCRIBE_CLASS(AppsFlyerSettings, (), (APPSFLYER_DEV_KEY), (), ())
};

class FlurrySettings : public platform::SettingsScriptable<FlurrySettings> {
 public:
  static constexpr const char* kSettingsName = "FlurrySettings";
  std::string key;
  BOOST_DESCRIBE_CLASS(FlurrySettings, (), (key), (), ())
};

}  // namespace CorvaneTools::services
