#include "platform/ui/CanvasRenderer.h"

#include <algorithm>
#include <array>
#include <map>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSettings.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Input.h"
#include "platform/ui/RectMask2D.h"

namespace platform {
namespace {

struct Vtx {
  glm::vec3 p;
  glm::vec4 c;
  glm::vec2 uv;
};

Vtx Lerp(const Vtx& a, const Vtx& b, float t) { return {glm::mix(a.p, b.p, t), glm::mix(a.c, b.c, t), glm::mix(a.uv, b.uv, t)}; }

void Emit(MeshData& m, const Vtx& v) {
  m.positions.push_back(v.p);
  m.colors.push_back(v.c);
  m.uvs.push_back(v.uv);
}

// Sutherland-Hodgman against the four edges of an axis-aligned box.
void ClipTriangle(const Vtx& a, const Vtx& b, const Vtx& c, const Rect& clip, MeshData& out) {
  std::vector<Vtx> poly = {a, b, c}, next;
  const glm::vec2 lo = clip.min(), hi = clip.max();
  for (int edge = 0; edge < 4 && !poly.empty(); ++edge) {
    const int axis = edge / 2;
    const bool keepAbove = edge % 2 == 0;
    const float limit = keepAbove ? lo[axis] : hi[axis];
    auto inside = [&](const Vtx& v) { return keepAbove ? v.p[axis] >= limit : v.p[axis] <= limit; };
    next.clear();
    for (size_t i = 0; i < poly.size(); ++i) {
      const Vtx& cur = poly[i];
      const Vtx& prev = poly[(i + poly.size() - 1) % poly.size()];
      const bool ci = inside(cur), pi = inside(prev);
      if (ci != pi) next.push_back(Lerp(prev, cur, (limit - prev.p[axis]) / (cur.p[axis] - prev.p[axis])));
      if (ci) next.push_back(cur);
    }
    poly.swap(next);
  }
  if (poly.size() < 3) return;
  const auto base = static_cast<uint32_t>(out.positions.size());
  for (const Vtx& v : poly) Emit(out, v);
  for (uint32_t i = 1; i + 1 < poly.size(); ++i) out.indices.insert(out.indices.end(), {base, base + i, base + i + 1});
}

std::shared_ptr<Material> MaterialFor(const std::shared_ptr<Texture>& texture) {
  static std::map<const Texture*, std::pair<std::weak_ptr<Texture>, std::shared_ptr<Material>>> cache;
  auto it = cache.find(texture.get());
  if (it != cache.end() && !it->second.first.expired()) return it->second.second;
  auto m = std::make_shared<Material>("unlit", "UI");
  m->blendMode = BlendMode::Transparent;
  m->cullMode = CullMode::Off;
  m->depthWrite = false;
  m->depthTest = false;
  m->renderQueue = RenderQueue::Overlay;
  m->SetMainTexture(texture);
  m->SetColor(glm::vec4(1.0f));
  cache[texture.get()] = {texture, m};
  return m;
}

/// Keeps scene fog off the UI drawn by the overlay camera.
class UICameraHooks : public Component {
 public:
  void OnPreRender(Camera&) override {
    savedFog_ = RenderSettings::fog;
    RenderSettings::fog = false;
  }
  void OnPostRender(Camera&) override { RenderSettings::fog = savedFog_; }

 private:
  bool savedFog_ = false;
};

Ref<Camera> g_overlayCamera;

Camera* EnsureOverlayCamera(Engine& engine) {
  Camera* cam = g_overlayCamera.get();
  if (cam && &cam->sceneObject().engine() != &engine) cam = nullptr;
  if (!cam) {
    SceneObject* o = engine.CreateObject("UI Camera");
    o->DontDestroyOnLoad();
    cam = o->AddComponent<Camera>();
    cam->orthographic = true;
    cam->clearFlags = CameraClearFlags::DepthOnly;
    cam->cullingMask = 1u << CanvasRenderer::kLayer;
    cam->depth = 1000.0f;
    cam->nearClipPlane = 1.0f;
    cam->farClipPlane = 2000.0f;
    o->AddComponent<UICameraHooks>();
    g_overlayCamera = cam;
  }
  // One world unit a pixel, origin at the bottom-left of the screen.
  const glm::vec2 size = Screen::size();
  cam->orthographicSize = size.y * 0.5f;
  cam->transform().localPosition = {size.x * 0.5f, size.y * 0.5f, -1000.0f};
  cam->transform().localRotation = glm::quat(1, 0, 0, 0);
  return cam;
}

}  // namespace

std::vector<CanvasBatch> BuildCanvasBatches(Canvas& canvas) {
  std::vector<CanvasBatch> batches;
  const glm::mat4 toCanvas = canvas.rectTransform().worldToLocalMatrix();
  VertexHelper vh;
  for (Graphic* g : canvas.graphicsInOrder()) {
    if (!g->isActiveAndEnabled()) continue;
    const float groupAlpha = CanvasGroup::AlphaOver(g->sceneObject());
    const glm::vec4 tint = g->tint() * glm::vec4(1, 1, 1, groupAlpha);
    if (tint.a <= 0.0f) continue;
    vh.Clear();
    g->PopulateMesh(vh);
    if (vh.indices.empty()) continue;
    bool visible = false;
    for (const UIVertex& v : vh.vertices) visible = visible || v.color.a * tint.a > 0.0f;
    if (!visible) continue;

    std::shared_ptr<Texture> tex = g->mainTexture();
    if (batches.empty() || batches.back().texture != tex) batches.push_back({tex, {}});
    MeshData& m = batches.back().mesh;
    const glm::mat4 toLocal = toCanvas * g->rectTransform().localToWorldMatrix();
    std::vector<Vtx> verts;
    verts.reserve(vh.vertices.size());
    glm::vec2 lo(1e30f), hi(-1e30f);
    for (const UIVertex& v : vh.vertices) {
      glm::vec3 p(toLocal * glm::vec4(v.position, 1.0f));
      lo = glm::min(lo, glm::vec2(p));
      hi = glm::max(hi, glm::vec2(p));
      verts.push_back({p, v.color * tint, v.uv});
    }
    std::optional<Rect> clip = RectMask2D::ClipRectInCanvas(g->sceneObject(), canvas);
    if (clip && (hi.x < clip->x || hi.y < clip->y || lo.x > clip->max().x || lo.y > clip->max().y)) continue;
    if (!clip || (lo.x >= clip->x && lo.y >= clip->y && hi.x <= clip->max().x && hi.y <= clip->max().y)) {
      const auto base = static_cast<uint32_t>(m.positions.size());
      for (const Vtx& v : verts) Emit(m, v);
      for (uint32_t i : vh.indices) m.indices.push_back(base + i);
      continue;
    }
    for (size_t i = 0; i + 2 < vh.indices.size(); i += 3)
      ClipTriangle(verts[vh.indices[i]], verts[vh.indices[i + 1]], verts[vh.indices[i + 2]], *clip, m);
  }
  std::erase_if(batches, [](const CanvasBatch& b) { return b.mesh.indices.empty(); });
  // Neighbouring runs of one texture left after dropping empty ones merge.
  std::vector<CanvasBatch> merged;
  for (auto& b : batches) {
    if (!merged.empty() && merged.back().texture == b.texture) {
      MeshData& into = merged.back().mesh;
      const auto base = static_cast<uint32_t>(into.positions.size());
      into.positions.insert(into.positions.end(), b.mesh.positions.begin(), b.mesh.positions.end());
      into.colors.insert(into.colors.end(), b.mesh.colors.begin(), b.mesh.colors.end());
      into.uvs.insert(into.uvs.end(), b.mesh.uvs.begin(), b.mesh.uvs.end());
      for (uint32_t i : b.mesh.indices) into.indices.push_back(base + i);
    } else {
      merged.push_back(std::move(b));
    }
  }
  return merged;
}

CanvasRenderer::CanvasRenderer() { layer = kLayer; }

Camera* CanvasRenderer::overlayCamera() { return g_overlayCamera.get(); }

Camera* CanvasRenderer::TargetCamera() const {
  auto* canvas = GetComponent<Canvas>();
  if (!canvas) return nullptr;
  if (canvas->renderMode == CanvasRenderMode::ScreenSpaceCamera) return canvas->eventCamera();
  return g_overlayCamera.get();
}

void CanvasRenderer::LateUpdate() {
  Engine& engine = sceneObject().engine();
  auto* canvas = GetComponent<Canvas>();
  if (engine.headless() || !canvas || !canvas->isRootCanvas()) return;
  if (canvas->renderMode == CanvasRenderMode::ScreenSpaceOverlay || !canvas->eventCamera()) EnsureOverlayCamera(engine);
}

void CanvasRenderer::Rebuild() {
  auto* canvas = GetComponent<Canvas>();
  builtFrame_ = sceneObject().engine().frameCount();
  if (!canvas || !canvas->isRootCanvas()) {
    batches_.clear();
    return;
  }
  canvas->UpdateLayout();
  auto built = BuildCanvasBatches(*canvas);
  batches_.resize(built.size());
  Bounds total;
  bool any = false;
  for (size_t i = 0; i < built.size(); ++i) {
    Batch& b = batches_[i];
    if (!b.mesh) {
      b.mesh = std::make_shared<Mesh>();
      b.mesh->dynamic = true;
      b.mesh->name = "Canvas batch";
    }
    // Unchanged vertices are not uploaded again.
    const MeshData& old = b.mesh->data();
    if (old.positions != built[i].mesh.positions || old.colors != built[i].mesh.colors || old.uvs != built[i].mesh.uvs ||
        old.indices != built[i].mesh.indices)
      b.mesh->SetData(std::move(built[i].mesh));
    b.material = MaterialFor(built[i].texture);
    if (any)
      total.Encapsulate(b.mesh->bounds());
    else
      total = b.mesh->bounds();
    any = true;
  }
  bounds_ = any ? total.Transformed(canvas->rectTransform().localToWorldMatrix()) : Bounds{transform().position(), {}};
}

void CanvasRenderer::EnsureBuilt() const {
  if (builtFrame_ != sceneObject().engine().frameCount()) const_cast<CanvasRenderer*>(this)->Rebuild();
}

Bounds CanvasRenderer::bounds() const {
  EnsureBuilt();
  return bounds_;
}

size_t CanvasRenderer::triangleCount() const {
  size_t n = 0;
  for (auto& b : batches_) n += b.mesh ? b.mesh->triangleCount() : 0;
  return n;
}

void CanvasRenderer::CollectDraws(const Camera& camera, std::vector<DrawItem>& out) {
  if (&camera != TargetCamera()) return;
  EnsureBuilt();
  auto* canvas = GetComponent<Canvas>();
  if (!canvas) return;
  // Canvases draw in their order, batches in theirs: both go into the depth the sort reads.
  auto order = Canvas::AllInDrawOrder();
  const auto index = static_cast<float>(std::find(order.begin(), order.end(), canvas) - order.begin());
  const glm::mat4 model = canvas->rectTransform().localToWorldMatrix();
  for (size_t i = 0; i < batches_.size(); ++i) {
    DrawItem d = MakeDraw(camera, batches_[i].mesh.get(), batches_[i].material.get(), model);
    d.sortingOrder = 0;
    d.depth = -(index * 4096.0f + static_cast<float>(i));
    out.push_back(d);
  }
}

}  // namespace platform
