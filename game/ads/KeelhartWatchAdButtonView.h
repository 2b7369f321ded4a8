#pragma once
#include <boost/describe.hpp>
#include <glm/glm.hpp>
#include <string>

#include "CorvaneTools/services/ads/WatchAdButtonView.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"

namespace Keelhart {

/// Placements reported to analytics; the value's name is the placement text.
enum class NameInAnalytics { NONE = 0 };
BOOST_DESCRIBE_ENUM(NameInAnalytics, NONE)

/// The game's watch-ad button: its ads go through KeelhartAdsManager with the placement name, and
/// a loading indicator shows while no ad is available.
class KeelhartWatchAdButtonView : public CorvaneTools::services::WatchAdButtonView {
 public:
  NameInAnalytics nameInAnalytics = NameInAnalytics::NONE;
  /// Optional: active exactly while the button is not available.
  platform::Ref<platform::SceneObject> adLoadingParent;

  /// The placement text ("NONE").
  [[nodiscard]] std::string name() const;
  void Update() override;

  /// A rounded ad button in the UI style under `parent`: a video mark, `label`, and a spinning
  /// loading indicator in place of the mark while no ad is ready.
  static KeelhartWatchAdButtonView* Create(platform::SceneObject* parent, const std::string& objectName,
                                           const std::string& label, CorvaneTools::services::AdType type,
                                           glm::vec2 size = {620, 150});

 protected:
  void InterstitialShow() override;
  void RewardedShow() override;
};

/// Turns its object at a steady pace in real time (the game clock stops while ads load and show).
class LoadingSpinner : public platform::Component {
 public:
  /// Degrees per second, clockwise.
  float speed = 300.0f;
  void Update() override;

 private:
  float angle_ = 0;
};

}  // namespace Keelhart
