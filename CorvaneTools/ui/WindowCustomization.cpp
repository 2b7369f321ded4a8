/*
 * Applies the configured fonts and pictures to the message window's widgets. Customize() turns
 * each settings string into an asset and hands it to SetFont or SetPic, which assign nothing when
 * the widget or the asset is null. An empty setting or an unset widget therefore leaves the
 * template's own look in place.
 */
#include "CorvaneTools/ui/WindowCustomization.h"

#include "platform/core/Log.h"

namespace CorvaneTools::ui {

void WindowCustomization::SetFont(platform::UIText* text, const std::shared_ptr<platform::UIFont>& font) {
  if (text && font) text->font = font;
}

void WindowCustomization::SetPic(platform::UIImage* img, const std::shared_ptr<platform::Sprite>& pic) {
  if (img && pic) img->sprite = pic;
}

std::shared_ptr<platform::UIFont> MessageWindowSettings::FontAt(const std::string& path) {
  return path.empty() ? nullptr : platform::UIFont::Load(path);
}

std::shared_ptr<platform::Sprite> MessageWindowSettings::PicNamed(const std::string& name) {
  if (name.empty()) return nullptr;
  auto s = platform::ProceduralSprites::Find(name);
  // The null is still returned after logging, so a misspelled name costs one picture and the
  // remaining styling continues.
  if (!s) platform::Log::Error("MessageWindowSettings: no picture named \"" + name + "\"");
  return s;
}

void MessageWindowCustomization::Customize() {
  const MessageWindowSettings& s = MessageWindowSettings::instance();
  SetFont(header.get(), MessageWindowSettings::FontAt(s.headerFont));
  SetFont(message.get(), MessageWindowSettings::FontAt(s.messageFont));
  SetFont(okText.get(), MessageWindowSettings::FontAt(s.okFont));
  SetPic(window.get(), MessageWindowSettings::PicNamed(s.windowPic));
  SetPic(button.get(), MessageWindowSettings::PicNamed(s.buttonPic));
}

}  // namespace CorvaneTools::ui
