#include "app/scenes/DebugPanelScene.h"

#include "CorvaneTools/devtools/DebugPanel.h"
#include "CorvaneTools/ui/TabView.h"
#include "app/DevScenes.h"
#include "game/scenes/GameScenes.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace Keelhart::app {
namespace {

/// Opens the panel once the game has shown its menu, on the wanted tab.
class OpenPanel : public platform::Component {
 public:
  std::string tab;
  void Update() override {
    if (++frames_ < 3) return;
    auto* panel = CorvaneTools::devtools::DebugPanel::instance;
    if (!panel) return;
    panel->SetShown(true);
    for (size_t i = 0; i < panel->shownTabs.size(); ++i)
      if (panel->shownTabs[i] && panel->shownTabs[i]->tabName == tab) panel->tabView->SetShownTab(static_cast<int32_t>(i));
    platform::Log::Info("developer panel open on tab " + (tab.empty() ? std::string("(first)") : tab));
    platform::SceneObject::Destroy(this);
  }

 private:
  int frames_ = 0;
};

void Build(platform::Engine& engine, const std::string& tab) {
  BuildGameScene(engine);
  engine.CreateObject("OpenPanel")->AddComponent<OpenPanel>()->tab = tab;
}

}  // namespace

void RegisterDebugPanelScenes() {
  RegisterDevScene("debug-panel", {[](platform::Engine& e) { Build(e, ""); }, {}});
  for (const char* tab : {"HC", "ECS", "Config", "Logs", "Performance", "common", "ChromaKey"})
    RegisterDevScene(std::string("debug-panel-") + tab, {[tab = std::string(tab)](platform::Engine& e) { Build(e, tab); }, {}});
}

}  // namespace Keelhart::app
