/*
 * Implements the hierarchy calls, the cached world pose and the Euler and look-at conversions of
 * Transform. The tree itself is kept by the SceneObject owners, so parent, child and sibling calls
 * go through owner_. World-space conversions rest on World(), which refreshes the ancestors first
 * and then reuses or rebuilds this transform's matrix, rotation and scale together. World-space
 * setters convert through the parent and store only local values; the next query notices the
 * difference by comparison, so nothing has to be marked dirty.
 */
#include "platform/core/Transform.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/SceneObject.h"

namespace platform {

Transform* Transform::parent() const {
  SceneObject* p = owner_->parent();
  return p ? &p->transform() : nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
  owner_->SetParent(parent ? &parent->sceneObject() : nullptr, worldPositionStays);
}

int Transform::childCount() const { return static_cast<int>(owner_->children().size()); }

Transform* Transform::GetChild(int index) const {
  const auto& ch = owner_->children();
  if (index < 0 || index >= static_cast<int>(ch.size())) return nullptr;
  return &ch[static_cast<size_t>(index)]->transform();
}

int Transform::GetSiblingIndex() const {
  SceneObject* p = owner_->parent();
  if (!p) return 0;
  const auto& ch = p->children();
  for (size_t i = 0; i < ch.size(); ++i)
    if (ch[i].get() == owner_) return static_cast<int>(i);
  return 0;
}

// Moves the owner within its parent's child list; a root is left alone. The index is the final
// position: with children A, B, C, D, moving A to 2 gives B, C, A, D. The clamp's upper bound is
// the end of the list once the owner has been taken out, so the insert stays in range.
void Transform::SetSiblingIndex(int index) {
  SceneObject* p = owner_->parent();
  if (!p) return;
  auto& ch = p->children_;
  int from = GetSiblingIndex();
  index = std::clamp(index, 0, static_cast<int>(ch.size()) - 1);
  auto item = std::move(ch[static_cast<size_t>(from)]);
  ch.erase(ch.begin() + from);
  ch.insert(ch.begin() + index, std::move(item));
}

void Transform::SetAsLastSibling() { SetSiblingIndex(childCount() > 0 ? 1 << 30 : 0); }

glm::mat4 Transform::localMatrix() const {
  glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition);
  m *= glm::mat4_cast(localRotation);
  return glm::scale(m, localScale);
}

namespace {
// Shared by all transforms and incremented before use, so the first stamp is 1 and 0 stays free to
// mean nothing cached.
uint64_t nextStamp = 0;
uint64_t lastScope = 0, activeScope = 0;  // 0: no check-once scope

// Compares representations, not values: a NaN matches the same NaN and does not force a rebuild on
// every query, while 0.0 and -0.0 differ, which costs only a needless rebuild.
template <class T>
bool SameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}
}  // namespace

// Each scope takes a fresh number, so marks left on transforms by an ended scope never match a
// later one. The destructor brings back the outer number, so scopes must end in reverse order.
Transform::CheckOnceScope::CheckOnceScope() : outer_(activeScope) { activeScope = ++lastScope; }
Transform::CheckOnceScope::~CheckOnceScope() { activeScope = outer_; }

const glm::mat4& Transform::World() const {
  if (activeScope != 0 && checkedInScope_ == activeScope && stamp_ != 0) return world_;
  checkedInScope_ = activeScope;
  const Transform* p = parent();
  // The parent must be refreshed before its stamp is read; the recursion also makes its
  // worldRotation_ and worldScale_ current for the rebuild below.
  const glm::mat4* parentWorld = p ? &p->World() : nullptr;
  const uint64_t parentStamp = p ? p->stamp_ : 0;
  if (stamp_ != 0 && p == builtParent_ && parentStamp == builtParentStamp_ && SameBits(localPosition, builtPosition_) &&
      SameBits(localRotation, builtRotation_) && SameBits(localScale, builtScale_))
    return world_;
  world_ = parentWorld ? *parentWorld * localMatrix() : localMatrix();
  worldRotation_ = p ? p->worldRotation_ * localRotation : localRotation;
  // Multiplied axis by axis, so it leaves out the skew that world_ holds for a rotated child under
  // a non-uniformly scaled parent.
  worldScale_ = p ? p->worldScale_ * localScale : localScale;
  builtParent_ = p;
  builtParentStamp_ = parentStamp;
  builtPosition_ = localPosition;
  builtRotation_ = localRotation;
  builtScale_ = localScale;
  stamp_ = ++nextStamp;
  return world_;
}

glm::mat4 Transform::worldToLocalMatrix() const {
  const glm::mat4& world = World();
  // The inverse is computed on demand and kept until World() takes a new stamp, hence the World()
  // call before this comparison.
  if (inverseStamp_ != stamp_) {
    inverse_ = glm::inverse(world);
    inverseStamp_ = stamp_;
  }
  return inverse_;
}

glm::vec3 Transform::position() const {
  Transform* p = parent();
  return p ? glm::vec3(p->World() * glm::vec4(localPosition, 1.0f)) : localPosition;
}

void Transform::SetPosition(const glm::vec3& world) {
  Transform* p = parent();
  localPosition = p ? glm::vec3(p->worldToLocalMatrix() * glm::vec4(world, 1.0f)) : world;
}

glm::quat Transform::rotation() const {
  World();
  return worldRotation_;
}

void Transform::SetRotation(const glm::quat& world) {
  Transform* p = parent();
  // World rotation is parent * local, so the parent's turn is undone from the left; normalizing
  // keeps rounding errors from building up.
  localRotation = p ? glm::normalize(glm::inverse(p->rotation()) * world) : world;
}

void Transform::SetPositionAndRotation(const glm::vec3& pos, const glm::quat& rot) {
  SetPosition(pos);
  SetRotation(rot);
}

glm::vec3 Transform::eulerAngles() const { return QuatToEuler(rotation()); }
void Transform::SetEulerAngles(const glm::vec3& degrees) { SetRotation(EulerToQuat(degrees)); }
glm::vec3 Transform::localEulerAngles() const { return QuatToEuler(localRotation); }
void Transform::SetLocalEulerAngles(const glm::vec3& degrees) { localRotation = EulerToQuat(degrees); }

glm::vec3 Transform::lossyScale() const {
  World();
  return worldScale_;
}

glm::vec3 Transform::TransformPoint(const glm::vec3& p) const { return glm::vec3(World() * glm::vec4(p, 1.0f)); }

glm::vec3 Transform::InverseTransformPoint(const glm::vec3& p) const {
  return glm::vec3(worldToLocalMatrix() * glm::vec4(p, 1.0f));
}

void Transform::Rotate(const glm::vec3& eulerDegrees) {
  localRotation = glm::normalize(localRotation * EulerToQuat(eulerDegrees));
}

void Transform::LookAt(const glm::vec3& worldTarget, const glm::vec3& worldUp) {
  glm::vec3 dir = worldTarget - position();
  if (glm::dot(dir, dir) < 1e-12f) return;
  SetRotation(LookRotation(dir, worldUp));
}

void Transform::ResetLocal() {
  localPosition = glm::vec3(0.0f);
  localRotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
  localScale = glm::vec3(1.0f);
}

glm::quat EulerToQuat(const glm::vec3& d) {
  const glm::vec3 r = glm::radians(d);
  glm::quat qx = glm::angleAxis(r.x, glm::vec3(1, 0, 0));
  glm::quat qy = glm::angleAxis(r.y, glm::vec3(0, 1, 0));
  glm::quat qz = glm::angleAxis(r.z, glm::vec3(0, 0, 1));
  return qy * qx * qz;
}

glm::vec3 QuatToEuler(const glm::quat& qIn) {
  // Inverse of qy * qx * qz: read the angles off the rotation matrix. Double precision and atan2
  // for x keep the angles exact close to the poles, where asin and float entries lose degrees.
  const glm::dmat3 m = glm::mat3_cast(glm::normalize(glm::dquat(qIn)));
  // m[col][row]; R = Ry * Rx * Rz, so R[2][1] (row 1, col 2) = -sin(x) and |cos(x)| = |(R02, R22)|.
  const double sx = std::clamp(-m[2][1], -1.0, 1.0);
  const double cx = std::hypot(m[2][0], m[2][2]);
  const double x = std::atan2(sx, cx);
  double y, z;
  // Both atan2 calls rely on the shared factor cos(x) being clear of zero. As cx is never
  // negative, x lies in -90..90 before wrapping, so the angles (100, 0, 0) come back as (80, 180,
  // 180), which is the same rotation.
  if (cx > 1e-9) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Gimbal lock: put all of the remaining turn into y.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  const double radians[3] = {x, y, z};
  glm::vec3 e;
  for (int i = 0; i < 3; ++i) {
    double d = std::fmod(glm::degrees(radians[i]), 360.0);
    if (d < 0) d += 360.0;
    e[i] = static_cast<float>(d);
    if (e[i] >= 360.0f) e[i] = 0.0f;  // a hair below a full turn rounds up to it in float
  }
  return e;
}

glm::quat LookRotation(const glm::vec3& forward, const glm::vec3& up) {
  // The negated comparison also sends a NaN length to this exit.
  if (!(glm::dot(forward, forward) > 1e-12f)) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);  // no direction
  glm::vec3 f = glm::normalize(forward);
  glm::vec3 r = glm::cross(up, f);
  if (glm::dot(r, r) < 1e-12f) {
    // Forward parallel to up: any right axis works; pick one that keeps the result stable.
    r = glm::cross(glm::vec3(0, 0, 1), f);
    if (glm::dot(r, r) < 1e-12f) r = glm::cross(glm::vec3(1, 0, 0), f);
  }
  r = glm::normalize(r);
  // In this order f = +z and r = +x give u = +y, so the columns form a proper rotation.
  glm::vec3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);  // columns: right, up, forward
  return glm::normalize(glm::quat_cast(m));
}

}  // namespace platform
