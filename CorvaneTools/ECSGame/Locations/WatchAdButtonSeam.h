#pragma once
#include <functional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/ui/Selectable.h"

namespace CorvaneTools::ECSGame::Locations {

/// What the end-of-level windows need of a watch-ad button: a button whose reward actions run only
/// after a watched ad. Until the ads module's button is placed, a click counts as a watched ad.
class WatchAdButton : public platform::Component {
 public:
  platform::Ref<platform::Button> button;

  /// Runs `onWatched` after every successful ad.
  void SubscribeAdWatched(std::function<void()> onWatched) { listeners_.push_back(std::move(onWatched)); }

  void Awake() override {
    if (platform::Button* b = button.get()) token_ = b->onClick.Subscribe([this] { Watched(); });
  }
  void OnDestroy() override {
    if (platform::Button* b = button.get()) b->onClick.Unsubscribe(token_);
  }

 private:
  void Watched() {
    // A listener may subscribe another; run the ones there were at the press.
    const std::vector<std::function<void()>> now = listeners_;
    for (const auto& l : now)
      if (l) l();
  }
  std::vector<std::function<void()>> listeners_;
  platform::Event<>::Token token_ = 0;
};

}  // namespace CorvaneTools::ECSGame::Locations
