#pragma once
#include <string>

#include "platform/core/Event.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UIText.h"

namespace platform {

class UIImage;

/// A single-line text field. A click focuses it and starts the platform's text input; typed text
/// is inserted at the caret; Backspace, Delete, the arrows, Home and End edit and move; Return
/// ends the edit (`onSubmit`, then `onEndEdit`), Escape ends it restoring the text it had when
/// focused, and a press elsewhere ends it keeping the text.
class InputField : public Selectable, public IPointerClickHandler, public ISelectHandler, public IDeselectHandler {
 public:
  /// Shows the text.
  Ref<UIText> textComponent;
  /// Shown while the text is empty.
  Ref<Graphic> placeholder;
  /// At most this many characters (0: no limit).
  int characterLimit = 0;
  glm::vec4 caretColor{0.2f, 0.2f, 0.25f, 1.0f};
  float caretWidth = 4.0f;
  /// Blinks per second of the caret.
  float caretBlinkRate = 0.85f;

  Event<const std::string&> onValueChanged;
  Event<const std::string&> onEndEdit;
  Event<const std::string&> onSubmit;

  [[nodiscard]] const std::string& text() const { return text_; }
  /// Sets the text (cut to the limit, line breaks removed) and raises onValueChanged when it changed.
  void SetText(const std::string& value);
  void SetTextWithoutNotify(const std::string& value);
  [[nodiscard]] bool isFocused() const { return focused_; }
  /// The caret's index in characters (code points).
  [[nodiscard]] int caretPosition() const { return caret_; }
  void SetCaretPosition(int position);
  void ActivateInputField();
  void DeactivateInputField();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnPointerClick(PointerEventData& e) override;
  void OnSelect() override;
  void OnDeselect() override;

 private:
  void Apply(std::u32string value, bool notify);
  void Insert(const std::string& utf8);
  void ShowText();
  void UpdateCaret();
  void EndEdit(bool restore);

  std::string text_;
  std::u32string chars_;
  std::string textAtFocus_;
  int caret_ = 0;
  bool focused_ = false;
  float blinkStart_ = 0;
  UIImage* caretImage_ = nullptr;
  Ref<SceneObject> caretObject_;
};

}  // namespace platform
