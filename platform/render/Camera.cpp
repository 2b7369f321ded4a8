/*
 * Keeps a process-wide list of cameras and the render target's size, and converts points between
 * world, viewport and screen space. Constructors and destructors maintain the list, and lookups
 * filter it down to active cameras of the current engine. The conversions chain: screen to
 * viewport through the pixel rectangle, viewport to view space through the lens settings, view to
 * world through the camera's pose. The z of a point stays the view-space distance along the way,
 * not a depth-buffer value.
 */
#include "platform/render/Camera.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

namespace platform {
namespace {

std::vector<Camera*>& Registry() {
  static std::vector<Camera*> cameras;
  return cameras;
}

glm::ivec2 g_screenSize{540, 960};
std::optional<glm::ivec2> g_renderResolution;

// The registry mixes engines and includes disabled cameras. With no current engine, nothing
// matches.
bool InCurrentEngine(const Camera* c) {
  return c->isActiveAndEnabled() && &c->sceneObject().engine() == Engine::CurrentOrNull();
}

}  // namespace

Camera::Camera() { Registry().push_back(this); }

Camera::~Camera() { std::erase(Registry(), this); }

const std::vector<Camera*>& Camera::registry() { return Registry(); }

Camera* Camera::main() {
  Camera* lowest = nullptr;
  for (Camera* c : Registry()) {
    // The strict comparison below lets the earliest created camera win among equal depths.
    if (!InCurrentEngine(c)) continue;
    if (c->isMainCamera) return c;
    if (!lowest || c->depth < lowest->depth) lowest = c;
  }
  return lowest;
}

std::vector<Camera*> Camera::allCameras() {
  std::vector<Camera*> out;
  for (Camera* c : Registry())
    if (InCurrentEngine(c)) out.push_back(c);
  // The registry keeps creation order, so a stable sort keeps it among equal depths.
  std::stable_sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  return out;
}

glm::ivec2 Camera::screenSize() { return g_screenSize; }
void Camera::SetScreenSize(glm::ivec2 size) { g_screenSize = glm::max(size, glm::ivec2(1)); }

// Passing none leaves the current screen size alone; the window's size comes back with the next
// SetScreenSizeForWindow.
void Camera::SetRenderResolution(std::optional<glm::ivec2> size) {
  if (size) size = glm::max(*size, glm::ivec2(1));
  g_renderResolution = size;
  if (size) SetScreenSize(*size);
}

std::optional<glm::ivec2> Camera::renderResolution() { return g_renderResolution; }

void Camera::SetScreenSizeForWindow(glm::ivec2 drawableSize) { SetScreenSize(g_renderResolution.value_or(drawableSize)); }

glm::vec4 Camera::pixelRect() const {
  glm::vec2 s(g_screenSize);
  glm::vec4 r = glm::clamp(rect, glm::vec4(0.0f), glm::vec4(1.0f));
  // A rect of (0.5, 0, 0.5, 1) on 540x960 gives (270, 0, 270, 960). The one-pixel minimum keeps
  // aspect() and ScreenToViewportPoint from dividing by zero.
  return {r.x * s.x, r.y * s.y, std::max(1.0f, r.z * s.x), std::max(1.0f, r.w * s.y)};
}

float Camera::aspect() const {
  glm::vec4 r = pixelRect();
  return r.z / r.w;
}

glm::mat4 Camera::worldToCameraMatrix() const {
  const Transform& t = transform();
  // The object's scale is left out, so view-space distances stay in world units.
  glm::mat4 camToWorld = glm::translate(glm::mat4(1.0f), t.position()) * glm::mat4_cast(glm::normalize(t.rotation()));
  return glm::inverse(camToWorld);
}

glm::mat4 Camera::projectionMatrix() const {
  // Keeps near above zero and far beyond near, since the projections divide by their difference.
  const float n = std::max(nearClipPlane, 1e-4f);
  const float f = std::max(farClipPlane, n + 1e-3f);
  if (orthographic) {
    const float h = orthographicSize, w = h * aspect();
    return glm::orthoLH_NO(-w, w, -h, h, n, f);
  }
  return glm::perspectiveLH_NO(glm::radians(std::clamp(fieldOfView, 0.01f, 179.0f)), aspect(), n, f);
}

glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& world) const {
  glm::vec4 view = worldToCameraMatrix() * glm::vec4(world, 1.0f);
  glm::vec4 clip = projectionMatrix() * view;
  // In perspective, w is the view distance: it is zero in the camera's plane and negative behind
  // it, where x and y come out mirrored. Check that z is positive before using them.
  const float w = std::abs(clip.w) < 1e-12f ? 1e-12f : clip.w;
  return {clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, view.z};
}

glm::vec3 Camera::ViewportToWorldPoint(const glm::vec3& viewport) const {
  const glm::vec2 ndc = glm::vec2(viewport) * 2.0f - 1.0f;
  glm::vec3 view;
  if (orthographic) {
    view = {ndc.x * orthographicSize * aspect(), ndc.y * orthographicSize, viewport.z};
  } else {
    // Half the view height at distance 1: a 60 degree field gives about 0.577, so the top edge at
    // z = 10 lies 5.77 above the axis.
    const float t = std::tan(glm::radians(fieldOfView) * 0.5f);
    view = {ndc.x * viewport.z * t * aspect(), ndc.y * viewport.z * t, viewport.z};
  }
  return glm::vec3(glm::inverse(worldToCameraMatrix()) * glm::vec4(view, 1.0f));
}

glm::vec3 Camera::ScreenToViewportPoint(const glm::vec3& screen) const {
  glm::vec4 r = pixelRect();
  return {(screen.x - r.x) / r.z, (screen.y - r.y) / r.w, screen.z};
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
  glm::vec3 v = WorldToViewportPoint(world);
  glm::vec4 r = pixelRect();
  return {r.x + v.x * r.z, r.y + v.y * r.w, v.z};
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& screen) const {
  return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

Ray Camera::ViewportPointToRay(const glm::vec2& viewport) const {
  // Two depths one unit apart give the direction for both projections: parallel rays in
  // orthographic, spreading ones in perspective. The origin is on the near plane, so distances
  // along the ray count from there.
  glm::vec3 a = ViewportToWorldPoint({viewport, nearClipPlane});
  glm::vec3 b = ViewportToWorldPoint({viewport, nearClipPlane + 1.0f});
  return {a, glm::normalize(b - a)};
}

Ray Camera::ScreenPointToRay(const glm::vec2& screen) const {
  return ViewportPointToRay(glm::vec2(ScreenToViewportPoint({screen, 0.0f})));
}

Event<Camera&>& Camera::onPreRender() {
  static Event<Camera&> e;
  return e;
}

Event<Camera&>& Camera::onPostRender() {
  static Event<Camera&> e;
  return e;
}

}  // namespace platform
