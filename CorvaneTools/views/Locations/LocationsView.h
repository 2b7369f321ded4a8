#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "CorvaneTools/views/Locations/detail/ChangeLocation.h"
#include "CorvaneTools/ECSGame/Locations/Level.h"
#include "CorvaneTools/views/Locations/LocationView.h"
#include "CorvaneTools/ECSGame/Locations/LocationsController.h"
#include "CorvaneTools/ui/Windows.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Template.h"

namespace CorvaneTools::ECSGame {
class GameRoot;
}

namespace CorvaneTools::ECSGame::Locations {

/// Shows the current location under itself and rebuilds it when asked. One instance at a time.
class LocationsView : public platform::Component, public ILocationsView {
 public:
  /// The location index shown last; -2: nothing shown yet.
  int32_t prevLocationInd = -2;
  bool prevCanChange = false;
  LocationsViewMode mode = LocationsViewMode::instantiateTemplates;

  [[nodiscard]] static LocationsView* instance() { return instance_; }
  /// The root's locations controller, or null while there is no root.
  [[nodiscard]] static LocationsController* controller();

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  /// The next UpdateView shows the current location again.
  void Reset() override;
  /// Shows the location and returns its view (null when there is none to show).
  virtual LocationView* ShowLocation(int32_t locationInd) = 0;
  virtual void OnLocationShown() = 0;
  virtual void OnLocationChanged(int32_t /*newLocationInd*/) {}
  virtual void OnChangeLocationBecomeAvailable() {}
  [[nodiscard]] int32_t locationsCount() const override = 0;
  /// The view of the current location, or null.
  [[nodiscard]] virtual LocationView* currLocationViewBase() const = 0;
  /// The caption of the current location, or none.
  [[nodiscard]] virtual std::optional<std::string> LocationName() const = 0;

  /// The current location's balance component of type T, or null.
  template <class T>
  [[nodiscard]] T* GetBalance() const {
    LocationView* v = currLocationViewBase();
    return v ? v->GetBalance<T>() : nullptr;
  }

  // The windows that follow a level and the skins window; the game's view shows them.
  virtual void ShowWinWindow() {}
  virtual void ShowLoseWindow() {}
  virtual void ShowSkinsWindow();

  /// Shows the current location when it is not the one shown, and reports a change becoming possible.
  void UpdateView();
  /// While held, the shown location stays on screen even when the index has moved on (a window
  /// still plays over the level just won); the first UpdateView after the release catches up.
  void HoldShownLocation(bool hold) { holdShown_ = hold; }
  [[nodiscard]] bool shownLocationHeld() const { return holdShown_; }

 private:
  static inline LocationsView* instance_ = nullptr;
  bool holdShown_ = false;
  platform::Ref<GameRoot> subscribedRoot_;
  uint64_t worldInitedToken_ = 0;
};

/// A locations view over locations of type TLocationView, offering the change window TChangeLocationWindow.
template <class TLocationView, class TChangeLocationWindow>
class LocationsViewT : public LocationsView {
 public:
  /// The templates of the authored locations (mode instantiateTemplates).
  std::vector<LocationTemplate> templates;
  /// The authored locations, children of the view (mode showHideSceneChildren).
  std::vector<platform::Ref<TLocationView>> locations;

  [[nodiscard]] static LocationsViewT* instance() { return typedInstance_; }
  [[nodiscard]] TLocationView* shownLocationView() const { return shownLocationView_.get(); }

  void Awake() override {
    LocationsView::Awake();
    typedInstance_ = this;
    platform::SceneObject& self = sceneObject();
    if (mode == LocationsViewMode::instantiateTemplates) {
      DestroyChildren();
    } else {
      for (auto& child : self.children()) child->SetActive(false);
    }
  }
  void OnDestroy() override {
    if (typedInstance_ == this) typedInstance_ = nullptr;
    LocationsView::OnDestroy();
  }

  /// The template that shows level `locationInd`, or null (always null in showHideSceneChildren).
  [[nodiscard]] virtual const LocationTemplate* GetTemplate(int32_t locationInd) const {
    if (mode == LocationsViewMode::showHideSceneChildren) return nullptr;
    LocationsController* c = controller();
    if (!c) return nullptr;
    const int32_t s = c->GetSourceLocationInd(locationInd);
    if (s < 0 || s >= static_cast<int32_t>(templates.size()) || !templates[static_cast<size_t>(s)].tpl) return nullptr;
    return &templates[static_cast<size_t>(s)];
  }
  /// A missing window is a scene error: logged, and the view goes on.
  virtual void ShowChangeLocationWindow() {
    auto* w = ui::Windows::Get<TChangeLocationWindow>(nullptr, true);
    if (!w) {
      platform::Log::Error("No change-location window in the window stack");
      return;
    }
    w->SetShown(true);
    w->Init();
  }

  LocationView* ShowLocation(int32_t locationInd) override {
    shownLocationView_ = nullptr;
    shownTemplate_ = nullptr;
    if (mode == LocationsViewMode::showHideSceneChildren) {
      if (locations.empty()) return nullptr;
      LocationsController* c = controller();
      const int32_t s = c ? c->GetSourceLocationInd(locationInd) : -1;
      for (size_t k = 0; k < locations.size(); ++k) {
        TLocationView* v = locations[k].get();
        if (!v) continue;
        v->transform().ResetLocal();
        v->sceneObject().SetActive(static_cast<int32_t>(k) == s);
      }
      if (s >= 0 && s < static_cast<int32_t>(locations.size())) shownLocationView_ = locations[static_cast<size_t>(s)].get();
      return shownLocationView_.get();
    }
    if (templates.empty()) return nullptr;
    DestroyChildren();
    const LocationTemplate* t = GetTemplate(locationInd);
    if (t) {
      platform::SceneObject* copy = sceneObject().engine().Instantiate(*t->tpl, &sceneObject());
      shownLocationView_ = copy->GetComponentInChildren<TLocationView>(true);
      shownTemplate_ = t->tpl;
    }
    return shownLocationView_.get();
  }
  void OnLocationShown() override {
    if (TLocationView* v = shownLocationView_.get()) v->OnLocationShown();
  }
  void OnChangeLocationBecomeAvailable() override { ShowChangeLocationWindow(); }
  [[nodiscard]] int32_t locationsCount() const override {
    return static_cast<int32_t>(mode == LocationsViewMode::instantiateTemplates ? templates.size() : locations.size());
  }

  /// The current location's view: in showHideSceneChildren its child; in instantiateTemplates the
  /// shown copy while it is the current location's, else null (a template is not built until shown).
  [[nodiscard]] TLocationView* currLocationView() const {
    LocationsController* c = controller();
    if (!c) return nullptr;
    if (mode == LocationsViewMode::showHideSceneChildren) {
      const int32_t s = c->currSourceLocationInd();
      return s >= 0 && s < static_cast<int32_t>(locations.size()) ? locations[static_cast<size_t>(s)].get() : nullptr;
    }
    const LocationTemplate* t = GetTemplate(c->currLocationInd());
    return t && t->tpl == shownTemplate_ ? shownLocationView_.get() : nullptr;
  }
  [[nodiscard]] LocationView* currLocationViewBase() const override { return currLocationView(); }

  /// In instantiateTemplates the caption comes from the template, so it is right before the
  /// location is built (the menu of the next level is shown in the frame of the change).
  [[nodiscard]] std::optional<std::string> LocationName() const override {
    if (!controller()) return std::nullopt;
    if (mode == LocationsViewMode::instantiateTemplates) {
      const LocationTemplate* t = GetTemplate(controller()->currLocationInd());
      if (!t) return std::nullopt;
      return TLocationView::TemplateLocationName(*t);
    }
    TLocationView* v = currLocationView();
    if (!v) return std::nullopt;
    return v->locationName();
  }

 private:
  void DestroyChildren() {
    std::vector<platform::SceneObject*> children;
    for (auto& child : sceneObject().children()) children.push_back(child.get());
    for (platform::SceneObject* child : children) platform::SceneObject::DestroyImmediate(child);
  }

  static inline LocationsViewT* typedInstance_ = nullptr;
  platform::Ref<TLocationView> shownLocationView_;
  /// The template the shown copy was built from.
  const platform::Template* shownTemplate_ = nullptr;
};

/// A locations view of levels: when a level ends it opens the win or the lose window.
template <class TLocationView>
class LevelsView : public LocationsViewT<TLocationView, ChangeLocationsWindow> {
 public:
  Level::State prevState = Level::State::inMenu;

  /// The root's winnable locations controller, or null.
  [[nodiscard]] static WinnableLocationsController* controller() {
    return dynamic_cast<WinnableLocationsController*>(LocationsView::controller());
  }

  void Update() override {
    LocationsView::Update();
    WinnableLocationsController* c = controller();
    if (!c) return;
    const Level::State state = c->state();
    if (state != prevState && prevState == Level::State::playing) {
      if (state == Level::State::lose)
        this->ShowLoseWindow();
      else if (state == Level::State::win)
        this->ShowWinWindow();
    }
    prevState = state;
  }
};

template <class TSelf>
TSelf* LocationSettings<TSelf>::current() {
  LocationsView* v = LocationsView::instance();
  return v ? v->GetBalance<TSelf>() : nullptr;
}

}  // namespace CorvaneTools::ECSGame::Locations
