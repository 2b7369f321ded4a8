/*
 * Shows markers for the manager's touches by comparing this frame's ids with the markers already
 * out. Ids that vanished play their disappear clip and go back to the pool through a routine; new
 * ids take a marker from the pool or copy the template. Since the manager drops its whole list
 * when one touch lifts, the markers of the fingers still down also disappear and are replaced on a
 * later frame.
 */
#include "CorvaneTools/ui/input/TouchesView.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/ClipPlayer.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UIImage.h"

namespace CorvaneTools {

// Runs each time a marker is shown, so changed settings reach pooled markers too. A picture that
// can't be found leaves the image's current sprite.
void TouchView::OnEnable() {
  const TouchSettings& s = TouchSettings::instance();
  auto show = [&](platform::UIImage* image, const std::string& name) {
    if (!image) return;
    std::shared_ptr<platform::Sprite> sprite = name.empty() ? nullptr : platform::ProceduralSprites::Find(name);
    if (!sprite && !s.okIfNoPics) platform::Log::Warning("TouchSettings: no picture '" + name + "' for the touch markers");
    if (sprite) image->sprite = sprite;
  };
  show(picPressed.get(), s.picPressed);
  show(picNotPressed.get(), s.picNormal);
}

void TouchView::Play(const std::shared_ptr<platform::AnimationClip>& clip, bool tap) {
  // Without a player or a clip nothing changes, not even isTapping.
  platform::ClipPlayer* player = anim.get();
  if (!player || !clip) return;
  player->AddClip(clip);
  player->Play(clip->name);
  isTapping = tap;
}

void TouchView::Appear() { Play(appear, true); }
void TouchView::Disappear() { Play(disappear, true); }

void TouchView::Update() {
  platform::ClipPlayer* player = anim.get();
  if (isTapping && player && !player->isPlaying()) {
    // Cleared first, because Play() returns early without an idle clip and this branch would
    // otherwise run again every frame.
    isTapping = false;
    Play(idle, false);
  }
}

void TouchView::SetScreenPos(glm::vec2 screen) {
  _screenPos = screen;
  platform::SceneObject* parent = parentRect ? parentRect.get() : sceneObject().parent();
  auto* rect = parent ? dynamic_cast<platform::RectTransform*>(&parent->transform()) : nullptr;
  glm::vec2 local;
  if (rect && platform::RectTransformUtility::ScreenPointToLocalPointInRectangle(*rect, screen, uiCamera.get(), local))
    transform().SetPosition(rect->TransformPoint(glm::vec3(local, 0.0f)));
}

void TouchView::SetTargetWorldPos(const glm::vec3& world) {
  if (platform::Camera* cam = platform::Camera::main()) SetScreenPos(glm::vec2(cam->WorldToScreenPoint(world)));
}

void TouchesView::Awake() {
  instance = this;
  TouchesManager::instance();
  TouchView* tpl = touchViewTemplate.get();
  if (!tpl) return;
  platform::Engine& engine = sceneObject().engine();
  // Built whole and hidden before they wake: pooled markers wake when first shown.
  platform::Engine::BuildScope scope(engine);
  for (int32_t i = 0; i < StartCount; ++i) {
    platform::SceneObject* copy = engine.Instantiate(tpl->sceneObject(), tpl->sceneObject().parent());
    copy->SetActive(false);
    if (auto* view = copy->GetComponent<TouchView>()) pool.emplace_back(view);
  }
}

void TouchesView::OnDestroy() {
  if (instance == this) instance = nullptr;
}

TouchView* TouchesView::CreateTouch() {
  // Pooled references whose marker is gone are dropped on the way to a usable one.
  while (!pool.empty()) {
    TouchView* view = pool.front().get();
    pool.pop_front();
    if (view) {
      view->sceneObject().SetActive(true);
      return view;
    }
  }
  TouchView* tpl = touchViewTemplate.get();
  if (!tpl) return nullptr;
  platform::SceneObject* copy = sceneObject().engine().Instantiate(tpl->sceneObject(), tpl->sceneObject().parent());
  copy->SetActive(true);
  return copy->GetComponent<TouchView>();
}

void TouchesView::ReturnToPool(TouchView* view) {
  if (!view) return;
  view->sceneObject().SetActive(false);
  pool.emplace_back(view);
}

// Taken by value, so the reference lives in the routine across the wait; it is tested again
// afterwards because the marker may be gone by then. The wait is in real time, so a paused game
// doesn't hold it up.
platform::Routine TouchesView::DisappearThenPool(platform::Ref<TouchView> view) {
  co_await platform::WaitForSecondsRealtime{view ? view->disappearLength() : 0.0f};
  if (TouchView* v = view.get()) ReturnToPool(v);
}

void TouchesView::Update() {
  touchesFromInput.clear();
  if (showTouches)
    if (TouchesManager* manager = TouchesManager::existing())
      for (const auto& t : manager->touches) touchesFromInput[t->id] = *t;

  for (auto it = touchViewsFromInputTouches.begin(); it != touchViewsFromInputTouches.end();) {
    if (touchesFromInput.count(it->first)) {
      ++it;
      continue;
    }
    if (TouchView* view = it->second.get()) {
      view->Disappear();
      StartRoutine(DisappearThenPool(view));
    }
    // The slot is freed at once, while the clip still plays: the same id coming back gets another
    // marker instead of the one that is leaving.
    it = touchViewsFromInputTouches.erase(it);
  }
  for (const auto& [id, touch] : touchesFromInput) {
    // operator[] adds an empty slot for a new id. It has to be erased if no marker can be made,
    // and slot is dangling after that, hence the continue. An old slot whose marker is gone is
    // refilled the same way.
    platform::Ref<TouchView>& slot = touchViewsFromInputTouches[id];
    if (!slot) {
      TouchView* view = CreateTouch();
      if (!view) {
        touchViewsFromInputTouches.erase(id);
        continue;
      }
      if (!view->uiCamera) view->uiCamera = uiCamera;
      view->Appear();
      slot = view;
    }
    slot->SetScreenPos(touch.currScreenCoo);
  }
}

}  // namespace CorvaneTools
