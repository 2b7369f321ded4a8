/*
 * Edits one line of text held as code points and mirrors it as UTF-8. `chars_` is the working copy
 * that `caret_` indexes, and `text_` is derived from it in Apply, through which every text change
 * passes. ActivateInputField starts an edit and EndEdit finishes it. In between, Update turns the
 * frame's keys and typed text into edits, then places a caret object over the laid-out text.
 */
#include "platform/ui/InputField.h"

#include "platform/core/Utf.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Input.h"
#include "platform/ui/Layout.h"
#include "platform/ui/UIImage.h"

namespace platform {

void InputField::Awake() {
  Selectable::Awake();
  if (!textComponent) textComponent = sceneObject().GetComponentInChildren<UIText>(true);
}

void InputField::OnEnable() {
  Selectable::OnEnable();
  ShowText();
}

void InputField::OnDisable() {
  // Disabling in mid-edit ends the edit with the text kept, so platform text input is stopped and
  // `onEndEdit` is still raised.
  if (focused_) EndEdit(false);
  Selectable::OnDisable();
}

void InputField::SetText(const std::string& value) { Apply(DecodeUtf8(value), true); }
void InputField::SetTextWithoutNotify(const std::string& value) { Apply(DecodeUtf8(value), false); }

void InputField::Apply(std::u32string value, bool notify) {
  // One line only.
  std::erase_if(value, [](char32_t c) { return c == U'\n' || c == U'\r'; });
  if (characterLimit > 0 && value.size() > static_cast<size_t>(characterLimit)) value.resize(static_cast<size_t>(characterLimit));
  // Compared after filtering and cutting, so with a limit of 3 and "abc" shown, setting "abcd"
  // counts as no change.
  const bool changed = value != chars_;
  chars_ = std::move(value);
  text_ = EncodeUtf8(chars_);
  // Shorter text pulls the caret back into range: caret 5 on a new three-character text becomes 3.
  caret_ = std::clamp(caret_, 0, static_cast<int>(chars_.size()));
  ShowText();
  // Raised last, so listeners find the text, the caret bound and the display already updated.
  if (changed && notify) onValueChanged.Invoke(text_);
}

void InputField::SetCaretPosition(int position) {
  caret_ = std::clamp(position, 0, static_cast<int>(chars_.size()));
  blinkStart_ = static_cast<float>(sceneObject().engine().realtimeSinceStartup());
}

void InputField::ShowText() {
  if (UIText* t = textComponent.get()) t->text = text_;
  if (Graphic* p = placeholder.get()) p->SetEnabled(chars_.empty());
}

void InputField::Insert(const std::string& utf8) {
  std::u32string add = DecodeUtf8(utf8);
  // Control characters, tabs and line breaks among them, are dropped; if nothing else was typed
  // the text stays as it was.
  std::erase_if(add, [](char32_t c) { return c < 0x20 || c == 0x7F; });
  if (add.empty()) return;
  std::u32string value = chars_;
  value.insert(static_cast<size_t>(caret_), add);
  // Taken before Apply replaces `chars_`. The caret then advances by the growth that survived the
  // limit: with a limit of 5, adding "xy" at the end of "abcd" gives "abcdx" and moves the caret
  // from 4 to 5.
  const size_t before = chars_.size();
  Apply(std::move(value), true);
  caret_ = std::clamp(caret_ + static_cast<int>(chars_.size() - before), 0, static_cast<int>(chars_.size()));
}

void InputField::ActivateInputField() {
  // A repeated call during an edit does nothing, which keeps `textAtFocus_` as the text from the
  // start of that edit.
  if (focused_ || !IsInteractable()) return;
  focused_ = true;
  textAtFocus_ = text_;
  caret_ = static_cast<int>(chars_.size());
  blinkStart_ = static_cast<float>(sceneObject().engine().realtimeSinceStartup());
  Input::StartTextInput();
  if (EventSystem* es = EventSystem::current(); es && es->currentSelectedGameObject() != &sceneObject())
    es->SetSelectedGameObject(&sceneObject());
}

void InputField::DeactivateInputField() {
  if (focused_) EndEdit(false);
}

void InputField::EndEdit(bool restore) {
  // Cleared first, because OnDeselect also ends a focused edit; with the flag down, giving up the
  // selection below cannot start a second EndEdit.
  focused_ = false;
  Input::StopTextInput();
  // Restoring goes through Apply with notification, so `onValueChanged` is raised if the edit had
  // altered the text. It precedes `onEndEdit`, which therefore reports the restored text.
  if (restore) Apply(DecodeUtf8(textAtFocus_), true);
  if (SceneObject* c = caretObject_.get()) c->SetActive(false);
  if (EventSystem* es = EventSystem::current(); es && es->currentSelectedGameObject() == &sceneObject())
    es->SetSelectedGameObject(nullptr);
  onEndEdit.Invoke(text_);
}

void InputField::OnPointerClick(PointerEventData&) {
  if (!isActiveAndEnabled() || !IsInteractable()) return;
  ActivateInputField();
}

void InputField::OnSelect() {}

void InputField::OnDeselect() {
  if (focused_) EndEdit(false);
}

void InputField::Update() {
  Selectable::Update();
  if (!focused_) return;
  // A field that stops being interactable while focused ends its edit and keeps what was typed.
  if (!IsInteractable()) {
    EndEdit(false);
    return;
  }
  const int count = static_cast<int>(chars_.size());
  auto move = [&](int to) { SetCaretPosition(to); };
  if (Input::GetKeyDown(KeyCode::Backspace) && caret_ > 0) {
    std::u32string value = chars_;
    value.erase(static_cast<size_t>(caret_ - 1), 1);
    // Moved before Apply so that listeners see the caret where the character was: with "abc" and
    // caret 3, index 2 is erased, leaving "ab" and caret 2.
    --caret_;
    Apply(std::move(value), true);
  }
  if (Input::GetKeyDown(KeyCode::Delete) && caret_ < count) {
    std::u32string value = chars_;
    value.erase(static_cast<size_t>(caret_), 1);
    Apply(std::move(value), true);
  }
  // Steps past either end need no check here, since SetCaretPosition clamps them.
  if (Input::GetKeyDown(KeyCode::LeftArrow)) move(caret_ - 1);
  if (Input::GetKeyDown(KeyCode::RightArrow)) move(caret_ + 1);
  if (Input::GetKeyDown(KeyCode::Home)) move(0);
  if (Input::GetKeyDown(KeyCode::End)) move(static_cast<int>(chars_.size()));
  if (!Input::inputString().empty()) Insert(Input::inputString());
  // Handled after the typed text, so characters arriving in the same frame as Return are part of
  // what `onSubmit` receives.
  if (Input::GetKeyDown(KeyCode::Return) || Input::GetKeyDown(KeyCode::KeypadEnter)) {
    onSubmit.Invoke(text_);
    EndEdit(false);
    return;
  }
  if (Input::GetKeyDown(KeyCode::Escape)) {
    EndEdit(true);
    return;
  }
  UpdateCaret();
}

void InputField::UpdateCaret() {
  UIText* t = textComponent.get();
  if (!t) return;
  // The caret is built on first need as a child of the text object. `caretImage_` is a plain
  // pointer set together with `caretObject_`, so it is used only after this check.
  if (!caretObject_) {
    SceneObject* o = sceneObject().engine().CreateObject("Caret", &t->sceneObject());
    auto& rt = EnsureRectTransform(*o);
    rt.SetAnchors(glm::vec2(0.5f), glm::vec2(0.5f));
    // Keeps layout groups from counting the caret as a child to be placed.
    o->AddComponent<LayoutElement>()->ignoreLayout = true;
    caretImage_ = o->AddComponent<UIImage>();
    caretImage_->raycastTarget = false;
    caretObject_ = o;
  }
  SceneObject* o = caretObject_.get();
  const UIText::Layout& layout = t->GetLayout();
  float x = 0, top = 0, bottom = 0;
  if (!layout.lines.empty()) {
    const auto& line = layout.lines.front();
    top = line.top;
    bottom = line.bottom;
    x = line.x;
  }
  // A caret before a character takes that character's x. After the last one it takes x plus
  // advance, so 30 and 8 give 38. With no characters the start of the first line stands.
  if (caret_ < static_cast<int>(layout.chars.size()))
    x = layout.chars[static_cast<size_t>(caret_)].x;
  else if (!layout.chars.empty())
    x = layout.chars.back().x + layout.chars.back().advance;
  // Blink: on for the first half of each period, starting on after every edit or move.
  const float now = static_cast<float>(sceneObject().engine().realtimeSinceStartup());
  const float period = caretBlinkRate > 0 ? 1.0f / caretBlinkRate : 0.0f;
  // At the default rate of 0.85 the period is about 1.18 s, with the caret shown for the first
  // 0.59 s. A rate of zero or less keeps it shown. The off half only makes the colour transparent;
  // the object stays active.
  const bool on = period <= 0 || std::fmod(now - blinkStart_, period) < period * 0.5f;
  o->SetActive(true);
  caretImage_->color = on ? caretColor : glm::vec4(0.0f);
  auto& rt = static_cast<RectTransform&>(o->transform());
  // The text's rectangle is centred on its pivot; the caret is placed in the text's local space.
  const glm::vec2 pivotOffset = t->rectTransform().rect().center();
  rt.SetSizeDelta({caretWidth, std::max(top - bottom, 1.0f)});
  // The caret is anchored at the middle of its parent while x is in the text's local space, so the
  // rectangle's centre is subtracted to convert between them.
  rt.SetAnchoredPosition(glm::vec2(x, (top + bottom) * 0.5f) - pivotOffset);
}

}  // namespace platform
