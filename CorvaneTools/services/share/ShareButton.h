#pragma once
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Ref.h"
#include "platform/ui/Selectable.h"

namespace CorvaneTools::services {

/// On a button: a press shares `text` (with the store link on its own line when `addGameLink`)
/// under `title`.
class ShareButton : public platform::Component {
 public:
  std::string title;
  std::string text;
  bool addGameLink = true;

  /// What a press shares.
  [[nodiscard]] std::string SharedText() const;

  void Awake() override;
  void OnDestroy() override;

 private:
  platform::Ref<platform::Button> button_;
  platform::Event<>::Token token_ = 0;
};

}  // namespace CorvaneTools::services
