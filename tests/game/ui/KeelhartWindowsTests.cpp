#include <gtest/gtest.h>

#include <memory>

#include "game/ui/KeelhartWindows.h"
#include "platform/core/Engine.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Input.h"

namespace {

using CorvaneTools::ui::Window;
using platform::SceneObject;

class MenuWindow : public Window {};
class GameMenuWindow : public MenuWindow {};  // the game's subclass the scene places
class SkinsWindow : public Window {};

TEST(KeelhartWindows, TheDimBackgroundStaysHiddenUnderTheMainMenu) {
  platform::Screen::SetSize(1080, 1920);
  platform::Engine engine(platform::EngineDef{1.0 / 60.0});
  SceneObject* back = nullptr;
  Keelhart::KeelhartWindows* stack = nullptr;
  GameMenuWindow* menu = nullptr;
  SkinsWindow* skins = nullptr;
  {
    platform::Engine::BuildScope scope(engine);
    SceneObject* o = engine.CreateObject("Windows");
    platform::EnsureRectTransform(*o);
    back = engine.CreateObject("Back", o);
    for (SceneObject* w : {engine.CreateObject("Menu", o), engine.CreateObject("Skins", o)}) w->SetActive(false);
    menu = o->children()[1]->AddComponent<GameMenuWindow>();
    skins = o->children()[2]->AddComponent<SkinsWindow>();
    stack = o->AddComponent<Keelhart::KeelhartWindows>();
    stack->backParent = back;
    stack->SetMainMenuType<GameMenuWindow>();
  }
  menu->SetShown(true);
  engine.Frame();
  EXPECT_FALSE(back->activeSelf());  // the menu alone: no dim background
  skins->closeOthers = false;
  skins->SetShown(true);
  engine.Frame();
  EXPECT_FALSE(back->activeSelf());  // still under the open menu
  menu->SetShown(false);
  engine.Frame();
  EXPECT_TRUE(back->activeSelf());  // skins alone
  skins->SetShown(false);
  engine.Frame();
  EXPECT_FALSE(back->activeSelf());

  // The menu is found by its exact type: naming its framework base type finds nothing to exempt.
  stack->SetMainMenuType<MenuWindow>();
  menu->SetShown(true);
  engine.Frame();
  EXPECT_TRUE(back->activeSelf());
}

}  // namespace
