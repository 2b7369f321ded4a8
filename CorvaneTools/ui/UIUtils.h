#pragma once

namespace platform {
class Camera;
class Canvas;
class CanvasGroup;
class Graphic;
class Transform;
}  // namespace platform

namespace CorvaneTools::ui {

struct UIUtils {
  /// The outermost canvas above a transform (itself included), or null.
  [[nodiscard]] static platform::Canvas* GetRootCanvas(platform::Transform& tr);
  /// The camera of the root canvas, else the main camera.
  [[nodiscard]] static platform::Camera* GetUICamera(platform::Transform& tr);
  [[nodiscard]] static float GetAlpha(const platform::Graphic& item);
  static void SetAlpha(platform::Graphic& item, float alpha);
  [[nodiscard]] static float GetAlpha(const platform::CanvasGroup& item);
  static void SetAlpha(platform::CanvasGroup& item, float alpha);
};

}  // namespace CorvaneTools::ui
