#pragma once
#include <optional>
#include <typeindex>

#include "CorvaneTools/ui/Windows.h"

namespace Keelhart {

/// The game's window stack: the dim background never covers the main menu.
class KeelhartWindows : public CorvaneTools::ui::Windows {
 public:
  /// The main menu window's exact type, given by the scene that places the menu.
  std::optional<std::type_index> mainMenuType;
  template <class T>
  void SetMainMenuType() {
    mainMenuType = typeid(T);
  }

  /// A window is shown and the main menu (found by its exact type) is not.
  [[nodiscard]] bool backShown() const override;
};

}  // namespace Keelhart
