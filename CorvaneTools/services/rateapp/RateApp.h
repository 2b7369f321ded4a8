#pragma once
#include <string>

#include "CorvaneTools/ui/NativeWindow.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/ui/Selectable.h"

namespace CorvaneTools::services {

/// The game's page in the store.
class RateApp {
 public:
  RateApp() = delete;
  static constexpr const char* kStorePrefix = "market://details?id=";
  /// "market://details?id=" + the application identifier.
  [[nodiscard]] static std::string StoreLink();
  /// Opens the store page through the platform's link opener.
  static void Open();
};

/// A button that opens the store page, then raises onPressed.
class RateAppButton : public platform::Component {
 public:
  platform::Ref<platform::Button> button;
  platform::Event<> onPressed;
  void Awake() override;
  virtual void OnRatePressed();
};

/// The platform's own rating prompt, emulated in-game from the template "RateAppNativeWindow".
class RateAppNativeWindow : public ui::NativeWindow {
 public:
  static constexpr const char* kTemplatePath = "RateAppNativeWindow";
  /// Opens the window (named so because the base already has an instance Show()).
  static RateAppNativeWindow* Open();
};

}  // namespace CorvaneTools::services
