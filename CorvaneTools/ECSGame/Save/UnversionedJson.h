#pragma once
#include <nlohmann/json.hpp>

#include "CorvaneTools/ECSGame/Save/UnversionedWorldData.h"

namespace CorvaneTools::ECSGame {

/// The JSON form of the save image for tools and reports: an array with one object per entity,
/// {"components": {full name: {field: value}}, "buffers": {full name: [{field: value}, ...]}}.
/// Enumeration values, chars and decimals are texts; floats keep their shortest decimal form.
class UnversionedJson {
 public:
  static nlohmann::json ValueToJson(const UnversionedValue& value);
  static nlohmann::json EntityToJson(const UnversionedEntity& entity);
  static nlohmann::json WorldToJson(const UnversionedWorldData& world);
  /// The active world in that form.
  static nlohmann::json LiveWorldToJson();
};

}  // namespace CorvaneTools::ECSGame
