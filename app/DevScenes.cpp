/*
 * Fills one process-wide table from scene name to the function that builds the scene and an
 * optional one that adds to the run's report. RegisterAllDevScenes has to run before a name is
 * looked up, because the table starts empty.
 */
#include "app/DevScenes.h"

#include "app/scenes/MainMenuScene.h"
#include "app/scenes/MockAdScene.h"
#include "app/scenes/PlayScene.h"
#include "app/scenes/BoatsScene.h"
#include "app/scenes/DebugPanelScene.h"
#include "app/scenes/GuidanceScenes.h"
#include "app/scenes/LevelScene.h"
#include "app/scenes/RenderTestScene.h"
#include "app/scenes/SkinsScene.h"
#include "app/scenes/SoakScene.h"
#include "app/scenes/UiGalleryScene.h"
#include "app/scenes/WaterScene.h"
#include "app/scenes/WindowOverLevelScene.h"

namespace Keelhart::app {

// The static is built on the first call, so registration doesn't depend on the order in which
// other files' globals are initialised.
std::map<std::string, DevScene>& DevScenes() {
  static std::map<std::string, DevScene> scenes;
  return scenes;
}

// Assignment replaces an entry of the same name, so a second run in one process can register again
// without duplicates.
void RegisterDevScene(const std::string& name, DevScene scene) { DevScenes()[name] = std::move(scene); }

void RegisterAllDevScenes() {
  // One line per developer scene.
  RegisterDevScene("render-test", {BuildRenderTestScene, ReportRenderTestScene});
  RegisterDevScene("water", {BuildWaterScene, ReportWaterScene});
  RegisterDevScene("ui-gallery", {BuildUiGalleryScene, ReportUiGalleryScene});
  // The empty second member means no report function; callers must test it, since calling an empty
  // std::function throws.
  RegisterDevScene("main-menu", {BuildMainMenuScene, {}});
  RegisterDevScene("rate-us", {BuildRateUsScene, {}});
  RegisterDevScene("play", {BuildPlayScene, {}});
  RegisterDevScene("window-over-level", {BuildWindowOverLevelScene, ReportWindowOverLevelScene});
  RegisterDevScene("boats", {BuildBoatsScene, {}});
  RegisterDevScene("boats-simple", {BuildBoatsSimpleWaterScene, {}});
  RegisterDevScene("mock-ad", {BuildMockAdScene, {}});
  RegisterDevScene("mock-ad-interstitial", {BuildMockInterstitialScene, {}});
  RegisterDevScene("soak", {BuildSoakScene, ReportSoakScene});
  RegisterDevScene("skins", {BuildSkinsScene, {}});
  RegisterDevScene("skins-play", {BuildSkinsPlayScene, {}});
  RegisterDevScene("skins-unlock", {BuildSkinsUnlockScene, {}});
  RegisterLevelScenes();  // "level" and "level-N"
  RegisterDebugPanelScenes();
  RegisterGuidanceScenes();  // "start", "pause", "berth"
}

}  // namespace Keelhart::app
