#pragma once
#include <glm/glm.hpp>

#include "CorvaneTools/views/Skins/SkinsWindow.h"
#include "game/skins/SkinIcons.h"
#include "platform/core/Ref.h"
#include "platform/ui/PointerEvents.h"

namespace platform {
class Button;
class SceneObject;
class Template;
}  // namespace platform

namespace CorvaneTools::ui {
class TweenInTime;
}

namespace Keelhart {

/// The skins window of the game: the framework's window with a large picture and the name of the
/// tug skin in use, and a note in place of the unlock button once every skin is owned.
class KeelhartSkinsWindow : public CorvaneTools::ECSGame::SkinsWindow {
 public:
  platform::Ref<platform::UIImage> preview;
  platform::Ref<platform::UIText> previewName;
  /// Shown instead of the unlock button when no skin is left to buy.
  platform::Ref<platform::SceneObject> allCollected;

  void UpdateView() override;
  /// Keeps the picture on the skin in use, however it changed (an unlock changes it from the tab).
  void Update() override;

 private:
  void ShowPreview();
  int previewShows_ = -1;
};

/// Answers a press on the unlock button while it is greyed for want of money: the button shakes and
/// the money counter flashes its not-enough tween.
class NotEnoughMoneyFeedback : public platform::Component, public platform::IPointerClickHandler {
 public:
  platform::Ref<platform::Button> button;
  platform::Ref<CorvaneTools::ui::TweenInTime> shake;

  void OnPointerClick(platform::PointerEventData& e) override;
  /// The shake and the counter's tween, when a skin is left to buy and the money is short of it.
  void Play();
};

/// A tug-skin slot: the picture when owned, a dark silhouette under a padlock when not; only an
/// owned skin can be put on.
class KeelhartMoneySkinItemView : public CorvaneTools::ECSGame::MoneySkinItemView {
 public:
  platform::Ref<platform::UIImage> silhouette;
  platform::Ref<platform::UIText> nameLabel;

  void UpdateView() override;
};

/// Lays its active children out in rows of `columns` cells, centred, first row at the top.
class SkinGrid : public platform::Component {
 public:
  int columns = 3;
  glm::vec2 cell{270, 300};
  glm::vec2 spacing{24, 24};
  void LateUpdate() override;
};

/// The pictures of the tug skins, drawn once per process: a card size and a preview size.
struct TugSkinIcons {
  [[nodiscard]] static const SkinIcon& Card(int index);
  [[nodiscard]] static const SkinIcon& Preview(int index);
};

/// Adds to `settings` the skin lists (the six tug skins, three progress backgrounds) and the two
/// price and progress balance components.
void AddSkinSettings(platform::SceneObject& settings);
/// Registers the "SkinsWindow" and "UnlockProgressSkinWindow" resources that the window stack
/// builds the two windows from on first use.
void RegisterSkinsWindows();
/// The templates themselves, registered (again) by each call.
const platform::Template& SkinsWindowTemplate();
const platform::Template& UnlockProgressSkinWindowTemplate();

}  // namespace Keelhart
