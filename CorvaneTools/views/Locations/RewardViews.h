#pragma once
#include "CorvaneTools/ui/TweenInTime.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/UIText.h"

namespace CorvaneTools::ECSGame::Locations {

/// Shows the amount of a reward, with a one-shot tween for the moment it changes.
class GainedRewardView : public platform::Component {
 public:
  platform::Ref<platform::UIText> rewardText;
  platform::Ref<ui::TweenInTime> tween;
  /// Seconds of the counting-up variant.
  float duration = 0.5f;

  void SetReward(double reward);
  /// Plays the tween once.
  void PlayTween();
  /// Counts up from 0 to `reward` over `duration` real seconds while the tween plays once, then
  /// waits for the tween to end.
  platform::Routine ShowingReward(double reward);
};

/// One star of a won level: its earned look is shown exactly when collected.
class StarView : public platform::Component {
 public:
  platform::Ref<platform::SceneObject> starParent;

  void SetState(bool collected) {
    if (platform::SceneObject* s = starParent.get()) s->SetActive(collected);
  }
};

}  // namespace CorvaneTools::ECSGame::Locations
