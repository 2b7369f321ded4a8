#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Event.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UIText.h"

namespace platform {

/// A drop-down list: a click opens the options in a list under the control (over everything else
/// on its canvas); a click on an option chooses it, a click anywhere else closes the list.
class Dropdown : public Selectable, public IPointerClickHandler {
 public:
  /// Shows the chosen option.
  Ref<UIText> captionText;
  std::vector<std::string> options;
  Event<int> onValueChanged;

  // The look of the list.
  std::shared_ptr<Sprite> listSprite;  ///< null: a rounded panel
  glm::vec4 listColor{1.0f, 1.0f, 1.0f, 1.0f};
  glm::vec4 itemColor{0.93f, 0.95f, 0.98f, 1.0f};
  glm::vec4 chosenItemColor{0.75f, 0.88f, 1.0f, 1.0f};
  glm::vec4 textColor{0.15f, 0.17f, 0.22f, 1.0f};
  float itemHeight = 90.0f;
  int fontSize = 40;

  [[nodiscard]] int value() const { return value_; }
  /// Chooses an option (clamped to the list) and raises onValueChanged when it changed.
  void SetValue(int index);
  void SetValueWithoutNotify(int index);
  /// Shows the chosen option in the caption.
  void RefreshShownValue();
  void Show();
  void Hide();
  [[nodiscard]] bool expanded() const { return static_cast<bool>(list_); }
  /// The option buttons of the open list, in order (empty when closed).
  [[nodiscard]] std::vector<SceneObject*> items() const;

  void Start() override;
  void OnDisable() override;
  void OnPointerClick(PointerEventData& e) override;

 private:
  void Set(int index, bool notify);
  int value_ = 0;
  Ref<SceneObject> blocker_;
  Ref<SceneObject> list_;
};

}  // namespace platform
