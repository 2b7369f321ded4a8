#pragma once
#include <memory>
#include <string>

#include "platform/core/MeshData.h"

namespace platform {
class Mesh;
class SceneObject;
}  // namespace platform

namespace Keelhart {

class KeelhartSkinView;

/// The tug's looks, in skin order: 0 the classic red harbour tug (owned from the start), then a
/// river pusher, a steamer, a coast guard launch, a tiger-striped racer and a rubber duck.
struct TugSkins {
  static constexpr int kCount = 6;

  /// The skin's name as the skins window shows it ("" outside the list).
  [[nodiscard]] static const std::string& Name(int index);
  /// Whether the player owns the skin from the start.
  [[nodiscard]] static bool StartUnlocked(int index) { return index == 0; }
  /// The skin's model around the tug's body origin (bow along +z), shared by every tug; its data is
  /// built when first drawn or read.
  [[nodiscard]] static const std::shared_ptr<platform::Mesh>& Model(int index);
  /// Builds the skin's model data afresh (the icons draw from it).
  [[nodiscard]] static platform::MeshData BuildModel(int index);
  /// One child of `tug` per skin, all hidden, and the KeelhartSkinView that shows one of them.
  static KeelhartSkinView* AddTo(platform::SceneObject& tug);
};

}  // namespace Keelhart
