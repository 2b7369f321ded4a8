#pragma once
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "CorvaneTools/devtools/DebugPanelItemView.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"

namespace platform {
class Camera;
class EventSystem;
class SceneObject;
class Toggle;
class UIText;
}  // namespace platform

namespace CorvaneTools::devtools {

class SceneDisablingView;

/// One listed object: its switch, name, child count and the way down to its children.
class TransformView : public platform::Component {
 public:
  static constexpr const char* kTemplatePath = "DebugPanel/TransformView";
  platform::Ref<platform::Toggle> enabledCheckbox;
  platform::Ref<platform::UIText> nameLabel, childCountLabel;
  platform::Ref<platform::SceneObject> toChildrenParent;
  platform::Ref<platform::SceneObject> curr;
  platform::Ref<SceneDisablingView> view;

  void Show(platform::SceneObject* t, SceneDisablingView* owner);
  void OnEnabledChanged();
  void OnToChildrenPressed();
};

/// Walks the scene one level at a time and switches single objects on and off; what the panel
/// itself needs (its own branch, the UI event dispatchers, the camera that draws it) stays on.
class SceneDisablingView : public platform::Component {
 public:
  static constexpr const char* PathSeparator = "->";
  platform::Ref<platform::UIText> depthLabel, pathLabel;
  platform::Ref<TransformView> transformPrefab;
  platform::Ref<platform::SceneObject> viewsParent;
  platform::Ref<platform::SceneObject> backParent;
  bool changed = false;
  bool transformsInited = false;
  std::vector<platform::Ref<platform::EventSystem>> eventSystems;
  platform::Ref<platform::Camera> debugPanelCamera;
  platform::Ref<platform::SceneObject> curr;
  /// True while the rows are filled, so the code's own toggle updates are not taken as the user's.
  bool programChange = false;
  std::vector<TransformView*> transformViews;
  std::vector<platform::Ref<platform::SceneObject>> transformModels;
  platform::Event<platform::SceneObject*, bool> onSetTransformEnabled;

  /// The scene's root objects, switched-off ones included once they were listed.
  [[nodiscard]] const std::vector<platform::Ref<platform::SceneObject>>& roots();
  [[nodiscard]] bool IsProtected(const platform::SceneObject* t) const;
  void ShowTransform(platform::SceneObject* newCurr);
  void OnToParentPressed();
  void SetTransformEnabled(platform::SceneObject* t, bool enabled);
  /// (number of objects on the path, "root->child->...").
  [[nodiscard]] static std::pair<int, std::string> GetDepthPath(const platform::SceneObject* t);
  [[nodiscard]] static int GetDepth(const platform::SceneObject* t) { return GetDepthPath(t).first; }
  [[nodiscard]] static std::string GetPath(const platform::SceneObject* t) { return GetDepthPath(t).second; }
  void UpdateView();

  void OnEnable() override;
  void OnDisable() override;

 private:
  void BuildLists();
  void BuildProtected();
  void ProtectWithAncestors(const platform::SceneObject* t);
  std::vector<platform::Ref<platform::SceneObject>> roots_;
  std::set<const platform::SceneObject*> protected_;
};

/// The "ChromaKey" tab: the switcher, for footage of the boats alone in front of a plain background.
class ChromaKeyDebugView : public CVTModuleDebugPanel {
 public:
  static constexpr const char* kTemplatePath = "DebugPanel/ChromaKeyDebugView";
  platform::Ref<platform::Toggle> enabledCheckbox;
  platform::Ref<platform::SceneObject> enabledParent;
  platform::Ref<SceneDisablingView> sceneDisabling;
  [[nodiscard]] std::string module() const override { return "CHROMA_KEY"; }
  [[nodiscard]] std::string tab() const override { return "ChromaKey"; }
  [[nodiscard]] bool wholeTab() const override { return true; }
  static void RegisterTemplate();
};

}  // namespace CorvaneTools::devtools
