#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/Component.h"

namespace platform {

class PhysicsWorld;
namespace detail {
struct BodyRecord;
}

enum class ForceMode {
  Force,           ///< newtons, over the next step
  Acceleration,    ///< metres per second squared over the next step, mass ignored
  Impulse,         ///< newton-seconds, at once
  VelocityChange,  ///< metres per second, at once, mass ignored
};

/// A rigid body simulated by the PhysicsWorld of its engine. Its shape is made of the colliders on
/// its object and below it. Settings made while the body is out of the simulation (disabled, no
/// world yet) are kept and applied when it joins.
class Rigidbody : public Component {
 public:
  ~Rigidbody() override;

  [[nodiscard]] float mass() const { return mass_; }
  void SetMass(float mass);
  /// Linear damping per second (0: none).
  [[nodiscard]] float drag() const { return drag_; }
  void SetDrag(float drag);
  [[nodiscard]] float angularDrag() const { return angularDrag_; }
  void SetAngularDrag(float drag);
  [[nodiscard]] bool useGravity() const { return useGravity_; }
  void SetUseGravity(bool use);
  /// A kinematic body is moved only by its transform (or SetPosition/SetRotation) and pushes
  /// dynamic bodies without being pushed; switching is allowed at any time.
  [[nodiscard]] bool isKinematic() const { return kinematic_; }
  void SetKinematic(bool kinematic);
  [[nodiscard]] bool freezeRotation() const { return freezeRotation_; }
  void SetFreezeRotation(bool freeze);

  /// While on (the default), a dynamic body's transform is drawn between its last two physics
  /// states by the engine's fixed-step fraction, so that it moves smoothly at any frame rate; in
  /// the fixed steps and their callbacks the transform holds the physics state. position(),
  /// rotation() and velocity() always give the physics state. Kinematic bodies that follow their
  /// transform are not interpolated (see MovePosition).
  [[nodiscard]] bool interpolation() const { return interpolation_; }
  void SetInterpolation(bool on);

  [[nodiscard]] glm::vec3 velocity() const;
  void SetVelocity(const glm::vec3& v);
  /// Radians per second about each world axis.
  [[nodiscard]] glm::vec3 angularVelocity() const;
  void SetAngularVelocity(const glm::vec3& w);

  [[nodiscard]] glm::vec3 position() const;
  /// Teleports the body (and its transform) to a world position; an interpolated body shows the
  /// new position at once, without gliding there.
  void SetPosition(const glm::vec3& p);
  [[nodiscard]] glm::quat rotation() const;
  /// Teleports the body (and its transform) to a world rotation.
  void SetRotation(const glm::quat& q);

  /// A kinematic body goes there in the next step, pushing what is in the way with the speed of
  /// the move, and is drawn interpolated like a dynamic body until its transform is moved
  /// directly again. A dynamic body is teleported (SetPosition/SetRotation).
  void MovePosition(const glm::vec3& p);
  void MoveRotation(const glm::quat& q);

  void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
  /// A force applied at a world point, which also turns the body.
  void AddForceAtPosition(const glm::vec3& force, const glm::vec3& point, ForceMode mode = ForceMode::Force);
  void AddTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);

  /// True while the body takes part in the simulation.
  [[nodiscard]] bool isSimulated() const { return record_ != nullptr; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class PhysicsWorld;
  float mass_ = 1.0f, drag_ = 0.0f, angularDrag_ = 0.05f;
  bool useGravity_ = true, kinematic_ = false, freezeRotation_ = false, interpolation_ = true;
  // Kept while out of the simulation.
  glm::vec3 velocity_{0.0f}, angularVelocity_{0.0f};
  detail::BodyRecord* record_ = nullptr;
};

}  // namespace platform
