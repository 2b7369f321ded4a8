/*
 * Assembles the pause window as an inactive object under the window stack: framed panel, level
 * caption and two pill buttons, each button reference going both to the window component and to
 * the returned struct.
 */
#include "game/levels/flow/PauseWindowUi.h"

#include "game/levels/flow/EndLevelWindowsUi.h"
#include "game/levels/flow/KeelhartPauseWindow.h"
#include "game/ui/GameUiKit.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/UIFactory.h"
#include "platform/ui/UIText.h"

namespace Keelhart {

namespace {
constexpr glm::vec4 kPauseRibbon{0.25f, 0.56f, 0.96f, 1.0f};
}

PauseWindowUi BuildPauseWindowUi(platform::SceneObject& windowStack) {
  const platform::UIStyle& style = platform::UIStyle::Default();
  PauseWindowUi ui;
  platform::SceneObject* root = platform::SceneObject::Create("PauseWindow", &windowStack);
  root->SetActive(false);
  constexpr glm::vec2 kPanel{840, 820};
  platform::UIText* title = nullptr;
  // Frame hands the ribbon's text back through the last argument, and the next line uses it
  // unchecked.
  platform::SceneObject* panel = Frame(*root, kPanel, 0, kPauseRibbon, &title);
  title->text = "PAUSED";
  auto* w = root->AddComponent<KeelhartPauseWindow>();
  // The panel with the ribbon and its tails over it, and a margin, as the end windows.
  w->designSize = {1120, 1140};
  w->captionLabel = gameui::Label(panel, "Caption", "LEVEL 1", 64, {720, 90}, style.mutedTextColor, {0, 200});
  ui.resume = PillButton(panel, "Resume", "RESUME", {600, 180}, style.primaryColor, 84, {0, 10});
  // The button centres lie 230 apart and the half heights add up to 90 + 65 = 155, which leaves a
  // gap of 75.
  ui.restart = PillButton(panel, "Restart", "RESTART", {420, 130}, style.secondaryColor, 60, {0, -220});
  w->resumeButton = ui.resume;
  w->restartButton = ui.restart;
  ui.window = w;
  return ui;
}

}  // namespace Keelhart
