#pragma once
#include <memory>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/render/AnimationClip.h"
#include "platform/render/Animator.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"

namespace CorvaneTools::ui {

/// The reward multiplier badge ("x3") with a fill of the time left; it animates in with the
/// "activate" trigger and out with "deactivate", staying visible for the out clip's length.
class MultiplierButtonView : public platform::Component {
 public:
  static constexpr const char* StartAnimTrigger = "activate";
  static constexpr const char* FinishAnimTrigger = "deactivate";

  platform::Ref<platform::Animator> animator;
  /// Its length is the hiding time.
  std::shared_ptr<platform::AnimationClip> deactivationClip;
  platform::Ref<platform::UIText> multiplier;
  platform::Ref<platform::UIImage> remainingTimeFill;
  bool shown = false;
  float hidingRemainingTime = 0.0f;
  bool isHiding = false;

  virtual void UpdateView(bool shown, float multiplier, float elapsed, float duration);
  void Update() override;
};

}  // namespace CorvaneTools::ui
