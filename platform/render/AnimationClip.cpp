/*
 * Stores keyframe curves and writes their values at a given time onto a tree of scene objects. The
 * public key methods all funnel into AddKey, which keeps each curve's keys sorted by time, and
 * Evaluate depends on that order for its search. Sample does not loop or bounce, it only holds the
 * end keys, so callers turn played time into clip time with WrapTime first.
 */
#include "platform/render/AnimationClip.h"

#include <algorithm>
#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/render/AlphaTarget.h"

namespace platform {
namespace {

// Before the first key and after the last one the end value holds. In between, the value blends
// the two neighbouring keys: with keys at 0 s and 2 s, t = 0.5 gives f = 0.25.
glm::vec4 Evaluate(const AnimationClip::Curve& c, float t) {
  const auto& k = c.keys;
  if (k.empty()) return glm::vec4(0.0f);
  if (t <= k.front().time) return k.front().value;
  if (t >= k.back().time) return k.back().value;
  auto hi = std::upper_bound(k.begin(), k.end(), t, [](float v, const AnimationClip::Key& key) { return v < key.time; });
  auto lo = hi - 1;
  const float span = hi->time - lo->time;
  const float f = span > 0.0f ? (t - lo->time) / span : 1.0f;
  if (c.property == ClipProperty::LocalRotation) {
    // The glm::quat constructor takes w first, while keys store x, y, z, w.
    glm::quat a(lo->value.w, lo->value.x, lo->value.y, lo->value.z), b(hi->value.w, hi->value.x, hi->value.y, hi->value.z);
    glm::quat q = glm::slerp(a, b, f);
    return {q.x, q.y, q.z, q.w};
  }
  return glm::mix(lo->value, hi->value, f);
}

}  // namespace

// A negative length_ means that no length was set. A clip without keys then has length 0.
float AnimationClip::length() const {
  if (length_ >= 0.0f) return length_;
  float last = 0.0f;
  for (const auto& c : curves_)
    if (!c.keys.empty()) last = std::max(last, c.keys.back().time);
  return last;
}

void AnimationClip::AddKey(const std::string& path, ClipProperty property, float time, const glm::vec4& value) {
  // A NaN time compares false with everything and would break the sorted order.
  if (!std::isfinite(time)) return;
  auto it = std::find_if(curves_.begin(), curves_.end(),
                         [&](const Curve& c) { return c.path == path && c.property == property; });
  if (it == curves_.end()) {
    curves_.push_back({path, property, {}});
    it = curves_.end() - 1;
  }
  auto& keys = it->keys;
  // A key goes after those of equal time, so two keys at one time inside a curve make a step whose
  // later-added value holds from that time on.
  auto pos = std::upper_bound(keys.begin(), keys.end(), time, [](float v, const Key& k) { return v < k.time; });
  keys.insert(pos, Key{time, value});
}

void AnimationClip::AddPositionKey(const std::string& path, float time, const glm::vec3& p) {
  AddKey(path, ClipProperty::LocalPosition, time, glm::vec4(p, 0.0f));
}

void AnimationClip::AddRotationKey(const std::string& path, float time, const glm::quat& q) {
  glm::quat n = glm::normalize(q);
  AddKey(path, ClipProperty::LocalRotation, time, {n.x, n.y, n.z, n.w});
}

void AnimationClip::AddEulerKey(const std::string& path, float time, const glm::vec3& degrees) {
  AddRotationKey(path, time, EulerToQuat(degrees));
}

void AnimationClip::AddScaleKey(const std::string& path, float time, const glm::vec3& s) {
  AddKey(path, ClipProperty::LocalScale, time, glm::vec4(s, 0.0f));
}

void AnimationClip::AddAlphaKey(const std::string& path, float time, float alpha) {
  AddKey(path, ClipProperty::ColorAlpha, time, glm::vec4(alpha, 0.0f, 0.0f, 0.0f));
}

float AnimationClip::WrapTime(float played) const {
  const float len = length();
  if (len <= 0.0f || !std::isfinite(played)) return 0.0f;
  switch (wrapMode) {
    case ClipWrapMode::Loop:
      // With a length of 2, a played time of 5 gives 1, and exactly 2 gives 0 again.
      return std::fmod(std::max(0.0f, played), len);
    case ClipWrapMode::PingPong: {
      // One cycle is there and back: with a length of 2, a played time of 3 is on the way back and
      // gives 4 - 3 = 1.
      const float t = std::fmod(std::max(0.0f, played), 2.0f * len);
      return t <= len ? t : 2.0f * len - t;
    }
    case ClipWrapMode::Once:
    case ClipWrapMode::ClampForever:
      break;
  }
  return std::clamp(played, 0.0f, len);
}

// Empty path parts are skipped, so "Arm//Hand" finds the same object as "Arm/Hand". A missing
// child ends the walk with null.
SceneObject* AnimationClip::Resolve(SceneObject& root, const std::string& path) {
  SceneObject* o = &root;
  size_t start = 0;
  while (o && start < path.size()) {
    size_t slash = path.find('/', start);
    std::string_view part(path.data() + start, (slash == std::string::npos ? path.size() : slash) - start);
    if (!part.empty()) o = o->FindChild(part);
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  return o;
}

// Paths are resolved again on every call, so changes to the hierarchy between calls take effect
// without any cache to refresh.
void AnimationClip::Sample(SceneObject& root, float time) const {
  for (const Curve& c : curves_) {
    SceneObject* o = Resolve(root, c.path);
    if (!o || o->isDestroyed() || c.keys.empty()) continue;
    const glm::vec4 v = Evaluate(c, time);
    Transform& t = o->transform();
    switch (c.property) {
      case ClipProperty::LocalPosition:
        t.localPosition = glm::vec3(v);
        break;
      case ClipProperty::LocalRotation:
        t.localRotation = glm::normalize(glm::quat(v.w, v.x, v.y, v.z));
        break;
      case ClipProperty::LocalScale:
        t.localScale = glm::vec3(v);
        break;
      case ClipProperty::ColorAlpha:
        // The alpha reaches each live component of the object that implements IAlphaTarget, so one
        // curve can fade several at once.
        for (const auto& comp : o->components())
          if (auto* a = dynamic_cast<IAlphaTarget*>(comp.get()); a && !comp->isDestroyed()) a->SetAlpha(v.x);
        break;
    }
  }
}

}  // namespace platform
