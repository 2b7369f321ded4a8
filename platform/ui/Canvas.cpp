/*
 * Keeps a UI tree's rectangles and its list of graphics in step with the scene, running a layout
 * pass when a hash of what the layout reads has changed or no hash is stored. A pass places the
 * root canvas, applies the hierarchy, rebuilds the layout, then stores the new hash and collects
 * the graphics on the same walk. The calls for all canvases pick the active roots from a registry
 * that construction and destruction maintain.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <typeinfo>
#include <unordered_map>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/ui/CanvasRenderer.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Input.h"
#include "platform/ui/Layout.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UiStateHash.h"

namespace platform {
namespace {

// Without an engine the frame stays -1, so a canvas laid out in that state is not laid out again
// by EnsureLaidOut until it is marked dirty.
long long CurrentFrame() {
  Engine* e = Engine::CurrentOrNull();
  return e ? e->frameCount() : -1;
}

std::vector<Canvas*>& Registry() {
  static std::vector<Canvas*> canvases;
  return canvases;
}

// The hashed state of a component, if it has one. The cross-cast lands at the same offset in
// every object of one dynamic type: one dynamic_cast per type, then a table look-up.
const IHashedUiState* HashedStateOf(const Component& c) {
  // Stands for a type without hashed state, so that a failed cast is remembered too.
  constexpr std::ptrdiff_t kNone = std::numeric_limits<std::ptrdiff_t>::min();
  thread_local std::unordered_map<const std::type_info*, std::ptrdiff_t> offsets;
  const std::type_info* type = &typeid(c);
  auto it = offsets.find(type);
  if (it == offsets.end()) {
    const auto* s = dynamic_cast<const IHashedUiState*>(&c);
    const std::ptrdiff_t offset =
        s ? reinterpret_cast<const char*>(s) - reinterpret_cast<const char*>(&c) : kNone;
    it = offsets.emplace(type, offset).first;
  }
  if (it->second == kNone) return nullptr;
  return reinterpret_cast<const IHashedUiState*>(reinterpret_cast<const char*>(&c) + it->second);
}

// `graphics`, when given, collects as Collect does: the pass's last walk is also its hash's.
void HashTree(const SceneObject& o, UiStateHash& hash, std::vector<Graphic*>* graphics) {
  hash.Add(&o);
  hash.Add(o.activeSelf());
  // An inactive object adds just its address and flag: changes below it trigger no pass until it
  // is activated, and its graphics are not collected.
  if (!o.activeSelf() || o.isDestroyed()) return;
  if (const RectTransform* rt = RectTransform::Of(&o.transform()))
    rt->HashUiState(hash);
  else {
    hash.Add(o.transform().localPosition);
    hash.Add(o.transform().localRotation);
    hash.Add(o.transform().localScale);
  }
  hash.Add(o.components().size());
  for (const auto& c : o.components()) {
    hash.Add(c.get());
    hash.Add(c->enabled());
    hash.Add(c->isDestroyed());
    if (const IHashedUiState* s = HashedStateOf(*c)) s->HashUiState(hash);
    // An object's own graphics go in before those of its children, and siblings follow in child
    // order, which makes this walk the drawing order.
    if (graphics && !c->isDestroyed() && c->enabled() && IsA<Graphic>(*c)) graphics->push_back(static_cast<Graphic*>(c.get()));
  }
  hash.Add(o.children().size());
  for (size_t i = 0; i < o.children().size(); ++i) HashTree(*o.children()[i], hash, graphics);
}

}  // namespace

Canvas::Canvas() { Registry().push_back(this); }
Canvas::~Canvas() { std::erase(Registry(), this); }

void Canvas::Awake() {
  EnsureRectTransform(sceneObject());
  if (!GetComponent<CanvasRenderer>()) sceneObject().AddComponent<CanvasRenderer>();
}

RectTransform& Canvas::rectTransform() const { return EnsureRectTransform(sceneObject()); }

float Canvas::ScaleFactorFor(glm::vec2 screen, glm::vec2 reference, float match) {
  if (reference.x <= 0 || reference.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1.0f;
  const float logW = std::log2(screen.x / reference.x);
  const float logH = std::log2(screen.y / reference.y);
  const float m = std::clamp(match, 0.0f, 1.0f);
  // Blending logarithms gives a geometric mean: a 2160x1920 screen against 1080x1920 has
  // logarithms 1 and 0, so a match of 0.5 yields 2^0.5, about 1.41, not 1.5.
  return std::exp2(logW + (logH - logW) * m);
}

glm::vec2 Canvas::pixelSize() const {
  if (Camera* cam = eventCamera()) {
    glm::vec4 r = cam->pixelRect();
    return {r.z, r.w};
  }
  return Screen::size();
}

float Canvas::scaleFactor() const {
  // A nested canvas takes the root's scale, whatever its own scaling fields say.
  if (!isRootCanvas()) return rootCanvas()->scaleFactor();
  if (!scaleWithScreenSize) return constantScaleFactor > 0 ? constantScaleFactor : 1.0f;
  return ScaleFactorFor(pixelSize(), referenceResolution, matchWidthOrHeight);
}

bool Canvas::isRootCanvas() const {
  for (SceneObject* p = sceneObject().parent(); p; p = p->parent())
    if (p->GetComponent<Canvas>()) return false;
  return true;
}

// The walk does not stop at the first canvas it meets, so the outermost wins; with none above, the
// canvas is its own root.
Canvas* Canvas::rootCanvas() const {
  const Canvas* root = this;
  for (SceneObject* p = sceneObject().parent(); p; p = p->parent())
    if (auto* c = p->GetComponent<Canvas>()) root = c;
  return const_cast<Canvas*>(root);
}

Camera* Canvas::eventCamera() const {
  const Canvas* root = isRootCanvas() ? this : rootCanvas();
  if (root->renderMode != CanvasRenderMode::ScreenSpaceCamera) return nullptr;
  Camera* cam = root->worldCamera.get();
  // With a missing, inactive or disabled camera the canvas behaves as an overlay, since sizing,
  // placement and hashing all ask this function.
  return cam && cam->isActiveAndEnabled() ? cam : nullptr;
}

uint64_t Canvas::stateHash() const { return HashState(nullptr); }

uint64_t Canvas::HashState(std::vector<Graphic*>* graphics) const {
  UiStateHash hash;
  hash.Add(Screen::size());
  hash.Add(renderMode);
  hash.Add(planeDistance);
  hash.Add(scaleWithScreenSize);
  hash.Add(referenceResolution);
  hash.Add(matchWidthOrHeight);
  hash.Add(constantScaleFactor);
  // The pose counts because UpdateLayout copies it into the canvas's transform: a moving camera
  // needs a new pass to keep the canvas in view.
  if (Camera* cam = eventCamera()) {
    hash.Add(cam->transform().position());
    hash.Add(cam->transform().rotation());
    hash.Add(cam->pixelRect());
    hash.Add(cam->orthographic);
    hash.Add(cam->orthographicSize);
    hash.Add(cam->fieldOfView);
  }
  // Texts lay out against the glyphs in the atlas; sprites map onto its size.
  UIAtlas& atlas = UIAtlas::Instance();
  hash.Add(atlas.glyphGeneration());
  hash.Add(atlas.texture()->height());
  // Groups above the canvas fade it too.
  for (const SceneObject* p = sceneObject().parent(); p; p = p->parent())
    if (const auto* g = p->GetComponent<CanvasGroup>()) {
      hash.Add(g);
      g->HashUiState(hash);
    }
  HashTree(sceneObject(), hash, graphics);
  return hash.value();
}

bool Canvas::UpdateLayout() {
  // Recorded before the hash test, so a frame in which nothing changed also counts as checked and
  // EnsureLaidOut does not hash the tree again.
  checkedFrame_ = CurrentFrame();
  if (hasState_ && stateHash() == state_) return false;
  inPass_ = true;
  RectTransform& rt = rectTransform();
  if (isRootCanvas()) {
    const glm::vec2 px = pixelSize();
    const float s = scaleFactor();
    // On a 2160x3840 screen with a 1080x1920 reference, s is 2 and the canvas measures 1080x1920
    // units.
    const glm::vec2 units = px / s;
    rt.SetAnchors(glm::vec2(0.0f), glm::vec2(0.0f));
    rt.SetPivot(glm::vec2(0.5f));
    rt.SetSizeDelta(units);
    if (Camera* cam = eventCamera()) {
      // The canvas fills the camera's view at planeDistance.
      const float d = planeDistance;
      // In perspective the visible height at distance d is 2·d·tan(fov / 2): 100 away at 60
      // degrees it is about 115.5, so 1920 canvas units get a scale near 0.06.
      const float worldHeight =
          cam->orthographic ? 2.0f * cam->orthographicSize : 2.0f * d * std::tan(glm::radians(cam->fieldOfView) * 0.5f);
      const float unitScale = units.y > 0 ? worldHeight / units.y : 1.0f;
      rt.localScale = glm::vec3(unitScale);
      rt.SetPositionAndRotation(cam->transform().position() + cam->transform().forward() * d, cam->transform().rotation());
    } else {
      // An overlay canvas's world space is the screen in pixels.
      rt.localScale = glm::vec3(s);
      rt.localRotation = glm::quat(1, 0, 0, 0);
      // The pivot is the centre, so half the screen size puts the canvas's lower left corner at
      // the world origin.
      rt.SetPosition(glm::vec3(px * 0.5f, 0.0f));
    }
  }
  rt.ApplyHierarchy();
  LayoutRebuilder::ForceRebuildLayoutImmediate(rt);
  inPass_ = false;
  ++layoutPasses_;
  // The pass itself moves and sizes rectangles: the state to compare with is the one it leaves.
  graphics_.clear();
  state_ = HashState(&graphics_);
  hasState_ = true;
  return true;
}

std::vector<Canvas*> Canvas::AllInDrawOrder() {
  std::vector<Canvas*> out;
  Engine* engine = Engine::CurrentOrNull();
  for (Canvas* c : Registry())
    if (c->isActiveAndEnabled() && &c->sceneObject().engine() == engine && c->isRootCanvas()) out.push_back(c);
  // The stable sort leaves canvases of equal sortingOrder in registry order, which is the order of
  // their construction.
  std::stable_sort(out.begin(), out.end(), [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  return out;
}

void Canvas::UpdateAllLayouts() {
  for (Canvas* c : AllInDrawOrder()) c->UpdateLayout();
}

void Canvas::EnsureLaidOut() {
  // A pass that reads rectangles of its own canvas must not start another.
  if (!inPass_ && (!hasState_ || checkedFrame_ != CurrentFrame())) UpdateLayout();
}

void Canvas::EnsureLaidOutAbove(const SceneObject& object) {
  Canvas* found = nullptr;
  for (const SceneObject* o = &object; o; o = o->parent())
    if (auto* c = o->GetComponent<Canvas>()) found = c;
  // Nested canvases are passed over for the outermost one; if that is inactive or disabled, the
  // rectangles stay as they were.
  if (found && found->isActiveAndEnabled()) found->EnsureLaidOut();
}

void Canvas::EnsureAllLaidOut() {
  for (Canvas* c : AllInDrawOrder()) c->EnsureLaidOut();
}

}  // namespace platform
