/*
 * Drives a ship's hull models and foam: Awake picks the hull, Start the foam, and OnDead goes to
 * the hull picked last.
 */
#include "game/boats/ShipView.h"

#include "game/boats/ShipSkin.h"
#include "game/water/GameConfig.h"
#include "platform/render/ParticleSystem.h"

namespace Keelhart {

void ShowFoamFor(const std::vector<platform::Ref<platform::SceneObject>>& foamParticles) {
  // With no GameConfig the simple-water foam is chosen. A list of one element shows nothing on
  // realistic water, because k is 1 and only i = 0 exists.
  const size_t k = GameConfig::instance && GameConfig::instance->realisticWater ? 1 : 0;
  for (size_t i = 0; i < foamParticles.size(); ++i)
    if (platform::SceneObject* o = foamParticles[i].get()) o->SetActive(i == k);
}

void ShipView::Awake() { SetActiveSkin(activeSkinIndex); }

void ShipView::Start() { ShowFoamFor(foamParticles); }

// Hulls that do not match are hidden in the same pass. An index of -1 hides all of them and clears
// activeSkin, so OnDead then only stops the particles.
void ShipView::SetActiveSkin(int32_t index) {
  for (size_t i = 0; i < skins.size(); ++i)
    if (ShipSkin* s = skins[i].get()) s->Show(static_cast<int32_t>(i) == index);
  // A scene's index past its skins shows none and dies without a hull effect.
  activeSkin = index >= 0 && static_cast<size_t>(index) < skins.size() ? skins[static_cast<size_t>(index)].get() : nullptr;
}

void ShipView::OnDead() {
  if (ShipSkin* s = activeSkin.get()) s->OnDead();
  for (platform::ParticleSystem* p : sceneObject().GetComponentsInChildren<platform::ParticleSystem>(true))
    p->Stop(platform::ParticleStopBehavior::StopEmitting);
}

void TugView::Start() { ShowFoamFor(foamParticles); }

}  // namespace Keelhart
