#pragma once
#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/ui/RectTransform.h"

namespace platform {
class UIImage;
}  // namespace platform

namespace Keelhart {
class IHpCarrier;
}

namespace Swellmark {

class HitPuff;

/// The ship's health bar on the game screen: the remaining hit points as a bar from the left, the
/// segment just lost beside it fading out, and a puff at the bar's end on every hit.
class HealthBar : public platform::Component {
 public:
  /// The remaining-HP bar; a child of the full bar, anchored at its left edge.
  platform::Ref<platform::UIImage> hpProgressImage;
  platform::RectRef hpProgressTr;
  /// The full bar (the HP bar's parent).
  platform::RectRef barTr;
  /// The segment just lost, anchored like the HP bar.
  platform::Ref<platform::UIImage> damageProgress;
  platform::RectRef damageProgressTr;
  /// The puff played where the bar was cut; anchored like the HP bar.
  platform::Ref<HitPuff> damageParticles;
  platform::RectRef damageParticlesTr;
  /// The hit points shown.
  float hp = 100;
  Keelhart::IHpCarrier* hpCarrier = nullptr;
  float maxWidth = 0;
  /// Opacity of the lost segment.
  float damageAlpha = 0;

  /// Observes `carrier` (a component that implements IHpCarrier) from now on, at its full hit points.
  void Init(Keelhart::IHpCarrier* carrier);
  void UpdateValues();
  /// One change of hit points: to `health`, `damage` lost.
  void ApplyDamage(int32_t health, int32_t damage);

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  /// A bar of `size` under `parent` (a UI rectangle), with its images and the component.
  static HealthBar* Create(platform::SceneObject* parent, glm::vec2 size);

 private:
  void TakeRects();
  void Detach();
  [[nodiscard]] int32_t MaxHP() const;
  void SetDamageAlpha(float alpha);
  /// Places the bar for `hp` and a lost segment of `lost` hit points beside it.
  void Layout(float lost);
  platform::Ref<platform::Component> carrierLife_;
  platform::Event<int32_t, int32_t>::Token token_ = 0;
  bool rectsTaken_ = false;
};

}  // namespace Swellmark
