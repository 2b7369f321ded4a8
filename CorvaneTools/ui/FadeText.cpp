/*
 * Plays a floating text on a copy of the template object, moving and fading it by elapsed time and
 * destroying it at the end.
 */
#include "CorvaneTools/ui/FadeText.h"

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

namespace CorvaneTools::ui {

platform::Routine FadeText::PlayInstance(std::string text, glm::vec3 worldCoo, platform::SceneObject* parent) {
  platform::Engine& engine = sceneObject().engine();
  sceneObject().SetActive(false);
  platform::SceneObject* made = engine.Instantiate(sceneObject(), parent);
  platform::Ref<platform::SceneObject> copy(made);
  auto* fade = made->GetComponent<FadeText>();
  platform::Ref<platform::UIText> shown = fade ? fade->label.get() : nullptr;
  // Everything the loop needs is held in locals, so it does not read this template's members after
  // a wait.
  const float length = fade ? fade->duration : duration;
  const glm::vec3 offset = fade ? fade->move : move;
  made->transform().SetPosition(worldCoo);
  if (platform::UIText* t = shown.get()) t->text = text;
  made->SetActive(true);
  float elapsed = 0.0f;
  while (elapsed < length) {
    platform::SceneObject* o = copy.get();
    if (!o) co_return;
    // With a length of 1, an elapsed 0.25 gives alpha 0.75 and a quarter of the offset. A length
    // of 0 skips the loop, so nothing is divided by it.
    const float f = elapsed / length;
    if (platform::UIText* t = shown.get()) t->color.a = 1.0f - f;
    o->transform().SetPosition(worldCoo + offset * f);
    co_await platform::WaitForEndOfFrame{};
    elapsed += engine.deltaTime();
  }
  if (platform::SceneObject* o = copy.get()) platform::SceneObject::Destroy(o);
}

}  // namespace CorvaneTools::ui
