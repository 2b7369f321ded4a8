#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>

#include "CorvaneTools/settings/BalanceSettings.h"
#include "platform/core/Component.h"
#include "platform/core/Template.h"

namespace CorvaneTools::ECSGame::Locations {

enum class LocationsViewMode {
  /// Each location is built from its template; the previous one is destroyed.
  instantiateTemplates = 0,
  /// Every location is a child of the view already; only the current one is active.
  showHideSceneChildren = 1,
};

/// An authored location of mode instantiateTemplates: the template that builds it, and its own
/// caption (empty: the location type's default), known before the location is built.
struct LocationTemplate {
  const platform::Template* tpl = nullptr;
  std::string locationName;
};

/// Marker of a per-location balance component: it sits under a location's scene object.
class ILocationBalanceSettings {
 public:
  virtual ~ILocationBalanceSettings() = default;
};

/// The root component of one location's scene.
class LocationView : public platform::Component {
 public:
  /// The caption of the location: its scene object's name.
  [[nodiscard]] virtual std::string locationName() const;
  virtual void OnLocationShown() {}
  /// The caption of a location not built yet: its own caption, else its template's name.
  [[nodiscard]] static std::string TemplateLocationName(const LocationTemplate& t);

  /// The per-location balance component of type T under this location (inactive ones included),
  /// or null. Two of one type under a location are a scene error and throw.
  template <class T>
  [[nodiscard]] T* GetBalance() {
    return dynamic_cast<T*>(FindBalance(typeid(T)));
  }

 private:
  ILocationBalanceSettings* FindBalance(std::type_index type);
  std::optional<std::map<std::type_index, ILocationBalanceSettings*>> locationBalance_;
};

/// A location counted as a level: its caption is its own name or "LEVEL n".
class LevelView : public LocationView {
 public:
  /// The level's own caption; empty for the counted one.
  std::string _locationName;

  [[nodiscard]] std::string locationName() const override { return LevelCaption(_locationName); }
  /// `ownName` when set, else "LEVEL n" with n = the current level index + 1.
  [[nodiscard]] static std::string LevelCaption(const std::string& ownName);
  [[nodiscard]] static std::string TemplateLocationName(const LocationTemplate& t) { return LevelCaption(t.locationName); }
};

/// A balance component whose `instance` is the current location's own component of that type.
template <class TSelf>
class LocationSettings : public devtools::BalanceSettings<TSelf>, public ILocationBalanceSettings {
 public:
  /// The current location's component of this type, or null.
  [[nodiscard]] static TSelf* current();
};

}  // namespace CorvaneTools::ECSGame::Locations
