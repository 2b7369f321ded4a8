#pragma once
#include <string>

#include "CorvaneTools/ui/DisablableLayoutElement.h"
#include "CorvaneTools/ui/Windows.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UIText.h"

namespace CorvaneTools::ECSGame::Locations {

/// The offer to move on to the next location, for games that have one; every part may be absent.
class ChangeLocationIco : public platform::Component {
 public:
  platform::Ref<platform::SceneObject> canChangeParent;
  platform::Ref<ui::DisablableLayoutElement> canChangeInLayout;
  platform::Ref<platform::UIText> currMultiplier;
  platform::Ref<platform::UIText> nextMultiplier;
  platform::Ref<platform::Button> changeLocationButton;

  void Start() override;
  void Update() override { UpdateView(); }
  void OnDestroy() override;
  virtual void UpdateView();
  virtual void OnChangeLocationPressed() = 0;

  /// "x" and the multiplier's text.
  [[nodiscard]] static std::string MultiplierText(double multiplier);

 private:
  uint64_t clickToken_ = 0;
};

/// Opens the change-location window of type TChangeLocationWindow when pressed.
template <class TChangeLocationWindow>
class ChangeLocationIcoT : public ChangeLocationIco {
 public:
  void OnChangeLocationPressed() override { ui::Window::Show<TChangeLocationWindow>(); }
};

/// Asks whether to move on to the next location.
class ChangeLocationsWindow : public ui::Window {
 public:
  platform::Ref<platform::Button> okButton;

  void Awake() override;
  void OnDestroy() override;
  virtual void Init() {}
  /// Hides the window and moves on.
  virtual void OnChangeLocationPressed();

 private:
  uint64_t okToken_ = 0;
};

}  // namespace CorvaneTools::ECSGame::Locations
