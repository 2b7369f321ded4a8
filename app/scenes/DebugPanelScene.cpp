/*
 * Builds the game scene and adds a component that counts frames, opens the developer panel on the
 * third and, for the "-end" scenes, scrolls its lists on the eighth. The component destroys itself
 * once that work is done. Each registered scene holds its own copy of the tab name, since it is
 * built long after the registering loop has ended.
 */
#include "app/scenes/DebugPanelScene.h"

#include "CorvaneTools/devtools/DebugPanel.h"
#include "CorvaneTools/ui/TabView.h"
#include "app/DevScenes.h"
#include "game/scenes/GameScenes.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/ui/ScrollRect.h"

namespace Keelhart::app {
namespace {

/// Opens the panel once the game has shown its menu, on the wanted tab.
class OpenPanel : public platform::Component {
 public:
  std::string tab;
  /// Scrolls the tab's lists to their ends a few frames after opening.
  bool scrollToEnd = false;
  void Update() override {
    ++frames_;
    // Has to stand before the check for frame 3, which returns on every other frame. The five
    // frames in between give the opened tab time to lay out its lists.
    if (scrollToEnd && frames_ == 8) {
      for (auto* scroll : sceneObject().engine().FindObjectsOfType<platform::ScrollRect>())
        scroll->SetVerticalNormalizedPosition(0);
      platform::SceneObject::Destroy(this);
      return;
    }
    if (frames_ != 3) return;
    auto* panel = CorvaneTools::devtools::DebugPanel::instance;
    if (!panel) return;
    panel->SetShown(true);
    // A name that matches no shown tab leaves the panel on the tab it opened with.
    for (size_t i = 0; i < panel->shownTabs.size(); ++i)
      if (panel->shownTabs[i] && panel->shownTabs[i]->tabName == tab) panel->tabView->SetShownTab(static_cast<int32_t>(i));
    platform::Log::Info("developer panel open on tab " + (tab.empty() ? std::string("(first)") : tab));
    // Kept alive when it still has to scroll on frame 8.
    if (!scrollToEnd) platform::SceneObject::Destroy(this);
  }

 private:
  int frames_ = 0;
};

void Build(platform::Engine& engine, const std::string& tab, bool scrollToEnd = false) {
  BuildGameScene(engine);
  auto* open = engine.CreateObject("OpenPanel")->AddComponent<OpenPanel>();
  open->tab = tab;
  open->scrollToEnd = scrollToEnd;
}

}  // namespace

void RegisterDebugPanelScenes() {
  RegisterDevScene("debug-panel", {[](platform::Engine& e) { Build(e, ""); }, {}});
  for (const char* tab : {"HC", "ECS", "Config", "Logs", "Ads", "Performance", "common", "ChromaKey"})
    RegisterDevScene(std::string("debug-panel-") + tab, {[tab = std::string(tab)](platform::Engine& e) { Build(e, tab); }, {}});
  for (const char* tab : {"common", "Performance", "ChromaKey"})
    RegisterDevScene(std::string("debug-panel-") + tab + "-end",
                     {[tab = std::string(tab)](platform::Engine& e) { Build(e, tab, true); }, {}});
}

}  // namespace Keelhart::app
