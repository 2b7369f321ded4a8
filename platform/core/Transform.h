#pragma once
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace platform {

class SceneObject;

/// Position, rotation and scale of a scene object relative to its parent. The world is left-handed:
/// y up, z forward, x right; a positive rotation about up turns +z towards +x. Euler angles are
/// degrees applied z, then x, then y.
///
/// The world matrix is cached: a query recomputes it only when the local values of this transform
/// or of an ancestor, or the chain of parents, differ (bit for bit) from those it was built from.
/// So the public local fields may be written freely, and repeated queries cost a comparison per
/// level. Single-threaded, like the rest of the scene.
class Transform {
 public:
  explicit Transform(SceneObject& owner) : owner_(&owner) {}
  virtual ~Transform() = default;
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  [[nodiscard]] SceneObject& sceneObject() const { return *owner_; }
  [[nodiscard]] Transform* parent() const;
  /// Re-parents the owner; with worldPositionStays the world pose is kept.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  [[nodiscard]] int childCount() const;
  [[nodiscard]] Transform* GetChild(int index) const;
  [[nodiscard]] int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsLastSibling();

  glm::vec3 localPosition{0.0f};
  glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 localScale{1.0f};

  [[nodiscard]] glm::vec3 position() const;
  void SetPosition(const glm::vec3& world);
  [[nodiscard]] glm::quat rotation() const;
  void SetRotation(const glm::quat& world);
  void SetPositionAndRotation(const glm::vec3& p, const glm::quat& r);
  [[nodiscard]] glm::vec3 eulerAngles() const;
  void SetEulerAngles(const glm::vec3& degrees);
  [[nodiscard]] glm::vec3 localEulerAngles() const;
  void SetLocalEulerAngles(const glm::vec3& degrees);
  [[nodiscard]] glm::vec3 lossyScale() const;

  [[nodiscard]] glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
  [[nodiscard]] glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
  [[nodiscard]] glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }

  [[nodiscard]] glm::mat4 localMatrix() const;
  [[nodiscard]] glm::mat4 localToWorldMatrix() const { return World(); }
  [[nodiscard]] glm::mat4 worldToLocalMatrix() const;
  /// Changes (to a value never handed out before) whenever the world pose or scale may have
  /// changed: callers that keep something built from the world pose compare stamps, not poses.
  [[nodiscard]] uint64_t worldStamp() const {
    World();
    return stamp_;
  }
  [[nodiscard]] glm::vec3 TransformPoint(const glm::vec3& p) const;
  [[nodiscard]] glm::vec3 InverseTransformPoint(const glm::vec3& p) const;
  [[nodiscard]] glm::vec3 TransformDirection(const glm::vec3& d) const { return rotation() * d; }
  [[nodiscard]] glm::vec3 InverseTransformDirection(const glm::vec3& d) const {
    return glm::inverse(rotation()) * d;
  }
  void Translate(const glm::vec3& worldDelta) { SetPosition(position() + worldDelta); }
  void Rotate(const glm::vec3& eulerDegrees);
  void LookAt(const glm::vec3& worldTarget, const glm::vec3& worldUp = {0, 1, 0});
  /// Resets position, rotation and scale to the identity.
  void ResetLocal();
  /// While one lives, a transform whose world matrix was checked once is not checked again: for
  /// passes over many transforms with shared ancestors that change no transform in between (the
  /// physics step looking at its static colliders). Scopes nest.
  class CheckOnceScope {
   public:
    CheckOnceScope();
    ~CheckOnceScope();
    CheckOnceScope(const CheckOnceScope&) = delete;
    CheckOnceScope& operator=(const CheckOnceScope&) = delete;

   private:
    uint64_t outer_;
  };

  /// Whether this is a UI rectangle (RectTransform): a type test cheap enough for per-frame walks.
  [[nodiscard]] bool isRectTransform() const { return isRect_; }

 protected:
  struct RectKind {};
  Transform(SceneObject& owner, RectKind) : owner_(&owner), isRect_(true) {}

 private:
  /// The cached world matrix, brought up to date first.
  const glm::mat4& World() const;

  SceneObject* owner_;
  bool isRect_ = false;
  // What the cached world matrix was built from; stamp 0: nothing cached. Every rebuild takes a
  // new stamp from one counter, so a child sees any change of its parent's matrix (and a new
  // parent at a dead one's address) by the stamp alone.
  mutable glm::mat4 world_{1.0f}, inverse_{1.0f};
  mutable glm::quat worldRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  mutable glm::vec3 worldScale_{1.0f};
  mutable glm::vec3 builtPosition_{0.0f}, builtScale_{1.0f};
  mutable glm::quat builtRotation_{1.0f, 0.0f, 0.0f, 0.0f};
  mutable const Transform* builtParent_ = nullptr;
  mutable uint64_t builtParentStamp_ = 0, stamp_ = 0, inverseStamp_ = 0, checkedInScope_ = 0;
};

/// Rotation of Euler angles in degrees, applied z, then x, then y.
glm::quat EulerToQuat(const glm::vec3& degrees);
/// Euler angles in degrees (each in [0, 360)) of a rotation, the inverse of EulerToQuat.
glm::vec3 QuatToEuler(const glm::quat& q);
/// The rotation whose forward is `forward` and whose up is as close to `up` as possible; the
/// identity for a zero forward.
glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up = {0, 1, 0});

}  // namespace platform
