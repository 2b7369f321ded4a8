#pragma once
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Event.h"

namespace CorvaneTools::ui {

/// Beside a button: a click shows the window whose scene object is named `windowName`.
class OpenWindowButton : public platform::Component {
 public:
  std::string windowName;

  void Awake() override;
  void OnDestroy() override;

 private:
  platform::Event<>::Token token_ = 0;
};

}  // namespace CorvaneTools::ui
