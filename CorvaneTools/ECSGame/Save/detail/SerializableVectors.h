/*
 * Converts between glm's vector and quaternion types and plain float records. A value enters
 * through an explicit constructor and leaves through ToVector or ToQuaternion, copied component by
 * component with no normalising. Each record lists its fields to Boost.Describe after its
 * definition, so a new field must be added there to be seen by reflection.
 */
#pragma once
#include <boost/describe.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <string>

namespace CorvaneTools::ECSGame {

/// Plain vector records that saved components may use as field types.
struct SerializableVector2 {
  float x = 0;
  float y = 0;

  SerializableVector2() = default;
  SerializableVector2(float x, float y) : x(x), y(y) {}
  explicit SerializableVector2(const glm::vec2& v) : x(v.x), y(v.y) {}
  [[nodiscard]] glm::vec2 ToVector() const { return {x, y}; }
  /// "[x, y]"
  [[nodiscard]] std::string ToString() const;
};
BOOST_DESCRIBE_STRUCT(SerializableVector2, (), (x, y))

struct SerializableVector3 {
  float x = 0;
  float y = 0;
  float z = 0;

  SerializableVector3() = default;
  SerializableVector3(float x, float y, float z) : x(x), y(y), z(z) {}
  explicit SerializableVector3(const glm::vec3& v) : x(v.x), y(v.y), z(v.z) {}
  [[nodiscard]] glm::vec3 ToVector() const { return {x, y, z}; }
  /// "[x, y, z]"
  [[nodiscard]] std::string ToString() const;
};
BOOST_DESCRIBE_STRUCT(SerializableVector3, (), (x, y, z))

struct SerializableQuaternion {
  float x = 0;
  float y = 0;
  float z = 0;
  // Zero by default, so a default record is not the identity rotation, which needs w = 1.
  float w = 0;

  SerializableQuaternion() = default;
  SerializableQuaternion(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}
  explicit SerializableQuaternion(const glm::quat& q) : x(q.x), y(q.y), z(q.z), w(q.w) {}
  // w goes first because glm's constructor takes (w, x, y, z), while the record keeps it last.
  [[nodiscard]] glm::quat ToQuaternion() const { return glm::quat(w, x, y, z); }
};
BOOST_DESCRIBE_STRUCT(SerializableQuaternion, (), (x, y, z, w))

}  // namespace CorvaneTools::ECSGame
