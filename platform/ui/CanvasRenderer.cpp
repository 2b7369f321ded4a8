#include "platform/ui/CanvasRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <optional>
#include <tuple>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/render/GpuHandles.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Input.h"
#include "platform/ui/RectMask2D.h"
#include "platform/core/ProcessState.h"

namespace platform {
namespace {
/// The GL context whose overlay programs were warmed, and in which frame.
struct WarmState {
  uint64_t context = 0;
  long long frame = 0;
} g_warm;
const bool g_canvas_occlusionReset = platform::ProcessState::RegisterLastingReset("canvas occlusion", [] {
  CanvasRenderer::occludeScene = true;
  CanvasRenderer::warmUpPrograms = false;
  g_warm = WarmState{};
});
}  // namespace
namespace {

// A vertex on its way from graphic to mesh: position in canvas space, colour with tint and group
// alpha already multiplied in, and texture coordinates.
struct Vtx {
  glm::vec3 p;
  glm::vec4 c;
  glm::vec2 uv;
};

// Position, colour and uv move by the same fraction, so gradients and textures do not shift where
// a mask cuts them.
Vtx Lerp(const Vtx& a, const Vtx& b, float t) { return {glm::mix(a.p, b.p, t), glm::mix(a.c, b.c, t), glm::mix(a.uv, b.uv, t)}; }

void Emit(MeshData& m, const Vtx& v) {
  m.positions.push_back(v.p);
  m.colors.push_back(v.c);
  m.uvs.push_back(v.uv);
}

// Sutherland-Hodgman against the four edges of an axis-aligned box; appends the cut polygon as a fan.
void ClipTriangle(const Vtx& a, const Vtx& b, const Vtx& c, const Rect& clip, std::vector<Vtx>& verts,
                  std::vector<uint32_t>& indices) {
  std::vector<Vtx> poly = {a, b, c}, next;
  const glm::vec2 lo = clip.min(), hi = clip.max();
  // Each pass cuts the polygon left by the one before, in the order left, right, bottom, top. The
  // polygon stays convex and gains at most one corner a pass, so a triangle ends with at most
  // seven and a fan is enough to fill it.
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
      // The two ends lie on different sides of the limit, so the divisor is not zero. With limit
      // 0, an edge from -10 to 30 is cut at 10 / 40 = 0.25. The cut goes in before the current
      // corner to keep the outline in order.
      if (ci != pi) next.push_back(Lerp(prev, cur, (limit - prev.p[axis]) / (cur.p[axis] - prev.p[axis])));
      if (ci) next.push_back(cur);
    }
    poly.swap(next);
  }
  if (poly.size() < 3) return;
  const auto base = static_cast<uint32_t>(verts.size());
  verts.insert(verts.end(), poly.begin(), poly.end());
  // Five corners become the triangles 0-1-2, 0-2-3 and 0-3-4; base shifts them past the vertices
  // of triangles cut earlier.
  for (uint32_t i = 1; i + 1 < poly.size(); ++i) indices.insert(indices.end(), {base, base + i, base + i + 1});
}

// Whether bilinear sampling anywhere in the uv box reads only opaque white texels, so that the
// texture multiplies by exactly one. Only texels kept on the CPU can say so; the answers are kept
// per texture version because the same panels ask on every rebuild.
bool SamplesOnlyOpaqueWhite(const Texture& tex, glm::vec2 uvMin, glm::vec2 uvMax) {
  if ((uvMin.x < 0 || uvMin.y < 0 || uvMax.x > 1 || uvMax.y > 1) && tex.wrapMode == TextureWrap::Repeat) return false;
  const int w = tex.width(), h = tex.height();
  auto texel = [](float t, int n) { return static_cast<int>(std::floor(t * static_cast<float>(n) - 0.5f)); };
  const int x0 = std::clamp(texel(uvMin.x, w), 0, w - 1), x1 = std::clamp(texel(uvMax.x, w) + 1, 0, w - 1);
  // v runs bottom up, rows are kept top down.
  const int y0 = std::clamp(h - 1 - (texel(uvMax.y, h) + 1), 0, h - 1);
  const int y1 = std::clamp(h - 1 - texel(uvMin.y, h), 0, h - 1);
  if (y1 >= tex.residentRows() || tex.generated()) return false;
  if (static_cast<long long>(x1 - x0 + 1) * (y1 - y0 + 1) > 65536) return false;
  using Key = std::tuple<const Texture*, uint64_t, int, int, int, int>;
  static std::map<Key, bool> known;
  if (known.empty()) ProcessState::RegisterReset("opaque white answers", [] { known.clear(); });
  const Key key{&tex, tex.version(), x0, y0, x1, y1};
  if (auto it = known.find(key); it != known.end()) return it->second;
  if (known.size() > 4096) known.clear();
  // One-byte textures sample as white: only their alpha counts.
  const bool white = tex.AllOpaqueWhite(x0, y0, x1, y1);
  known[key] = white;
  return white;
}

Rect TriangleBox(const Vtx& a, const Vtx& b, const Vtx& c) {
  const glm::vec2 lo = glm::min(glm::min(glm::vec2(a.p), glm::vec2(b.p)), glm::vec2(c.p));
  const glm::vec2 hi = glm::max(glm::max(glm::vec2(a.p), glm::vec2(b.p)), glm::vec2(c.p));
  return Rect::MinMax(lo, hi);
}

Rect Union(const Rect& a, const Rect& b) { return Rect::MinMax(glm::min(a.min(), b.min()), glm::max(a.max(), b.max())); }

// A batch while it is built: shared vertices, indices gathered per range.
struct BatchBuilder {
  struct Run {
    CanvasBatchRange state;
    std::vector<uint32_t> indices;
    std::vector<Rect> areas;  // what the run covers, a box per graphic part
  };
  std::shared_ptr<Texture> texture;
  MeshData mesh;
  std::vector<Run> runs;

  // How many ranges back a part may move; further back is rarely free and costs the search.
  static constexpr size_t kLookBack = 12;

  // Searches backwards from the newest run for one with the same fill state. Joining an earlier
  // run draws the part before the runs it passes over, so it must overlap none of their areas; the
  // first overlap ends the search and a new run is opened. With an opaque run followed by a
  // textured one, an opaque part clear of the textured area joins the first run, while one
  // overlapping it starts a third.
  void Add(const CanvasBatchRange& state, const std::vector<uint32_t>& indices, const Rect& area) {
    size_t target = runs.size();
    for (size_t back = 0; back < runs.size() && back < kLookBack; ++back) {
      Run& r = runs[runs.size() - 1 - back];
      // Tested before the overlap, because the part is appended behind everything in this run and
      // may cover it.
      if (r.state.textured == state.textured && r.state.blended == state.blended) {
        target = runs.size() - 1 - back;
        break;
      }
      bool overlaps = false;
      for (const Rect& a : r.areas) overlaps = overlaps || a.Overlaps(area);
      if (overlaps) break;
    }
    if (target == runs.size()) runs.push_back({state, {}, {}});
    Run& run = runs[target];
    run.indices.insert(run.indices.end(), indices.begin(), indices.end());
    run.areas.push_back(area);
  }

  // Moves the mesh out, so a builder can be finished only once. Until now the mesh has vertices
  // alone; the indices are laid down run by run here, and firstIndex is read before each append so
  // that it points at the run's own start.
  CanvasBatch Finish() {
    CanvasBatch b{texture, std::move(mesh), {}};
    for (Run& r : runs) {
      if (r.indices.empty()) continue;
      CanvasBatchRange range = r.state;
      range.firstIndex = static_cast<uint32_t>(b.mesh.indices.size());
      range.indexCount = static_cast<uint32_t>(r.indices.size());
      b.mesh.indices.insert(b.mesh.indices.end(), r.indices.begin(), r.indices.end());
      b.ranges.push_back(range);
    }
    return b;
  }
};

// Appends one graphic's triangles. Its parts of different fill states are only drawn apart when
// they do not overlap one another; otherwise the whole graphic keeps the general state.
void AddGraphic(BatchBuilder& batch, const std::vector<Vtx>& verts, const std::vector<uint32_t>& tris, float pixelsPerUnit) {
  const Texture* tex = batch.texture.get();
  const size_t n = tris.size() / 3;
  std::vector<uint8_t> kind(n);  // bit 0 textured, bit 1 blended
  std::vector<Rect> boxes(n);
  unsigned seen = 0;
  for (size_t t = 0; t < n; ++t) {
    const Vtx &a = verts[tris[t * 3]], &b = verts[tris[t * 3 + 1]], &c = verts[tris[t * 3 + 2]];
    boxes[t] = TriangleBox(a, b, c);
    const glm::vec2 uvLo = glm::min(glm::min(a.uv, b.uv), c.uv), uvHi = glm::max(glm::max(a.uv, b.uv), c.uv);
    // Without a texture object nothing can be proved about its texels, so the general state is
    // kept.
    const bool textured = !tex || !SamplesOnlyOpaqueWhite(*tex, uvLo, uvHi);
    // A textured triangle counts as blended because its texels may be translucent. That leaves
    // three kinds: 0 is plain and opaque, 2 plain but blended, 3 the general one.
    const bool blended = textured || a.c.a < 1.0f || b.c.a < 1.0f || c.c.a < 1.0f;
    kind[t] = static_cast<uint8_t>((textured ? 1 : 0) | (blended ? 2 : 0));
    seen |= 1u << kind[t];
  }
  // A draw of its own costs about as much as filling a few thousand pixels: small parts that could
  // skip the texture stay with the textured rest.
  constexpr float kMinSeparatePixels = 20000.0f;
  for (uint8_t k : {uint8_t{0}, uint8_t{2}}) {
    if (!(seen & 1u << k)) continue;
    // Sums the triangles' boxes, so a quad of two triangles counts twice: 100 by 100 units at one
    // pixel a unit gives 20000, which just stays apart. Smaller totals are turned into kind 3.
    float area = 0;
    for (size_t t = 0; t < n; ++t)
      if (kind[t] == k) area += boxes[t].width * boxes[t].height;
    if (area * pixelsPerUnit * pixelsPerUnit >= kMinSeparatePixels) continue;
    for (auto& kt : kind)
      if (kt == k) kt = 3;
    // One bit stands for each kind present. It has to follow the change, or the test for mixed
    // kinds below would still count the one that is gone.
    seen = (seen & ~(1u << k)) | 1u << 3;
  }
  const auto base = static_cast<uint32_t>(batch.mesh.positions.size());
  for (const Vtx& v : verts) Emit(batch.mesh, v);
  // Clearing the lowest set bit leaves something only when two or more kinds are present: kinds 0
  // and 3 give 1001, which leaves 1000.
  const bool mixed = (seen & (seen - 1)) != 0;
  // The pair test grows with the square of n; 64 triangles make at most 2016 pairs.
  bool separable = mixed && n <= 64;
  // The parts are added kind by kind below, not in triangle order, so overlapping parts of
  // different kinds could change places. Boxes may overlap where the triangles do not, which only
  // costs the split.
  for (size_t i = 0; separable && i < n; ++i)
    for (size_t j = i + 1; separable && j < n; ++j)
      if (kind[i] != kind[j] && boxes[i].Overlaps(boxes[j])) separable = false;
  // The most general state draws every part correctly.
  if (mixed && !separable) std::fill(kind.begin(), kind.end(), uint8_t{3});
  std::vector<uint32_t> indices;
  for (uint8_t k = 0; k < 4; ++k) {
    indices.clear();
    // Stays empty when no triangle has this kind; otherwise it grows to the box that later parts
    // are tested against in Add.
    std::optional<Rect> area;
    for (size_t t = 0; t < n; ++t) {
      if (kind[t] != k) continue;
      for (size_t i = 0; i < 3; ++i) indices.push_back(base + tris[t * 3 + i]);
      area = area ? Union(*area, boxes[t]) : boxes[t];
    }
    if (area) batch.Add(CanvasBatchRange{0, 0, (k & 1) != 0, (k & 2) != 0}, indices, *area);
  }
}

// Overlay canvases draw with the plain "ui" shader; a camera's canvas keeps "unlit" so that its
// scene's fog still applies.
std::shared_ptr<Material> MaterialFor(const std::shared_ptr<Texture>& texture, const CanvasBatchRange& state, bool overlay) {
  struct Entry {
    std::weak_ptr<Texture> texture;
    std::shared_ptr<Material> material;
  };
  static std::map<std::tuple<const Texture*, bool, bool, bool>, Entry> cache;
  // Its materials hold their textures: without a reset a forgotten atlas would live on here.
  if (cache.empty()) ProcessState::RegisterReset("canvas materials", [] { cache.clear(); });
  const auto key = std::make_tuple(texture.get(), state.textured, state.blended, overlay);
  auto it = cache.find(key);
  if (it != cache.end() && !it->second.texture.expired()) return it->second.material;
  auto m = std::make_shared<Material>(overlay ? "ui" : "unlit", "UI");
  m->blendMode = state.blended ? BlendMode::Transparent : BlendMode::Opaque;
  m->cullMode = CullMode::Off;
  m->depthWrite = false;
  m->depthTest = false;
  m->renderQueue = RenderQueue::Overlay;
  m->SetMainTexture(state.textured ? texture : Texture::White());
  if (!state.textured) m->SetFloat("_Untextured", 1.0f);
  // Shares its program with the occluder pass, whose setting would otherwise stay.
  if (overlay) m->SetFloat("_Occluder", 0.0f);
  m->SetColor(glm::vec4(1.0f));
  cache[key] = {texture, m};
  return m;
}

/// Keeps scene fog off the UI drawn by the overlay camera.
class UICameraHooks : public Component {
 public:
  void OnPreRender(Camera&) override {
    // The fog setting is global, so its value is kept here and put back after the camera has
    // drawn; cameras that follow see it unchanged.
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
  // A camera that belongs to another engine does not count, and this engine gets its own.
  if (cam && &cam->sceneObject().engine() != &engine) cam = nullptr;
  if (!cam) {
    SceneObject* o = engine.CreateObject("UI Camera");
    o->DontDestroyOnLoad();
    cam = o->AddComponent<Camera>();
    cam->orthographic = true;
    // Keeps the colours already drawn by the scene's cameras, over which the UI is laid.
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
  // Set on each call, so that the view follows a resized screen. At 1080 by 1920 the half height
  // is 960 and the camera stands at (540, 960), which makes the view span 0 to 1920 vertically.
  cam->orthographicSize = size.y * 0.5f;
  cam->transform().localPosition = {size.x * 0.5f, size.y * 0.5f, -1000.0f};
  cam->transform().localRotation = glm::quat(1, 0, 0, 0);
  return cam;
}

// One material serves all occluder draws. Unlike those from MaterialFor, it leaves depth writing
// and testing at the material's defaults.
const std::shared_ptr<Material>& OccluderMaterial() {
  static const std::shared_ptr<Material> m = [] {
    auto mat = std::make_shared<Material>("ui", "UI occluder");
    mat->blendMode = BlendMode::Opaque;
    mat->cullMode = CullMode::Off;
    mat->SetFloat("_Untextured", 1.0f);
    mat->SetFloat("_Occluder", 1.0f);
    return mat;
  }();
  return m;
}

// The opaque parts of the overlay canvases the overlay camera will draw this frame.
Renderer::ScreenOccluders CollectOccluders(Engine& engine) {
  Renderer::ScreenOccluders out;
  Camera* cam = g_overlayCamera.get();
  if (!CanvasRenderer::occludeScene) return out;
  if (!cam || &cam->sceneObject().engine() != &engine || !cam->isActiveAndEnabled()) return out;
  // A camera that skips the UI layer will not paint the canvases, and occluding the scene for them
  // would leave holes in the picture.
  if (!(cam->cullingMask & (1u << CanvasRenderer::kLayer))) return out;
  out.camera = cam;
  for (Canvas* c : Canvas::AllInDrawOrder()) {
    if (c->renderMode != CanvasRenderMode::ScreenSpaceOverlay && c->eventCamera()) continue;
    auto* cr = c->GetComponent<CanvasRenderer>();
    if (cr && cr->isActiveAndEnabled() && cr->layer == CanvasRenderer::kLayer) cr->AppendOccluders(out.draws);
  }
  return out;
}

}  // namespace

std::vector<CanvasBatch> BuildCanvasBatches(Canvas& canvas) {
  std::vector<BatchBuilder> batches;
  // Vertices are stored in the canvas's own space; its world matrix is applied later, as the model
  // matrix of each draw.
  const glm::mat4 toCanvas = canvas.rectTransform().worldToLocalMatrix();
  const float pixelsPerUnit = canvas.scaleFactor();
  VertexHelper vh;
  std::vector<Vtx> verts, cut;
  std::vector<uint32_t> cutIndices;
  for (Graphic* g : canvas.graphicsInOrder()) {
    if (!g->isActiveAndEnabled()) continue;
    const float groupAlpha = CanvasGroup::AlphaOver(g->sceneObject());
    const glm::vec4 tint = g->tint() * glm::vec4(1, 1, 1, groupAlpha);
    // Left before PopulateMesh, which spares building a mesh that could not be seen.
    if (tint.a <= 0.0f) continue;
    vh.Clear();
    g->PopulateMesh(vh);
    if (vh.indices.empty()) continue;
    bool visible = false;
    for (const UIVertex& v : vh.vertices) visible = visible || v.color.a * tint.a > 0.0f;
    if (!visible) continue;

    const glm::mat4 toLocal = toCanvas * g->rectTransform().localToWorldMatrix();
    verts.clear();
    glm::vec2 lo(1e30f), hi(-1e30f);
    for (const UIVertex& v : vh.vertices) {
      glm::vec3 p(toLocal * glm::vec4(v.position, 1.0f));
      lo = glm::min(lo, glm::vec2(p));
      hi = glm::max(hi, glm::vec2(p));
      verts.push_back({p, v.color * tint, v.uv});
    }
    std::optional<Rect> clip = RectMask2D::ClipRectInCanvas(g->sceneObject(), canvas);
    if (clip && (hi.x < clip->x || hi.y < clip->y || lo.x > clip->max().x || lo.y > clip->max().y)) continue;
    // A graphic wholly inside its mask goes in uncut and keeps its shared vertices, whereas
    // cutting gives each triangle vertices of its own.
    const bool whole = !clip || (lo.x >= clip->x && lo.y >= clip->y && hi.x <= clip->max().x && hi.y <= clip->max().y);
    if (!whole) {
      cut.clear();
      cutIndices.clear();
      for (size_t i = 0; i + 2 < vh.indices.size(); i += 3)
        ClipTriangle(verts[vh.indices[i]], verts[vh.indices[i + 1]], verts[vh.indices[i + 2]], *clip, cut, cutIndices);
      // Leaving before a batch is chosen keeps a graphic that was cut away entirely from splitting
      // its neighbours' batch.
      if (cutIndices.empty()) continue;
    }
    std::shared_ptr<Texture> tex = g->mainTexture();
    // Only the last batch may be joined. Textures A, B, A make three batches, because adding the
    // third graphic to the first batch would draw it under B.
    if (batches.empty() || batches.back().texture != tex) batches.push_back({tex, {}, {}});
    if (whole)
      AddGraphic(batches.back(), verts, vh.indices, pixelsPerUnit);
    else
      AddGraphic(batches.back(), cut, cutIndices, pixelsPerUnit);
  }
  std::vector<CanvasBatch> out;
  out.reserve(batches.size());
  for (BatchBuilder& b : batches) out.push_back(b.Finish());
  return out;
}

CanvasRenderer::CanvasRenderer() {
  layer = kLayer;
  // A function static, so the source is registered once, by the first renderer constructed.
  static const bool registered = [] {
    Renderer::SetScreenOccluderSource(CollectOccluders);
    return true;
  }();
  (void)registered;
}

void CanvasRenderer::AppendOccluders(std::vector<DrawItem>& out) const {
  EnsureBuilt();
  auto* canvas = GetComponent<Canvas>();
  if (!canvas) return;
  const glm::mat4 model = canvas->rectTransform().localToWorldMatrix();
  for (const Batch& b : batches_)
    for (const CanvasBatchRange& r : b.ranges) {
      if (r.textured || r.blended) continue;
      // The draw holds bare pointers into batches_, so it must be used before a rebuild replaces
      // or drops those meshes.
      DrawItem d;
      d.mesh = b.mesh.get();
      d.material = OccluderMaterial().get();
      d.model = model;
      d.firstIndex = r.firstIndex;
      d.indexCount = static_cast<int>(r.indexCount);
      d.source = this;
      out.push_back(d);
    }
}

Camera* CanvasRenderer::overlayCamera() { return g_overlayCamera.get(); }

Camera* CanvasRenderer::TargetCamera() const {
  auto* canvas = GetComponent<Canvas>();
  if (!canvas) return nullptr;
  if (canvas->renderMode == CanvasRenderMode::ScreenSpaceCamera) return canvas->eventCamera();
  return g_overlayCamera.get();
}

// Runs every frame, not just until the camera exists, because EnsureOverlayCamera also fits the
// view to the current screen size.
void CanvasRenderer::LateUpdate() {
  Engine& engine = sceneObject().engine();
  auto* canvas = GetComponent<Canvas>();
  if (engine.headless() || !canvas || !canvas->isRootCanvas()) return;
  if (canvas->renderMode == CanvasRenderMode::ScreenSpaceOverlay || !canvas->eventCamera()) EnsureOverlayCamera(engine);
}

void CanvasRenderer::Rebuild() {
  auto* canvas = GetComponent<Canvas>();
  // Set before the early returns, so that EnsureBuilt does not try again in the same frame when
  // there is nothing to build.
  builtFrame_ = sceneObject().engine().frameCount();
  if (!canvas || !canvas->isRootCanvas()) {
    batches_.clear();
    // The batches are gone but builtPass_ stays, so without this reset a canvas that becomes a
    // root again at the same pass count would pass the test below and draw nothing.
    builtCanvas_ = nullptr;
    return;
  }
  // A canvas whose layout did not run again since these batches were built draws them as they are.
  canvas->UpdateLayout();
  // Both are compared because pass counts belong to a canvas: two canvases may well have the same
  // number.
  if (builtPass_ == canvas->layoutPasses() && builtCanvas_ == canvas) return;
  builtPass_ = canvas->layoutPasses();
  builtCanvas_ = canvas;
  auto built = BuildCanvasBatches(*canvas);
  // Keeps the meshes of the slots that remain, so their data can be compared and reused; only new
  // slots come without one.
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
    const bool overlay = canvas->renderMode == CanvasRenderMode::ScreenSpaceOverlay || !canvas->eventCamera();
    // Ranges and materials are replaced together and stay parallel, since CollectDraws uses one
    // index for both.
    b.ranges = std::move(built[i].ranges);
    b.materials.clear();
    for (const CanvasBatchRange& r : b.ranges) b.materials.push_back(MaterialFor(built[i].texture, r, overlay));
    // The first mesh's box starts the total, so that the default Bounds is not merged in.
    if (any)
      total.Encapsulate(b.mesh->bounds());
    else
      total = b.mesh->bounds();
    any = true;
  }
  bounds_ = any ? total.Transformed(canvas->rectTransform().localToWorldMatrix()) : Bounds{transform().position(), {}};
}

// Builds at most once a frame by itself; a change made after that shows in the next frame unless
// Rebuild is called directly. The cast lets const readers such as bounds() trigger the build.
void CanvasRenderer::EnsureBuilt() const {
  if (builtFrame_ != sceneObject().engine().frameCount()) const_cast<CanvasRenderer*>(this)->Rebuild();
}

Bounds CanvasRenderer::bounds() const {
  EnsureBuilt();
  return bounds_;
}

// Counts what was last built and does not build, so before the first build it is 0.
size_t CanvasRenderer::triangleCount() const {
  size_t n = 0;
  for (auto& b : batches_) n += b.mesh ? b.mesh->triangleCount() : 0;
  return n;
}

// The overlay's untextured fills (opaque and blended) come with the windows and the play screen,
// often well after the first frame. A software GL compiles a program's variant at its first draw,
// long enough to stall that frame: from the second frame one empty draw of each (a triangle of
// no area) builds them while the screen is still. Every draw collection of that frame gets them.
static void AppendWarmDraws(Engine& engine, std::vector<DrawItem>& out) {
  static const std::shared_ptr<Mesh> mesh = [] {
    MeshData d;
    d.positions.assign(3, glm::vec3(0.0f));
    d.colors.assign(3, glm::vec4(1.0f));
    d.uvs.assign(3, glm::vec2(0.0f));
    d.indices = {0, 1, 2};
    auto m = std::make_shared<Mesh>(std::move(d));
    m->name = "Canvas warm-up";
    return m;
  }();
  const uint64_t live = gpu::LiveContext();
  if (live == 0 || engine.frameCount() < 2) return;
  if (g_warm.context == live && g_warm.frame != engine.frameCount()) return;
  g_warm = {live, engine.frameCount()};
  for (bool blended : {false, true}) {
    DrawItem d;
    d.mesh = mesh.get();
    d.material = MaterialFor(Texture::White(), CanvasBatchRange{0, 0, false, blended}, true).get();
    d.queue = RenderQueue::Overlay;
    d.depth = 1e30f;  // first among the overlay's, under everything
    out.push_back(d);
  }
}

void CanvasRenderer::CollectDraws(const Camera& camera, std::vector<DrawItem>& out) {
  if (&camera != TargetCamera()) return;
  if (warmUpPrograms && &camera == g_overlayCamera.get()) AppendWarmDraws(sceneObject().engine(), out);
  EnsureBuilt();
  auto* canvas = GetComponent<Canvas>();
  if (!canvas) return;
  // Canvases draw in their order, batches in theirs: both go into the depth the sort reads.
  auto order = Canvas::AllInDrawOrder();
  const auto index = static_cast<float>(std::find(order.begin(), order.end(), canvas) - order.begin());
  const glm::mat4 model = canvas->rectTransform().localToWorldMatrix();
  float n = 0;
  for (const Batch& b : batches_) {
    for (size_t r = 0; r < b.ranges.size(); ++r) {
      DrawItem d = MakeDraw(camera, b.mesh.get(), b.materials[r].get(), model);
      d.sortingOrder = 0;
      d.firstIndex = b.ranges[r].firstIndex;
      d.indexCount = static_cast<int>(b.ranges[r].indexCount);
      d.depth = -(index * 4096.0f + n++);
      out.push_back(d);
    }
  }
}

size_t CanvasRenderer::drawCount() const {
  size_t n = 0;
  for (const Batch& b : batches_) n += b.ranges.size();
  return n;
}

}  // namespace platform
