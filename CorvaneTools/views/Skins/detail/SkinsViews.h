#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CorvaneTools/ECSGame/GameRoot.h"
#include "CorvaneTools/ECSGame/Skins/SkinsController.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Template.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"

namespace CorvaneTools::ECSGame {

/// The root's controller registered under T, or null without a root.
template <class T>
[[nodiscard]] T* RootController() {
  GameRoot* r = GameRoot::instance;
  return r ? r->Get<T>() : nullptr;
}

/// One slot of a skins tab: the skin's icon, whether it is worn, owned or locked, and the button
/// that puts it on.
class SkinItemView : public platform::Component {
 public:
  platform::Ref<platform::UIImage> ico;
  platform::Ref<platform::Button> activateButton;
  platform::Ref<platform::SceneObject> selectionParent;
  platform::Ref<platform::SceneObject> unlockedParent;
  platform::Ref<platform::SceneObject> lockedParent;
  /// Optional.
  platform::Ref<platform::ParticleSystem> unlockParticles;

  /// The skin shown; none before the first Show.
  [[nodiscard]] const std::optional<SkinViewConfig>& config() const { return config_; }
  [[nodiscard]] int32_t skinInd() const { return skinInd_; }

  [[nodiscard]] virtual SkinsController* controller() const = 0;
  /// Connects the activate button.
  void Awake() override;
  void OnDestroy() override;
  virtual void UpdateView();
  /// Puts this skin on, then refreshes the skins window.
  virtual void ActivateSkin();

  /// Shows the skin configured by `config`, an entry of the controller's viewConfigs.
  void Show(const SkinViewConfig& config);
  void PlayUnlockEffect();

 private:
  std::optional<SkinViewConfig> config_;
  int32_t skinInd_ = -1;
  platform::Event<>::Token clickToken_ = 0;
  platform::Ref<platform::Button> subscribed_;
};

/// An item view over the root's collection whose record is T.
template <class T>
class SkinItemViewT : public SkinItemView {
 public:
  [[nodiscard]] SkinsController* controller() const override { return RootController<SkinsControllerT<T>>(); }
};

class MoneySkinItemView : public SkinItemViewT<MoneySkin> {};

/// An item of the progress skins: the skin drawn over by its filled icon as far as its progress.
class ProgressSkinItemView : public SkinItemViewT<ProgressSkin> {
 public:
  platform::Ref<platform::UIImage> icoFilled;

  void UpdateView() override;
  /// Shows ProgressSkinsViewConfig's skin `skinInd` in the images that exist, filled to `progress`.
  static void Show(platform::UIImage* ico, platform::UIImage* icoFilled, int32_t skinInd, float progress);
};

/// One tab of the skins window: an item view per configured skin under `slotsParent`.
class SkinsTabView : public platform::Component {
 public:
  platform::Ref<platform::SceneObject> slotsParent;
  /// Builds one item view; copies are made as the tab needs them.
  std::shared_ptr<platform::Template> slotPrefab;
  std::vector<platform::Ref<SkinItemView>> shownItems;

  [[nodiscard]] bool isActiveTab() const { return isActiveTab_; }
  [[nodiscard]] virtual std::string TabName() const = 0;
  [[nodiscard]] virtual std::string TabHint() const = 0;
  [[nodiscard]] virtual SkinsController* controller() const = 0;
  [[nodiscard]] virtual std::vector<const SkinViewConfig*> viewConfigs() const = 0;
  /// Keeps exactly one active item view per configured skin and shows each its skin.
  virtual void UpdateView();
  void SetActiveTab(bool active) { isActiveTab_ = active; }

 private:
  bool isActiveTab_ = false;
};

/// A tab over the root's collection whose record is TData.
template <class TData>
class SkinsTabViewT : public SkinsTabView {
 public:
  [[nodiscard]] SkinsController* controller() const override { return RootController<SkinsControllerT<TData>>(); }
  [[nodiscard]] std::vector<const SkinViewConfig*> viewConfigs() const override {
    SkinsController* c = controller();
    return c ? c->viewConfigs() : std::vector<const SkinViewConfig*>{};
  }
};

/// The money skins: a button that buys a random locked skin at the shown price.
class MoneySkinTabView : public SkinsTabViewT<MoneySkin> {
 public:
  platform::Ref<platform::Button> unlockButton;
  platform::Ref<platform::UIText> unlockPriceText;

  [[nodiscard]] std::string TabName() const override { return "Skins"; }
  [[nodiscard]] std::string TabHint() const override { return "Unlock random skin."; }
  [[nodiscard]] MoneySkinController* moneyController() const { return RootController<MoneySkinController>(); }
  void Awake() override;
  void OnDestroy() override;
  void UpdateView() override;
  /// The unlock button is usable while a skin is locked and the money suffices.
  void Update() override;
  /// Buys a random skin and shows the tab again; returns the skin bought, or -1.
  virtual int32_t OnUnlockPressed();

 private:
  platform::Event<>::Token clickToken_ = 0;
  platform::Ref<platform::Button> subscribed_;
};

class ProgressSkinTabView : public SkinsTabViewT<ProgressSkin> {
 public:
  [[nodiscard]] std::string TabName() const override { return "Backgrounds"; }
  [[nodiscard]] std::string TabHint() const override { return "Unlock backgrounds by passing levels."; }
};

/// Arrows beside a horizontal scroll area: each usable while there is more to see on its side.
class ScrollArrowsView : public platform::Component {
 public:
  platform::Ref<platform::ScrollRect> scrollRect;
  platform::Ref<platform::Button> arrowLeft;
  platform::Ref<platform::Button> arrowRight;

  void Update() override;
  /// Enables or disables the scroll area and shows or hides both arrows.
  void SetEnabled(bool enabled);
};

}  // namespace CorvaneTools::ECSGame
