#pragma once
#include <glm/glm.hpp>

namespace platform {
class Collider;
class SceneObject;
}  // namespace platform

namespace Keelhart {

class Obstacle;

/// What the bot reads of the world: flat vectors on the water plane, the boats' motion, and probes
/// of the physics world for banks and obstacles at hull height.
namespace autoplay {

[[nodiscard]] inline glm::vec3 Flat(const glm::vec3& v) { return {v.x, 0.0f, v.z}; }
/// The flattened direction of `v`, or `fallback` for a vertical or zero one.
[[nodiscard]] glm::vec3 FlatUnit(const glm::vec3& v, const glm::vec3& fallback = {0, 0, 1});
/// Degrees to turn `from` to `to` about up; positive turns towards the right.
[[nodiscard]] float TurnDegrees(const glm::vec3& from, const glm::vec3& to);
[[nodiscard]] glm::vec3 ClampLength(const glm::vec3& v, float max);

[[nodiscard]] glm::vec3 VelocityOf(const platform::SceneObject& o);
[[nodiscard]] float YawRateDegrees(const platform::SceneObject& o);

/// The obstacle a collider belongs to, or null.
[[nodiscard]] const Obstacle* ObstacleOf(const platform::Collider& c);
/// Whether a bank or an obstacle stands within `radius` of a point of the water, at hull height:
/// a flat probe, so that the river bed under the keel does not count.
[[nodiscard]] bool SolidNear(const glm::vec3& waterPoint, float radius);
/// An obstacle (not a bank) inside the box of a hull swept `length` metres on along `course` from
/// `from`, or null.
[[nodiscard]] const Obstacle* ObstacleInSweep(const glm::vec3& from, const glm::vec3& course, float halfBeam, float length);
/// Whether anything that does not move (a bank or an obstacle) lies in that box.
[[nodiscard]] bool SolidInSweep(const glm::vec3& from, const glm::vec3& course, float halfBeam, float length);
/// Whether the segment a-b (ship-local x, z) passes through the rectangle |x| < hx, |z| < hz.
[[nodiscard]] bool Crosses(glm::vec2 a, glm::vec2 b, float hx, float hz);

}  // namespace autoplay
}  // namespace Keelhart
