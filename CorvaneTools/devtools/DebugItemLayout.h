#pragma once
#include <functional>
#include <glm/glm.hpp>
#include <string>
#include <utility>
#include <vector>

namespace platform {
class Button;
class Dropdown;
class InputField;
class RectTransform;
class SceneObject;
class Toggle;
class UIText;
}  // namespace platform

namespace CorvaneTools::devtools {

struct DebugColors {
  static constexpr glm::vec4 blue{0.25f, 0.56f, 0.96f, 1}, grey{0.36f, 0.40f, 0.48f, 1}, red{0.96f, 0.40f, 0.33f, 1},
      green{0.27f, 0.70f, 0.42f, 1}, text{0.93f, 0.94f, 0.97f, 1}, muted{0.70f, 0.73f, 0.80f, 1};
};

struct DebugAction {
  std::string label;
  glm::vec4 color;
  std::function<void()> run;
};

/// Lays an item's controls out top-down in rows across its width; Finish gives the item its height
/// so that a shared tab's list and a scrolling whole tab can place it.
class DebugItemLayout {
 public:
  explicit DebugItemLayout(platform::SceneObject& root, float padding = 10) : root_(root), y_(padding), pad_(padding) {}
  /// A line (or several) of text in the panel's light text colour.
  platform::UIText* Text(const std::string& name, const std::string& text, int size = 40, int lines = 1,
                         glm::vec4 color = DebugColors::text);
  std::vector<platform::Button*> Buttons(const std::vector<DebugAction>& actions, float height = 100);
  platform::Toggle* ToggleRow(const std::string& name, const std::string& caption);
  /// A text field with a button on its right (no button when `label` is empty).
  std::pair<platform::InputField*, platform::Button*> Field(const std::string& name, const std::string& placeholder,
                                                            const std::string& label = "",
                                                            glm::vec4 color = DebugColors::blue);
  platform::Dropdown* DropdownRow(const std::string& name, const std::vector<std::string>& options);
  /// An empty row of the given height, stretched across.
  platform::RectTransform& Row(const std::string& name, float height);
  void Space(float height) { y_ += height; }
  /// Sizes the root (width 1000) and its layout element to the rows laid out; returns the height.
  float Finish();
  [[nodiscard]] float y() const { return y_; }

 private:
  platform::SceneObject& root_;
  float y_;
  float pad_;
};

/// Makes `root` fill its parent and puts a vertical scroll area over all of it; returns the
/// content object that rows go into.
platform::SceneObject& WholeTabScroll(platform::SceneObject& root);

}  // namespace CorvaneTools::devtools
