#pragma once
#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/Transform.h"

/// Vector helpers in the engine's conventions (left-handed, y up, z forward; see Transform.h).
/// Zero-length inputs give a defined result instead of NaNs.
namespace platform::VectorMath {

inline constexpr float kEpsilon = 1e-5f;

/// The part of `v` along `direction` (any length); zero when the direction is zero.
inline glm::vec3 Project(const glm::vec3& v, const glm::vec3& direction) {
  const float len2 = glm::dot(direction, direction);
  return len2 < kEpsilon * kEpsilon ? glm::vec3(0.0f) : direction * (glm::dot(v, direction) / len2);
}

/// `v` without its part along the plane's normal (any length).
inline glm::vec3 ProjectOnPlane(const glm::vec3& v, const glm::vec3& planeNormal) {
  return v - Project(v, planeNormal);
}

/// Moves `current` straight towards `target` by at most `maxDistance`.
inline glm::vec3 MoveTowards(const glm::vec3& current, const glm::vec3& target, float maxDistance) {
  const glm::vec3 d = target - current;
  const float len = glm::length(d);
  if (len <= maxDistance || len == 0.0f) return target;
  return current + d / len * maxDistance;
}

/// Turns `current` towards `target` by at most `maxRadians` and changes its length towards the
/// target's length by at most `maxLengthDelta`. When either is (almost) zero there is no direction
/// to turn through and the vector moves straight towards the target instead.
inline glm::vec3 RotateTowards(const glm::vec3& current, const glm::vec3& target, float maxRadians, float maxLengthDelta) {
  const float curLen = glm::length(current), tgtLen = glm::length(target);
  if (curLen <= kEpsilon || tgtLen <= kEpsilon) return MoveTowards(current, target, maxLengthDelta);
  const glm::vec3 from = current / curLen, to = target / tgtLen;
  const float dot = glm::dot(from, to);
  if (dot > 1.0f - kEpsilon) return MoveTowards(current, target, maxLengthDelta);
  glm::vec3 axis;
  float angle;
  if (dot < -1.0f + kEpsilon) {
    // Opposite directions: any perpendicular axis turns one into the other.
    axis = glm::cross(from, std::abs(from.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0));
    angle = maxRadians;
  } else {
    axis = glm::cross(from, to);
    angle = std::min(maxRadians, std::acos(dot));
  }
  const glm::vec3 turned = glm::angleAxis(angle, glm::normalize(axis)) * from;
  const float delta = tgtLen - curLen;
  const float len = delta > 0 ? curLen + std::min(delta, maxLengthDelta) : curLen - std::min(-delta, maxLengthDelta);
  return turned * len;
}

/// The rotation that looks along `forward` with `up` as close to its up as possible; the identity
/// when `forward` is zero.
inline glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up = {0, 1, 0}) {
  if (glm::dot(forward, forward) < kEpsilon * kEpsilon) return glm::quat(1, 0, 0, 0);
  return platform::LookRotation(forward, glm::dot(up, up) < kEpsilon * kEpsilon ? glm::vec3(0, 1, 0) : up);
}

/// Linear interpolation with the factor clamped to 0..1.
inline float Lerp(float a, float b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }
inline glm::vec3 Lerp(const glm::vec3& a, const glm::vec3& b, float t) { return a + (b - a) * std::clamp(t, 0.0f, 1.0f); }
/// Normalised linear interpolation of rotations along the shorter way, factor clamped to 0..1.
inline glm::quat Lerp(const glm::quat& a, const glm::quat& b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  const glm::quat end = glm::dot(a, b) < 0 ? -b : b;
  const glm::quat q(a.w + (end.w - a.w) * t, a.x + (end.x - a.x) * t, a.y + (end.y - a.y) * t, a.z + (end.z - a.z) * t);
  return glm::normalize(q);
}

/// Nlerp under its usual name; the same as the rotation `Lerp`.
inline glm::quat Nlerp(const glm::quat& a, const glm::quat& b, float t) { return Lerp(a, b, t); }

/// The angle in degrees between `from` and `to` (0..180); zero when either is (almost) zero.
inline float Angle(const glm::vec3& from, const glm::vec3& to) {
  const float len = std::sqrt(glm::dot(from, from) * glm::dot(to, to));
  if (len < kEpsilon * kEpsilon) return 0.0f;
  return glm::degrees(std::acos(std::clamp(glm::dot(from, to) / len, -1.0f, 1.0f)));
}

/// The angle in degrees from `from` to `to`, positive when the turn is clockwise looking down
/// `axis` (a positive turn about up takes +z towards +x), in -180..180.
inline float SignedAngle(const glm::vec3& from, const glm::vec3& to, const glm::vec3& axis) {
  const float a = Angle(from, to);
  return glm::dot(axis, glm::cross(from, to)) < 0.0f ? -a : a;
}

/// The 2D signed angle in degrees from `from` to `to`, counter-clockwise positive (x right, y up),
/// in -180..180; zero when either is zero.
inline float SignedAngle(const glm::vec2& from, const glm::vec2& to) {
  if (glm::dot(from, from) < kEpsilon * kEpsilon || glm::dot(to, to) < kEpsilon * kEpsilon) return 0.0f;
  return glm::degrees(std::atan2(from.x * to.y - from.y * to.x, glm::dot(from, to)));
}

/// Critically damped approach of `target`: reaches it in about `smoothTime` seconds without
/// overshooting, at most `maxSpeed` units a second. `velocity` carries state between calls.
inline glm::vec3 SmoothDamp(const glm::vec3& current, glm::vec3 target, glm::vec3& velocity, float smoothTime,
                            float maxSpeed, float deltaTime) {
  if (deltaTime <= 0.0f) return current;
  smoothTime = std::max(1e-4f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * deltaTime;
  const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  glm::vec3 change = current - target;
  const glm::vec3 originalTarget = target;
  const float maxChange = maxSpeed * smoothTime;
  const float changeLen = glm::length(change);
  if (changeLen > maxChange && changeLen > 0.0f) change *= maxChange / changeLen;
  target = current - change;
  const glm::vec3 temp = (velocity + omega * change) * deltaTime;
  velocity = (velocity - omega * temp) * decay;
  glm::vec3 out = target + (change + temp) * decay;
  // Never step past the target.
  if (glm::dot(originalTarget - current, out - originalTarget) > 0.0f) {
    out = originalTarget;
    velocity = (out - originalTarget) / deltaTime;
  }
  return out;
}

/// The scalar form of the vector `SmoothDamp`.
inline float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed, float deltaTime) {
  glm::vec3 v(velocity, 0, 0);
  const float out = SmoothDamp(glm::vec3(current, 0, 0), glm::vec3(target, 0, 0), v, smoothTime, maxSpeed, deltaTime).x;
  velocity = v.x;
  return out;
}

}  // namespace platform::VectorMath
