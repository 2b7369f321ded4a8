#pragma once
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"

namespace CorvaneTools::ECSGame::Locations {

/// The game screen shown while a level is played (and no skins window is open). One instance at a time.
class CoreGameView : public platform::Component {
 public:
  /// Holds the game-screen widgets.
  platform::Ref<platform::SceneObject> shownParent;

  [[nodiscard]] static CoreGameView* instance() { return instance_; }
  [[nodiscard]] bool shown() const;
  /// The root's level state is playing.
  [[nodiscard]] static bool isPlaying();

  void Awake() override { instance_ = this; }
  void OnDestroy() override {
    if (instance_ == this) instance_ = nullptr;
  }
  void Update() override;
  virtual void SetShown(bool shown);
  /// Clears the level caption.
  virtual void OnCoreGameShown();
  /// A skins window exists in the stack and is shown.
  [[nodiscard]] virtual bool skinsWindowShown() const;

 private:
  static inline CoreGameView* instance_ = nullptr;
};

}  // namespace CorvaneTools::ECSGame::Locations
