#pragma once
#include <functional>

#include "CorvaneTools/services/ads/AdsSettings.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Selectable.h"

namespace CorvaneTools::services {

/// A button that shows an ad: interactable only while an ad of its type is available, and the
/// reporter of every press and every result to its listeners.
class WatchAdButtonView : public platform::Component {
 public:
  AdType type = AdType::RewardedVideo;
  platform::Ref<platform::Button> button;
  platform::Ref<platform::SceneObject> availableParent;
  platform::Ref<platform::SceneObject> notAvailableParent;
  platform::Event<bool> onWatchFinished;
  platform::Event<> onWatchAdPressed;

  /// Runs `onWatched` only after an ad finished with success (the reward path).
  platform::Event<bool>::Token SubscribeAdWatched(std::function<void()> onWatched);
  /// Receives every result.
  platform::Event<bool>::Token SubscribeAdWatched(std::function<void(bool success)> onWatchFinished);
  /// Runs on every press, available or not.
  platform::Event<>::Token SubscribeWatchAdPressed(std::function<void()> onPressed);

  /// The wrapper's availability for this type; never while an ad is showing.
  [[nodiscard]] virtual bool available();
  void FixedUpdate() override;
  void Awake() override;
  void OnDestroy() override;

  /// The button's click: reports the press, then shows the ad when one is available.
  void OnWatchPressed();
  /// Interactable state and the available / not-available objects from `available`.
  void UpdateAvailable();

 protected:
  virtual void InterstitialShow();
  virtual void RewardedShow();

 private:
  platform::Event<>::Token clickToken_ = 0;
  platform::Ref<platform::Button> subscribedButton_;
};

}  // namespace CorvaneTools::services
