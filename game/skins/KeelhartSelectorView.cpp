/*
 * Keeps the tug models in step with the active money skin. Each skin view adds itself to a shared
 * static list on Start; the selector polls the controller in Update and, when the index has
 * changed, drops dead refs and switches the remaining views.
 */
#include "game/skins/KeelhartSelectorView.h"

#include <algorithm>

#include "CorvaneTools/ECSGame/GameRoot.h"
#include "game/skins/KeelhartSkinControllers.h"

namespace Keelhart {

void KeelhartSkinView::Start() { KeelhartSelectorView::AddSkin(this); }

void KeelhartSkinView::SetActiveSkin(int32_t index) {
  // An index outside the list, such as -1, hides every look.
  for (size_t i = 0; i < skins.size(); ++i)
    if (platform::SceneObject* o = skins[i].get()) o->SetActive(static_cast<int32_t>(i) == index);
}

std::vector<platform::Ref<KeelhartSkinView>>& KeelhartSelectorView::ActiveSkins() {
  static std::vector<platform::Ref<KeelhartSkinView>> list;
  return list;
}

void KeelhartSelectorView::AddSkin(KeelhartSkinView* skin) {
  if (skin) ActiveSkins().emplace_back(skin);
}

void KeelhartSelectorView::Update() {
  CorvaneTools::ECSGame::GameRoot* root = CorvaneTools::ECSGame::GameRoot::instance;
  auto* skins = root ? root->Get<KeelhartMoneySkinController>() : nullptr;
  if (!skins) return;
  const int32_t active = skins->activeSkinInd();
  // A new selector starts at -1, so its first pass pushes any index from 0 up.
  if (active == lastSkinIndex) return;
  lastSkinIndex = active;
  UpdateSkins();
}

void KeelhartSelectorView::CleanUp() {
  std::erase_if(ActiveSkins(), [](const platform::Ref<KeelhartSkinView>& v) { return !v; });
}

void KeelhartSelectorView::UpdateSkins() {
  CleanUp();
  for (const auto& view : ActiveSkins()) view->SetActiveSkin(lastSkinIndex);
}

}  // namespace Keelhart
