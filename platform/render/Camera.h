#pragma once
#include <glm/glm.hpp>
#include <optional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Event.h"

namespace platform {

enum class CameraClearFlags { SolidColor, DepthOnly, Nothing };

struct Ray {
  glm::vec3 origin{0.0f};
  glm::vec3 direction{0.0f, 0.0f, 1.0f};
  [[nodiscard]] glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

/// Looks along its object's +z (y up, x right) and draws the layers of its culling mask. Cameras draw
/// in ascending `depth`; a camera that clears only depth draws over the ones before it (UI over 3D).
///
/// Screen points are in pixels of the render target with the origin at the bottom left and y up;
/// their z is the distance in front of the camera. Viewport points are the same in 0..1.
class Camera : public Component {
 public:
  Camera();
  ~Camera() override;

  bool orthographic = false;
  /// Vertical field of view in degrees (perspective).
  float fieldOfView = 60.0f;
  /// Half the vertical view size in world units (orthographic).
  float orthographicSize = 5.0f;
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
  glm::vec4 backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
  float depth = 0.0f;
  uint32_t cullingMask = ~0u;
  /// Normalised viewport (x, y, width, height) in the render target.
  glm::vec4 rect{0.0f, 0.0f, 1.0f, 1.0f};
  /// Marks the camera that Camera::main() returns.
  bool isMainCamera = false;

  /// The first active camera marked isMainCamera; without one, the active camera of lowest depth.
  [[nodiscard]] static Camera* main();
  /// Active cameras in drawing order (ascending depth, then creation order).
  [[nodiscard]] static std::vector<Camera*> allCameras();

  /// The size of the render target in pixels (the window's drawable size; 540x960 headless).
  [[nodiscard]] static glm::ivec2 screenSize();
  static void SetScreenSize(glm::ivec2 size);
  /// Draws frames at this size instead of the window's, scaled to the window when shown (as a
  /// phone's lower resolution is); none draws at the window's size. Sets the screen size too.
  static void SetRenderResolution(std::optional<glm::ivec2> size);
  [[nodiscard]] static std::optional<glm::ivec2> renderResolution();
  /// The screen size for a window of this drawable size: the render resolution when one is set.
  static void SetScreenSizeForWindow(glm::ivec2 drawableSize);

  /// The viewport in pixels: x, y, width, height.
  [[nodiscard]] glm::vec4 pixelRect() const;
  [[nodiscard]] int pixelWidth() const { return static_cast<int>(pixelRect().z); }
  [[nodiscard]] int pixelHeight() const { return static_cast<int>(pixelRect().w); }
  [[nodiscard]] float aspect() const;

  /// World to view space: the camera at the origin looking along +z.
  [[nodiscard]] glm::mat4 worldToCameraMatrix() const;
  /// View to clip space for this left-handed view (depth -1..1 as GL wants it).
  [[nodiscard]] glm::mat4 projectionMatrix() const;
  [[nodiscard]] glm::mat4 viewProjectionMatrix() const { return projectionMatrix() * worldToCameraMatrix(); }

  [[nodiscard]] glm::vec3 WorldToViewportPoint(const glm::vec3& world) const;
  [[nodiscard]] glm::vec3 ViewportToWorldPoint(const glm::vec3& viewport) const;
  [[nodiscard]] glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
  [[nodiscard]] glm::vec3 ScreenToWorldPoint(const glm::vec3& screen) const;
  [[nodiscard]] glm::vec3 ScreenToViewportPoint(const glm::vec3& screen) const;
  [[nodiscard]] Ray ScreenPointToRay(const glm::vec2& screen) const;
  [[nodiscard]] Ray ViewportPointToRay(const glm::vec2& viewport) const;

  /// Raised with every camera just before it draws and just after (beside the OnPreRender and
  /// OnPostRender hooks of the components on the camera's own object).
  static Event<Camera&>& onPreRender();
  static Event<Camera&>& onPostRender();

  [[nodiscard]] static const std::vector<Camera*>& registry();
};

}  // namespace platform
