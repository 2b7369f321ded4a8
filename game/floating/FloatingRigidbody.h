#pragma once
#include <glm/glm.hpp>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/physics/Rigidbody.h"

namespace Keelhart {

class FloatingConfig;
class RiverWater;

/// Keeps a rigid body afloat on the river: buoyancy below a depth threshold, a tilt that follows
/// the waves, a smooth turn towards a requested heading, and sinking on request. Dynamic bodies do
/// this in the physics step; paused (kinematic) ones ride the waves in the frame step.
class FloatingRigidbody : public platform::Component {
 public:
  /// Vertical offset from the body's origin to the point whose depth is measured.
  float bottomOffset = -0.3f;
  /// Extra sample points whose water normals are added to the body's own.
  std::vector<platform::Ref<platform::SceneObject>> floatingOrigins;
  platform::Ref<platform::Rigidbody> rigidbody;
  /// (origin x, water height, origin z) from the last water update.
  glm::vec3 waterPoint{0.0f};
  /// Water height minus the measuring point's height; positive below the surface.
  float heightDelta = 0;
  bool underWater = false;
  glm::vec3 forwardVector{0, 0, 1};
  glm::vec3 desiredForward{0, 0, 1};
  /// Turn rate of forwardVector, radians per second.
  float RotationSpeed = 1;
  /// Smoothed surface normal used as the body's up; never normalised.
  glm::vec3 normal{0, 1, 0};
  glm::vec3 waterNormal{0, 1, 0};
  /// The river to float on; none: no water work.
  platform::Ref<RiverWater> riverWater;
  /// Largest change of `normal` per second, as a distance in vector space.
  float normalsSpeed = 0.15f;
  /// forwardVector projected onto the plane of `normal`: the forward of the applied rotation.
  glm::vec3 actualForward{0, 0, 1};
  bool sinking = false;

  /// Water height under the measuring point from the last update.
  [[nodiscard]] float WaterHeight() const { return waterHeight_; }
  [[nodiscard]] FloatingConfig* config() const;
  [[nodiscard]] float tensionForce() const;
  [[nodiscard]] float emersionHightThreshold() const;

  /// Refreshes the water sample under the body.
  void UpdateWaterPosition();
  /// Starts sinking; irreversible.
  void Sink() { sinking = true; }
  void SetDesiredForward(const glm::vec3& forw, float rotationSpeed);
  /// true: the body is dynamic; false: kinematic, moved only by this component.
  void SetPhysics(bool on);

  void Awake() override;
  void FixedUpdate() override;
  void Update() override;
  void OnDisable() override;

 private:
  /// Turns the heading, eases the normal towards the water's and applies the rotation.
  void UpdateRotation(float dt);
  [[nodiscard]] glm::vec3 SummedNormal() const;
  [[nodiscard]] platform::Rigidbody* Body();

  platform::Transform* _transform = nullptr;
  float waterHeight_ = 0;
  bool sampled_ = false;
  bool warnedNoConfig_ = false;
};

}  // namespace Keelhart
