/*
 * Fills the tabs of the skins window and reacts to their buttons. A tab matches its item views to
 * the controller's configured skins, and each item works out its skin's index and asks the
 * controller whether that skin is locked or worn. Presses go to the controller first and the views
 * are refreshed afterwards, so the state lives in the controllers and the views only mirror it.
 * The tab for money skins also keeps its buy button and price current.
 */
#include "CorvaneTools/views/Skins/detail/SkinsViews.h"

#include "CorvaneTools/ECSGame/Player/Money/MoneyText.h"
#include "CorvaneTools/views/Skins/SkinsWindow.h"
#include "platform/core/Engine.h"

namespace CorvaneTools::ECSGame {

namespace {

void SetActive(platform::SceneObject* o, bool active) {
  if (o && o->activeSelf() != active) o->SetActive(active);
}

}  // namespace

// ---- SkinItemView ----

void SkinItemView::Awake() {
  if (platform::Button* b = activateButton.get()) {
    // Remembers the button actually subscribed to, so `OnDestroy` unsubscribes from that one even
    // if `activateButton` has been reassigned. The handler captures `this` and must not outlive
    // the view.
    subscribed_ = b;
    clickToken_ = b->onClick.Subscribe([this] { ActivateSkin(); });
  }
}

void SkinItemView::OnDestroy() {
  if (platform::Button* b = subscribed_.get()) b->onClick.Unsubscribe(clickToken_);
}

// Finds the index by address, not by content: `shown` has to be the very object that `viewConfigs`
// points to. A copy of an entry matches nothing and leaves the index at -1.
void SkinItemView::Show(const SkinViewConfig& shown) {
  skinInd_ = -1;
  if (SkinsController* c = controller()) {
    const std::vector<const SkinViewConfig*> configs = c->viewConfigs();
    for (size_t i = 0; i < configs.size(); ++i)
      if (configs[i] == &shown) skinInd_ = static_cast<int32_t>(i);
  }
  config_ = shown;
  UpdateView();
}

void SkinItemView::UpdateView() {
  if (platform::UIImage* image = ico.get()) image->sprite = config_ ? config_->ico : nullptr;
  SkinsController* c = controller();
  // Without a controller the item counts as locked and is not marked as worn.
  const bool locked = !c || c->IsLocked(skinInd_);
  SetActive(selectionParent.get(), c && skinInd_ >= 0 && c->activeSkinInd() == skinInd_);
  SetActive(unlockedParent.get(), !locked);
  SetActive(lockedParent.get(), locked);
}

void SkinItemView::ActivateSkin() {
  if (SkinsController* c = controller()) c->ActivateSkin(skinInd_);
  // Refreshes the whole window, not just this item, because the slot worn before has to lose its
  // selection mark too.
  if (SkinsWindow* w = SkinsWindow::Find()) w->UpdateView();
}

void SkinItemView::PlayUnlockEffect() {
  if (platform::ParticleSystem* p = unlockParticles.get()) {
    p->sceneObject().SetActive(true);
    p->Play();
  }
}

// ---- ProgressSkinItemView ----

void ProgressSkinItemView::UpdateView() {
  SkinItemView::UpdateView();
  auto* c = RootController<ProgressSkinController>();
  // The base update has already set the icon from `config_`; this sets it again from
  // `ProgressSkinsViewConfig` along with the filled image. Without a controller the fill is 0.
  Show(ico.get(), icoFilled.get(), skinInd(), c ? c->GetProgress(skinInd()) : 0.0f);
}

void ProgressSkinItemView::Show(platform::UIImage* image, platform::UIImage* filled, int32_t skinInd, float progress) {
  const ProgressSkinsViewConfig* list = ProgressSkinsViewConfig::instance();
  // No skin to show (every skin owned gives -1): the images keep what they showed.
  if (!list || skinInd < 0 || static_cast<size_t>(skinInd) >= list->items.size()) return;
  const ProgressSkinViewConfig& config = list->items[static_cast<size_t>(skinInd)];
  if (image) image->sprite = config.ico;
  if (filled) {
    filled->sprite = config.icoFilled;
    filled->fillAmount = progress;
  }
}

// ---- SkinsTabView ----

void SkinsTabView::UpdateView() {
  // Works in a fixed order: drop destroyed views, adopt those already under the parent if none are
  // left, create what is missing, then assign skins by position. With three views and five skins
  // two copies are made; with three views and two skins the third view is deactivated and kept for
  // later.
  platform::SceneObject* parent = slotsParent.get();
  std::erase_if(shownItems, [](const platform::Ref<SkinItemView>& item) { return !item; });
  if (shownItems.empty() && parent)
    for (SkinItemView* item : parent->GetComponentsInChildren<SkinItemView>(true)) shownItems.emplace_back(item);
  const std::vector<const SkinViewConfig*> configs = viewConfigs();
  while (shownItems.size() < configs.size() && slotPrefab && parent) {
    platform::SceneObject* copy = sceneObject().engine().Instantiate(*slotPrefab, parent);
    SkinItemView* item = copy->GetComponentInChildren<SkinItemView>(true);
    if (!item) {
      platform::Log::Error("Skin slot template '" + slotPrefab->name() + "' builds no skin item view");
      platform::SceneObject::DestroyImmediate(copy);
      // Without this exit the loop would not end, since a copy with no item view never makes
      // `shownItems` grow.
      break;
    }
    shownItems.emplace_back(item);
  }
  for (size_t i = 0; i < shownItems.size(); ++i) {
    SkinItemView* item = shownItems[i].get();
    const bool used = i < configs.size();
    SetActive(&item->sceneObject(), used);
    if (used) item->Show(*configs[i]);
  }
}

// ---- MoneySkinTabView ----

void MoneySkinTabView::Awake() {
  if (platform::Button* b = unlockButton.get()) {
    subscribed_ = b;
    clickToken_ = b->onClick.Subscribe([this] { OnUnlockPressed(); });
  }
}

void MoneySkinTabView::OnDestroy() {
  if (platform::Button* b = subscribed_.get()) b->onClick.Unsubscribe(clickToken_);
}

void MoneySkinTabView::UpdateView() {
  SkinsTabView::UpdateView();
  MoneySkinController* c = moneyController();
  // Reads the active flag, so `SetActiveTab` has to be called before this update for the button to
  // follow a tab change.
  if (platform::Button* b = unlockButton.get()) SetActive(&b->sceneObject(), isActiveTab() && c && c->anySkinLocked());
  if (platform::UIText* t = unlockPriceText.get())
    t->text = Player::Money::MoneyText::ToStringWithSuffixes(c ? c->nextSkinPrice() : 0);
}

void MoneySkinTabView::Update() {
  MoneySkinController* c = moneyController();
  // Checked every frame because the balance can change while the tab stays open.
  if (platform::Button* b = unlockButton.get()) b->interactable = c && c->anySkinLocked() && c->enoughMoney();
}

int32_t MoneySkinTabView::OnUnlockPressed() {
  MoneySkinController* c = moneyController();
  const int32_t bought = c ? c->BuyRandomSkin() : -1;
  // Runs whether or not a skin was bought; after a purchase it shows the new slot state and the
  // next price.
  UpdateView();
  return bought;
}

// ---- ScrollArrowsView ----

void ScrollArrowsView::Update() {
  platform::ScrollRect* s = scrollRect.get();
  if (!s) return;
  const float x = s->horizontalNormalizedPosition();
  // Both comparisons include 0.5, so in the exact middle both arrows work; at 0.2 only the right
  // one does.
  if (platform::Button* b = arrowLeft.get()) b->interactable = x >= 0.5f;
  if (platform::Button* b = arrowRight.get()) b->interactable = x <= 0.5f;
}

void ScrollArrowsView::SetEnabled(bool enabled) {
  if (platform::ScrollRect* s = scrollRect.get()) s->Component::SetEnabled(enabled);
  if (platform::Button* b = arrowLeft.get()) SetActive(&b->sceneObject(), enabled);
  if (platform::Button* b = arrowRight.get()) SetActive(&b->sceneObject(), enabled);
}

}  // namespace CorvaneTools::ECSGame
