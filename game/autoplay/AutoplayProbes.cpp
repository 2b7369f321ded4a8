/*
 * Answers the bot's geometric questions without keeping state. The vector helpers drop height, so
 * the maths runs on the water plane. The solid probes gather colliders with a thin box at a fixed
 * height and then filter them by owner, while the segment test is pure arithmetic.
 */
#include "game/autoplay/AutoplayProbes.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "game/autoplay/AutoplayTuning.h"
#include "game/boats/Obstacle.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace Keelhart::autoplay {

using namespace AutoplayTuning;

glm::vec3 FlatUnit(const glm::vec3& v, const glm::vec3& fallback) {
  const glm::vec3 f = Flat(v);
  const float l = glm::length(f);
  return l > 1e-5f ? f / l : fallback;
}

float TurnDegrees(const glm::vec3& from, const glm::vec3& to) {
  const glm::vec3 a = Flat(from), b = Flat(to);
  // The cross product's y carries the sine and the dot product the cosine, so lengths cancel: from
  // +z to +x gives +90. A zero vector gives 0.
  return glm::degrees(std::atan2(glm::cross(a, b).y, glm::dot(a, b)));
}

glm::vec3 ClampLength(const glm::vec3& v, float max) {
  const float l = glm::length(v);
  return l > max ? v * (max / l) : v;
}

glm::vec3 VelocityOf(const platform::SceneObject& o) {
  const auto* rb = o.GetComponent<platform::Rigidbody>();
  return rb ? rb->velocity() : glm::vec3(0.0f);
}

float YawRateDegrees(const platform::SceneObject& o) {
  const auto* rb = o.GetComponent<platform::Rigidbody>();
  return rb ? glm::degrees(rb->angularVelocity().y) : 0.0f;
}

const Obstacle* ObstacleOf(const platform::Collider& c) {
  if (const Obstacle* o = c.GetComponent<Obstacle>()) return o;
  // A collider without its own Obstacle may be one part of a body that carries it.
  if (const platform::Rigidbody* rb = c.attachedRigidbody()) return rb->GetComponent<Obstacle>();
  return nullptr;
}

namespace {

/// Banks and obstacles (floating logs included), not the boats.
bool InTheWay(const platform::Collider& c) { return !c.attachedRigidbody() || ObstacleOf(c); }

std::vector<platform::Collider*> InSweep(const glm::vec3& from, const glm::vec3& course, float halfBeam, float length) {
  // The box starts at `from` and reaches only ahead, so its centre lies half the length along;
  // `course` must be a flat unit vector.
  const glm::vec3 centre(from.x + course.x * length * 0.5f, kProbeHeight, from.z + course.z * length * 0.5f);
  const glm::quat rot = glm::angleAxis(std::atan2(course.x, course.z), glm::vec3(0, 1, 0));
  return platform::Physics::OverlapBox(centre, {halfBeam, kProbeHalfHeight, length * 0.5f}, rot);
}

}  // namespace

bool SolidNear(const glm::vec3& waterPoint, float radius) {
  const glm::vec3 centre(waterPoint.x, kProbeHeight, waterPoint.z);
  // The box is square to the world axes, so its corners reach about 1.41 times the radius.
  for (platform::Collider* c : platform::Physics::OverlapBox(centre, {radius, kProbeHalfHeight, radius}, glm::quat(1, 0, 0, 0)))
    if (InTheWay(*c)) return true;
  return false;
}

const Obstacle* ObstacleInSweep(const glm::vec3& from, const glm::vec3& course, float halfBeam, float length) {
  for (platform::Collider* c : InSweep(from, course, halfBeam, length))
    if (const Obstacle* o = ObstacleOf(*c)) return o;
  return nullptr;
}

bool SolidInSweep(const glm::vec3& from, const glm::vec3& course, float halfBeam, float length) {
  for (platform::Collider* c : InSweep(from, course, halfBeam, length))
    if (InTheWay(*c)) return true;
  return false;
}

bool Crosses(glm::vec2 a, glm::vec2 b, float hx, float hz) {
  float t0 = 0, t1 = 1;
  const glm::vec2 d = b - a;
  // Clips the segment against four sides, keeping the stretch t0 to t1 still inside. From (-4, 0)
  // to (4, 0) with hx 2, the x sides give 0.25 and 0.75, so it crosses.
  const float p[4] = {-d.x, d.x, -d.y, d.y};
  const float q[4] = {a.x + hx, hx - a.x, a.y + hz, hz - a.y};
  for (int i = 0; i < 4; ++i) {
    if (std::abs(p[i]) < 1e-6f) {
      // Parallel to this side: the segment is wholly in or out, and running along the edge counts
      // as out.
      if (q[i] <= 0) return false;
      continue;
    }
    const float t = q[i] / p[i];
    if (p[i] < 0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
    if (t0 >= t1) return false;
  }
  return true;
}

}  // namespace Keelhart::autoplay
