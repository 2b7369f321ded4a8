/*
 * Builds the in-game share window and runs one showing of it as a routine. Show creates a result
 * shared by the routine, the OK handler and the returned value; the routine registers the template
 * if needed, fills in the texts, connects the buttons and then waits for the window to be
 * destroyed. The result starts as false, so only OK changes the answer.
 */
#include "CorvaneTools/services/share/ShareNativeWindow.h"

#include <memory>

#include "platform/core/SceneObject.h"
#include "platform/core/Template.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UIFactory.h"
#include "platform/ui/UIImage.h"
#include "platform/core/ProcessState.h"

namespace CorvaneTools::services {
namespace {
const bool g_share_window_answerReset = platform::ProcessState::RegisterLastingReset("share window answer", [] {
  ShareNativeWindow::success = false;
});
}  // namespace
namespace {

using platform::SceneObject;
using platform::UIFactory;

constexpr glm::vec2 kPanelSize{900, 900};

void BuildShareWindow(SceneObject& root) {
  const platform::UIStyle& style = platform::UIStyle::Default();
  platform::EnsureRectTransform(root).Stretch();
  // Above the window stack and the game's own canvases, as a system sheet would be.
  root.AddComponent<platform::Canvas>()->sortingOrder = 900;
  UIFactory::CreateDim(&root, "Dim", style);
  platform::UIImage* panel = UIFactory::CreatePanel(&root, "Panel", kPanelSize, style);
  SceneObject* p = &panel->sceneObject();
  auto* w = root.AddComponent<ShareNativeWindow>();
  w->title = UIFactory::CreateLabel(p, "Title", "", style.headerSize, {kPanelSize.x - 80, 110},
                                    platform::TextAnchor::MiddleCenter, true, style);
  // With a panel 900 high this is 450 - 90 = 360 above the centre.
  w->title->rectTransform().SetAnchoredPosition({0, kPanelSize.y * 0.5f - 90});
  w->text = UIFactory::CreateLabel(p, "Text", "", style.bodySize, {kPanelSize.x - 120, 480},
                                   platform::TextAnchor::MiddleCenter, false, style);
  w->text->rectTransform().SetAnchoredPosition({0, 20});
  // Long texts shrink to fit the box, from the body size down to 20.
  w->text->resizeTextForBestFit = true;
  w->text->resizeTextMaxSize = style.bodySize;
  w->text->resizeTextMinSize = 20;
  // Leaves 40 between the buttons and the panel's lower edge: a button height of 100 gives -450 +
  // 40 + 50 = -360.
  const float y = -kPanelSize.y * 0.5f + 40 + style.buttonHeight * 0.5f;
  w->cancelButton = UIFactory::CreateButton(p, "Cancel", "Cancel", {380, style.buttonHeight}, style.dangerColor, style);
  platform::RectOf(*w->cancelButton).SetAnchoredPosition({-210, y});
  // Reads "Copy" because confirming on the desktop puts the text on the clipboard. At 380 wide and
  // 210 either side of the centre, the two buttons have a gap of 40.
  w->okButton = UIFactory::CreateButton(p, "OK", "Copy", {380, style.buttonHeight}, style.primaryColor, style);
  platform::RectOf(*w->okButton).SetAnchoredPosition({210, y});
}

platform::Routine ShowRoutine(std::shared_ptr<bool> result, std::string title, std::string text) {
  ShareNativeWindow::RegisterDefaultTemplate();
  ShareNativeWindow::success = false;
  auto* w = dynamic_cast<ShareNativeWindow*>(ui::NativeWindow::Show(ShareNativeWindow::kResourcePath));
  // A template without a ShareNativeWindow component ends here too, with the result still false.
  if (!w) co_return;
  // Each widget is optional, so a game's own template may leave some out.
  if (platform::UIText* t = w->title.get()) {
    t->text = title;
    t->sceneObject().SetActive(!title.empty());
  }
  if (platform::UIText* t = w->text.get()) t->text = text;
  // The answer belongs to this showing; `success` only mirrors the latest one.
  if (platform::Button* ok = w->okButton.get()) {
    // The handler holds a share of the result, and sets it before Close so the answer is in place
    // when the wait ends.
    ok->onClick.Subscribe([w, result] {
      *result = ShareNativeWindow::success = true;
      w->Close();
    });
  }
  if (platform::Button* cancel = w->cancelButton.get()) cancel->onClick.Subscribe([w] { w->Close(); });
  // Watches the scene object instead of the buttons, so the routine ends however the window is
  // destroyed.
  platform::Ref<SceneObject> alive(&w->sceneObject());
  while (alive) co_await platform::WaitForEndOfFrame{};
}

}  // namespace

ui::ValueRoutine<bool> ShareNativeWindow::Show(const std::string& title, const std::string& text) {
  auto result = std::make_shared<bool>(false);
  return {ShowRoutine(result, title, text), result};
}

void ShareNativeWindow::RegisterDefaultTemplate() {
  // Load doubles as the check for an existing template, so repeated calls change nothing.
  if (!platform::Resources::Load(kResourcePath)) platform::Resources::Register(kResourcePath, BuildShareWindow);
}

}  // namespace CorvaneTools::services
