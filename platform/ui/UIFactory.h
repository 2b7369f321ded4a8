#pragma once
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Layout.h"
#include "platform/ui/UIFont.h"

namespace platform {

class Engine;
class SceneObject;
class Canvas;
class EventSystem;
class RectTransform;
class UIImage;
class UIText;
class Button;
class Toggle;
class InputField;
class Dropdown;
class ScrollRect;

/// The look of the UI: a friendly casual style of rounded panels, large buttons and readable type
/// at phone size (sizes in canvas units at the 1080 x 1920 reference).
struct UIStyle {
  glm::vec4 panelColor{1.0f, 0.98f, 0.95f, 1.0f};
  glm::vec4 shadowColor{0.05f, 0.08f, 0.20f, 0.28f};
  glm::vec4 textColor{0.16f, 0.18f, 0.26f, 1.0f};
  glm::vec4 mutedTextColor{0.45f, 0.48f, 0.56f, 1.0f};
  glm::vec4 primaryColor{0.27f, 0.78f, 0.42f, 1.0f};    ///< go, play, yes
  glm::vec4 secondaryColor{0.25f, 0.56f, 0.96f, 1.0f};  ///< other actions
  glm::vec4 dangerColor{0.96f, 0.40f, 0.33f, 1.0f};     ///< no, close
  glm::vec4 fieldColor{0.92f, 0.93f, 0.96f, 1.0f};
  glm::vec4 accentColor{1.0f, 0.76f, 0.15f, 1.0f};      ///< coins, stars
  glm::vec4 dimColor{0.02f, 0.03f, 0.08f, 0.62f};       ///< behind windows
  glm::vec4 buttonTextColor{1.0f, 1.0f, 1.0f, 1.0f};
  int panelRadius = 56;
  int buttonRadius = 44;
  int fieldRadius = 28;
  int headerSize = 76;
  int bodySize = 48;
  int buttonTextSize = 56;
  float buttonHeight = 150.0f;
  float shadowOffset = 14.0f;

  [[nodiscard]] static const UIStyle& Default();
};

/// Builds UI objects in the style: canvases, panels, labels and the controls, each a plain scene
/// object with its components wired, so that templates and scenes are written in a few lines.
struct UIFactory {
  /// A root overlay canvas (with an event dispatcher in the engine when none exists).
  static Canvas* CreateCanvas(Engine& engine, const std::string& name, int sortingOrder = 0);
  static EventSystem* EnsureEventSystem(Engine& engine);
  /// A rectangle under `parent` with point anchors at the centre.
  static RectTransform& CreateRect(SceneObject* parent, const std::string& name, glm::vec2 size = {100, 100},
                                   glm::vec2 position = {0, 0});
  /// A rounded panel with a soft shadow under it (the panel image is returned).
  static UIImage* CreatePanel(SceneObject* parent, const std::string& name, glm::vec2 size, const UIStyle& style = UIStyle::Default());
  static UIImage* CreateImage(SceneObject* parent, const std::string& name, glm::vec2 size, glm::vec4 color);
  static UIText* CreateLabel(SceneObject* parent, const std::string& name, const std::string& text, int fontSize,
                             glm::vec2 size, TextAnchor alignment = TextAnchor::MiddleCenter, bool bold = false,
                             const UIStyle& style = UIStyle::Default());
  /// A rounded button with a bold label (its first child).
  static Button* CreateButton(SceneObject* parent, const std::string& name, const std::string& text, glm::vec2 size,
                              glm::vec4 color, const UIStyle& style = UIStyle::Default());
  /// A check box with a caption on its right.
  static Toggle* CreateToggle(SceneObject* parent, const std::string& name, const std::string& caption, glm::vec2 size,
                              const UIStyle& style = UIStyle::Default());
  static InputField* CreateInputField(SceneObject* parent, const std::string& name, const std::string& placeholder,
                                      glm::vec2 size, const UIStyle& style = UIStyle::Default());
  static Dropdown* CreateDropdown(SceneObject* parent, const std::string& name, const std::vector<std::string>& options,
                                  glm::vec2 size, const UIStyle& style = UIStyle::Default());
  /// A clipped scroll area whose content is a column (vertical) or a row that fits its items.
  static ScrollRect* CreateScrollView(SceneObject* parent, const std::string& name, glm::vec2 size, bool vertical,
                                      const UIStyle& style = UIStyle::Default());
  /// A full-screen dim layer, stretched over its parent.
  static UIImage* CreateDim(SceneObject* parent, const std::string& name, const UIStyle& style = UIStyle::Default());
};

}  // namespace platform
