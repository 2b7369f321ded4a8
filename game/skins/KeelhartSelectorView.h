#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"

namespace Keelhart {

/// A model with one look per tug skin: exactly the active one is shown.
class KeelhartSkinView : public platform::Component {
 public:
  std::vector<platform::Ref<platform::SceneObject>> skins;

  /// Joins the selector's list.
  void Start() override;
  void SetActiveSkin(int32_t index);
};

/// Puts the money-skin controller's active skin on every skin view; the most recent one is
/// `instance`.
class KeelhartSelectorView : public platform::Component {
 public:
  /// Every skin view that started, in every scene since; destroyed ones leave at the next update.
  static std::vector<platform::Ref<KeelhartSkinView>>& ActiveSkins();
  int32_t lastSkinIndex = -1;

  [[nodiscard]] static KeelhartSelectorView* instance() { return instance_; }
  static void AddSkin(KeelhartSkinView* skin);
  void Awake() override { instance_ = this; }
  void OnDestroy() override {
    if (instance_ == this) instance_ = nullptr;
  }
  /// Follows a change of the active skin.
  void Update() override;
  /// Drops the destroyed views.
  static void CleanUp();
  /// Shows `lastSkinIndex` on every remaining view.
  void UpdateSkins();

 private:
  static inline KeelhartSelectorView* instance_ = nullptr;
};

}  // namespace Keelhart
