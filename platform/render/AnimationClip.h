#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class SceneObject;

enum class ClipProperty { LocalPosition, LocalRotation, LocalScale, ColorAlpha };
/// Once: plays to the end and stops there. Loop: starts over. ClampForever: keeps playing at the
/// last pose.
enum class ClipWrapMode { Once, Loop, PingPong, ClampForever };

/// A keyframed animation of objects in a subtree: each curve drives one property of the object at
/// a path below the animated root ("" is the root, "Arm/Hand" a grandchild), with linear keys
/// (rotations interpolate spherically).
class AnimationClip {
 public:
  struct Key {
    float time = 0.0f;
    glm::vec4 value{0.0f};  ///< xyz for position and scale, a quaternion (x, y, z, w) for rotation, x for alpha
  };
  struct Curve {
    std::string path;
    ClipProperty property = ClipProperty::LocalPosition;
    std::vector<Key> keys;  ///< ascending time
  };

  explicit AnimationClip(std::string name = {}) : name(std::move(name)) {}

  std::string name;
  ClipWrapMode wrapMode = ClipWrapMode::Once;

  /// Seconds: set explicitly, else the time of the last key.
  [[nodiscard]] float length() const;
  void SetLength(float seconds) { length_ = seconds; }

  void AddPositionKey(const std::string& path, float time, const glm::vec3& localPosition);
  void AddRotationKey(const std::string& path, float time, const glm::quat& localRotation);
  /// Euler angles in degrees, applied z, then x, then y.
  void AddEulerKey(const std::string& path, float time, const glm::vec3& degrees);
  void AddScaleKey(const std::string& path, float time, const glm::vec3& localScale);
  void AddAlphaKey(const std::string& path, float time, float alpha);
  [[nodiscard]] const std::vector<Curve>& curves() const { return curves_; }

  /// The clip time for `playedTime` seconds of playing under the wrap mode.
  [[nodiscard]] float WrapTime(float playedTime) const;
  /// Poses the subtree under `root` as the clip is at clip time `time`. Paths that do not resolve
  /// are skipped.
  void Sample(SceneObject& root, float time) const;

  /// The object at `path` below `root` (names separated by '/'), or null.
  [[nodiscard]] static SceneObject* Resolve(SceneObject& root, const std::string& path);

 private:
  void AddKey(const std::string& path, ClipProperty property, float time, const glm::vec4& value);
  std::vector<Curve> curves_;
  float length_ = -1.0f;
};

}  // namespace platform
