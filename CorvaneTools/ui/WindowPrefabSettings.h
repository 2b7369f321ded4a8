#pragma once
#include <string>
#include <type_traits>

#include "CorvaneTools/ui/Windows.h"
#include "platform/core/Template.h"

namespace CorvaneTools::ui {

/// A slot in a module's settings asset holding the template of window T (by resource path). At run
/// time only the template is read; the module passes it to Window::Show<T> or Windows::Get<T>.
template <class T>
class WindowPrefabSettings {
  static_assert(std::is_base_of_v<Window, T>);

 public:
  virtual ~WindowPrefabSettings() = default;
  /// The resource path of the template.
  std::string prefab;

  /// The template, or null when the path is empty or nothing is registered under it.
  [[nodiscard]] const platform::Template* LoadTemplate() const {
    return prefab.empty() ? nullptr : platform::Resources::Load(prefab);
  }
  /// The slot's caption in the authoring tools.
  [[nodiscard]] virtual std::string title() const = 0;
  /// The module's default template path, used by the authoring tools to fill the slot.
  [[nodiscard]] virtual std::string defaultPath() const = 0;
};

}  // namespace CorvaneTools::ui
