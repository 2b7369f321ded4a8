#pragma once
#include "platform/core/Component.h"
#include "platform/ui/UiStateHash.h"

namespace platform {

class SceneObject;

/// Fades and gates a whole subtree: its alpha multiplies every graphic below it; without
/// `blocksRaycasts` the subtree lets pointers through; without `interactable` its controls ignore
/// them.
class CanvasGroup : public Component, public IHashedUiState {
 public:
  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;
  /// Stops the groups above this one from applying.
  bool ignoreParentGroups = false;

  /// The product of the alphas of the groups over an object (itself included).
  [[nodiscard]] static float AlphaOver(const SceneObject& object);
  /// Whether every group over an object lets its controls be used.
  [[nodiscard]] static bool InteractableOver(const SceneObject& object);
  /// Whether every group over an object takes pointer hits.
  [[nodiscard]] static bool BlocksRaycastsOver(const SceneObject& object);

  void HashUiState(UiStateHash& hash) const override {
    hash.Add(alpha);
    hash.Add(interactable);
    hash.Add(blocksRaycasts);
    hash.Add(ignoreParentGroups);
  }
};

}  // namespace platform
