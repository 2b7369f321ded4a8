/*
 * Builds the basic mesh of a canvas element, a plain coloured rectangle, and fades its tint over
 * time. PopulateMesh writes vertices with the untinted colour, while Update moves the tint
 * separately. HashUiState reports both, so a canvas comparing hashes can tell when the element
 * changed.
 */
#include "platform/ui/Graphic.h"

#include <algorithm>
#include <typeinfo>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Sprite.h"

namespace platform {

void VertexHelper::AddQuad(const UIVertex& bl, const UIVertex& tl, const UIVertex& tr, const UIVertex& br) {
  // Indices are relative to what is already stored: a second quad has base 4 and adds 4, 5, 6, 6,
  // 7, 4.
  auto base = static_cast<uint32_t>(vertices.size());
  vertices.push_back(bl);
  vertices.push_back(tl);
  vertices.push_back(tr);
  vertices.push_back(br);
  // Clockwise as seen by a camera looking along +z: the front face in the left-handed world.
  indices.insert(indices.end(), {base, base + 1, base + 2, base + 2, base + 3, base});
}

void VertexHelper::AddRect(const Rect& r, glm::vec2 uvMin, glm::vec2 uvMax, glm::vec4 color) {
  AddQuad({{r.x, r.y, 0}, color, uvMin}, {{r.x, r.y + r.height, 0}, color, {uvMin.x, uvMax.y}},
          {{r.x + r.width, r.y + r.height, 0}, color, uvMax}, {{r.x + r.width, r.y, 0}, color, {uvMax.x, uvMin.y}});
}

void VertexHelper::AddTriangle(const UIVertex& a, const UIVertex& b, const UIVertex& c) {
  auto base = static_cast<uint32_t>(vertices.size());
  vertices.push_back(a);
  vertices.push_back(b);
  vertices.push_back(c);
  indices.insert(indices.end(), {base, base + 1, base + 2});
}

RectTransform& EnsureRectTransform(SceneObject& object) {
  if (auto* rt = dynamic_cast<RectTransform*>(&object.transform())) return *rt;
  // Swaps the object's transform, so references to the former one must not be kept across this
  // call.
  return object.ReplaceTransform<RectTransform>();
}

RectTransform& RectOf(const Component& component) { return EnsureRectTransform(component.sceneObject()); }

RectTransform& Graphic::rectTransform() const { return EnsureRectTransform(sceneObject()); }

Canvas* Graphic::canvas() const { return sceneObject().GetComponentInParent<Canvas>(); }

std::shared_ptr<Texture> Graphic::mainTexture() const { return UIAtlas::Instance().texture(); }

void Graphic::PopulateMesh(VertexHelper& vh) {
  // Both corners sample the same white spot, so the atlas texture leaves the colour unchanged.
  glm::vec2 white = UIAtlas::Instance().whiteUV();
  vh.AddRect(rectTransform().rect(), white, white, color);
}

void Graphic::CrossFadeColor(glm::vec4 target, float duration, bool ignoreTimeScale) {
  // An inactive graphic gets no Update to advance a fade, so the target is applied at once.
  if (duration <= 0 || !isActiveAndEnabled()) {
    tint_ = tintTo_ = target;
    tintDuration_ = 0;
    return;
  }
  // Starts from the tint as it is now, so interrupting a fade causes no jump.
  tintFrom_ = tint_;
  tintTo_ = target;
  tintDuration_ = duration;
  tintElapsed_ = 0;
  tintRealtime_ = ignoreTimeScale;
}

void Graphic::Awake() { EnsureRectTransform(sceneObject()); }

// True for the exact base class only; a subclass counts as unhashed until it overrides this.
bool Graphic::meshStateHashed() const { return typeid(*this) == typeid(Graphic); }

void Graphic::HashUiState(UiStateHash& hash) const {
  hash.Add(color);
  hash.Add(tint_);
  // A mesh made from state the hash cannot see: never the same hash twice.
  static uint64_t unseen = 0;
  if (!meshStateHashed()) hash.Add(++unseen);
}

void Graphic::Update() {
  if (tintDuration_ <= 0) return;
  Engine& e = sceneObject().engine();
  tintElapsed_ += tintRealtime_ ? e.unscaledDeltaTime() : e.deltaTime();
  // A long frame can overshoot: 0.25 s into a 0.2 s fade gives 1.25, clamped to 1, which lands on
  // the target and ends the fade.
  float t = std::clamp(tintElapsed_ / tintDuration_, 0.0f, 1.0f);
  tint_ = glm::mix(tintFrom_, tintTo_, t);
  if (t >= 1.0f) tintDuration_ = 0;
}

}  // namespace platform
