#pragma once
#include "platform/core/Component.h"

namespace CorvaneTools::ui {

/// When enabled, lays out every row and column below it again at once (nested layouts that sized
/// themselves before their children had sizes).
class NestedLayoutsUpdater : public platform::Component {
 public:
  void OnEnable() override;
  /// Deactivates and reactivates every horizontal or vertical layout group's object below `root`
  /// and rebuilds its layout.
  static void Do(platform::SceneObject& root);

 private:
  static void Refresh(platform::SceneObject& root, bool switchRoot);
};

}  // namespace CorvaneTools::ui
