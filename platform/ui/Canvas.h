#pragma once
#include <glm/glm.hpp>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/RectTransform.h"

namespace platform {

class Camera;
class Graphic;

enum class CanvasRenderMode {
  /// Drawn over everything; the canvas's world space is the screen in pixels.
  ScreenSpaceOverlay,
  /// Placed `planeDistance` in front of `worldCamera`, drawn by it and hit through it.
  ScreenSpaceCamera,
};

/// The root of a UI tree. It sizes its rectangle to the screen, scaled from a reference resolution,
/// lays out its tree and keeps the list of its graphics in drawing order. Root canvases draw in
/// ascending `sortingOrder` (creation order among equals), each over the ones before.
class Canvas : public Component {
 public:
  CanvasRenderMode renderMode = CanvasRenderMode::ScreenSpaceOverlay;
  Ref<Camera> worldCamera;
  float planeDistance = 100.0f;
  int sortingOrder = 0;
  /// Scales the canvas so that the reference resolution maps onto the screen; otherwise one
  /// canvas unit is one pixel times `constantScaleFactor`.
  bool scaleWithScreenSize = true;
  glm::vec2 referenceResolution{1080.0f, 1920.0f};
  /// 0 matches the width, 1 the height, between them a logarithmic blend.
  float matchWidthOrHeight = 0.5f;
  float constantScaleFactor = 1.0f;

  Canvas();
  ~Canvas() override;

  [[nodiscard]] RectTransform& rectTransform() const;
  /// Canvas units to screen pixels.
  [[nodiscard]] float scaleFactor() const;
  [[nodiscard]] static float ScaleFactorFor(glm::vec2 screen, glm::vec2 reference, float match);
  /// The size of the screen area the canvas covers, in pixels.
  [[nodiscard]] glm::vec2 pixelSize() const;
  [[nodiscard]] bool isRootCanvas() const;
  [[nodiscard]] Canvas* rootCanvas() const;
  /// The camera that turns screen points into this canvas's space: null for an overlay.
  [[nodiscard]] Camera* eventCamera() const;

  /// Places and sizes the canvas, runs the layout groups and refreshes the drawing order, unless
  /// nothing the layout reads changed since the last pass (see stateHash). True when a pass ran.
  bool UpdateLayout();
  /// UpdateLayout, unless one already ran on this canvas this frame: for readers of rectangles
  /// between the layout made for hit tests and the one made for drawing.
  void EnsureLaidOut();
  /// EnsureLaidOut on the root canvas above `object` (or on it), if there is one.
  static void EnsureLaidOutAbove(const SceneObject& object);
  /// The next UpdateLayout runs a pass even when nothing seems changed.
  void SetLayoutDirty() { hasState_ = false; }
  /// Layout passes run so far: a static canvas adds none.
  [[nodiscard]] uint64_t layoutPasses() const { return layoutPasses_; }
  /// A hash of everything the canvas's layout and drawing read: the screen, this canvas's fields,
  /// and down the active tree every object's activation, transform, rectangle and enabled
  /// components with the fields of those that draw or lay out (text, sizes, colours, sprites...).
  [[nodiscard]] uint64_t stateHash() const;
  /// Active, enabled graphics in drawing order, as of the last UpdateLayout.
  [[nodiscard]] const std::vector<Graphic*>& graphicsInOrder() const { return graphics_; }

  /// Active root canvases in drawing order.
  [[nodiscard]] static std::vector<Canvas*> AllInDrawOrder();
  /// UpdateLayout on every active root canvas (done before a hit test and before drawing).
  static void UpdateAllLayouts();
  /// EnsureLaidOut on every active root canvas.
  static void EnsureAllLaidOut();

  void Awake() override;

 private:
  /// stateHash, collecting the graphics in drawing order into `graphics` when given.
  [[nodiscard]] uint64_t HashState(std::vector<Graphic*>* graphics) const;
  std::vector<Graphic*> graphics_;
  uint64_t state_ = 0;
  bool hasState_ = false;
  uint64_t layoutPasses_ = 0;
  /// The engine frame of the last UpdateLayout.
  long long checkedFrame_ = -1;
  bool inPass_ = false;
};

}  // namespace platform
