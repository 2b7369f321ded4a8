#include "game/boats/SinkingPiece.h"

#include <glm/gtc/quaternion.hpp>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

namespace Keelhart {

void SinkingPiece::OnEnable() {
  position_ = transform().position();
  rotation_ = transform().rotation();
  velocity_ = glm::vec3(0.0f);
  startY_ = position_.y;
}

void SinkingPiece::Update() {
  const float dt = sceneObject().engine().deltaTime();
  velocity_.y -= sinkAcceleration * dt;
  position_ += velocity_ * dt;
  // Nose down about its own right axis: positive pitch turns forward towards down.
  rotation_ = rotation_ * glm::angleAxis(glm::radians(pitchSpeed * dt), glm::vec3(1, 0, 0));
  transform().SetPositionAndRotation(position_, rotation_);
  if (startY_ - position_.y > hideDepth) sceneObject().SetActive(false);
}

}  // namespace Keelhart
