#pragma once
#include <boost/describe.hpp>
#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Settings.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/UIFont.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"

namespace CorvaneTools::ui {

/// Restyles a window template when it is created: Customize() applies fonts and pictures.
class WindowCustomization : public platform::Component {
 public:
  void Awake() override { Customize(); }
  virtual void Customize() = 0;

  /// Assigns the font only when both the text and the font are present.
  static void SetFont(platform::UIText* text, const std::shared_ptr<platform::UIFont>& font);
  /// Assigns the picture only when both the image and the picture are present.
  static void SetPic(platform::UIImage* img, const std::shared_ptr<platform::Sprite>& pic);
};

/// Fonts (file paths) and pictures (procedural sprite names) of the message window; empty leaves
/// the template's own.
class MessageWindowSettings : public platform::SettingsScriptable<MessageWindowSettings> {
 public:
  static constexpr const char* kSettingsName = "MessageWindowSettings";
  std::string headerFont;
  std::string messageFont;
  std::string okFont;
  std::string windowPic;
  std::string buttonPic;
  BOOST_DESCRIBE_CLASS(MessageWindowSettings, (), (headerFont, messageFont, okFont, windowPic, buttonPic), (), ())

  /// The font at a settings path, or null for an empty one (a missing file is logged by the font).
  [[nodiscard]] static std::shared_ptr<platform::UIFont> FontAt(const std::string& path);
  /// The sprite of a settings name, or null for an empty or unknown one (an unknown one is logged).
  [[nodiscard]] static std::shared_ptr<platform::Sprite> PicNamed(const std::string& name);
};

class MessageWindowCustomization : public WindowCustomization {
 public:
  platform::Ref<platform::UIText> header, message, okText;
  platform::Ref<platform::UIImage> window, button;
  void Customize() override;
};

}  // namespace CorvaneTools::ui
