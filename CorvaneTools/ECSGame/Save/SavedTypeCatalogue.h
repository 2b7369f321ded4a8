#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "CorvaneTools/ECSGame/Save/SavedTypeList.h"

namespace CorvaneTools::ECSGame {

/// The type catalogues of the save data, built from a declared list: componentTypes,
/// bufferItemTypes, the serialized structures found through their use, allStructTypes and the
/// used enumerations, each in its fixed order.
class SavedTypeCatalogue {
 public:
  /// Registers the components and buffer element types in the store. Throws std::logic_error
  /// for a type or full name declared twice.
  explicit SavedTypeCatalogue(SavedTypeList declared);
  SavedTypeCatalogue(const SavedTypeCatalogue&) = delete;
  SavedTypeCatalogue& operator=(const SavedTypeCatalogue&) = delete;

  [[nodiscard]] const std::vector<const SavedStructType*>& componentTypes() const { return componentTypes_; }
  [[nodiscard]] const std::vector<const SavedStructType*>& bufferItemTypes() const { return bufferItemTypes_; }
  [[nodiscard]] const std::vector<const SavedStructType*>& serializedStructs() const { return serializedStructs_; }
  [[nodiscard]] const std::vector<const SavedStructType*>& allStructTypes() const { return allStructTypes_; }
  [[nodiscard]] const std::vector<const SavedEnumType*>& enumTypes() const { return enumTypes_; }

  /// A catalogued structure (in allStructTypes), by C++ type or full name; nullptr when none.
  [[nodiscard]] const SavedStructType* FindStruct(std::type_index type) const;
  [[nodiscard]] const SavedStructType* FindStruct(std::string_view fullName) const;
  /// A declared enumeration, used or not; nullptr when none.
  [[nodiscard]] const SavedEnumType* FindEnum(std::type_index type) const;
  [[nodiscard]] const SavedEnumType* FindEnum(std::string_view fullName) const;
  /// Whether the type was declared as a serializable structure, whether used or not.
  [[nodiscard]] bool IsMarkedSerializable(std::type_index type) const;

  /// The full name written in the metadata for a field type: "System.Int32", a catalogued full
  /// name, or for an uncatalogued type its C++ name with '.' for "::".
  [[nodiscard]] std::string FullNameOf(const SavedTypeRef& type) const;
  /// The short name the validity messages use.
  [[nodiscard]] std::string ShortNameOf(const SavedTypeRef& type) const;

  /// The running program's catalogue: the framework's list, then the game's part. Built at first use.
  static const SavedTypeCatalogue& Current();
  /// The game's part of the list, appended after the framework's declarations of each kind.
  /// Setting it again replaces it; the current catalogue is rebuilt at its next use.
  static void SetGamePart(std::function<void(SavedTypeList&)> declare);

 private:
  SavedTypeList declared_;
  std::vector<const SavedStructType*> componentTypes_;
  std::vector<const SavedStructType*> bufferItemTypes_;
  std::vector<const SavedStructType*> serializedStructs_;
  std::vector<const SavedStructType*> allStructTypes_;
  std::vector<const SavedEnumType*> enumTypes_;
  std::unordered_map<std::type_index, const SavedStructType*> structsByType_;
  std::unordered_map<std::string_view, const SavedStructType*> structsByName_;
  std::unordered_map<std::type_index, const SavedEnumType*> enumsByType_;
  std::unordered_map<std::string_view, const SavedEnumType*> enumsByName_;
};

/// The framework's own saved types, in declaration order (SavedTypes.cpp).
void DeclareFrameworkSavedTypes(SavedTypeList& list);

}  // namespace CorvaneTools::ECSGame
