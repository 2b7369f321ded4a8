/*
 * Turns a save image into a JSON tree by walking down it: world to entities, entity to components
 * and buffers, map to fields, field to value. ValueToJson and MapToJson call each other, so nested
 * structures become nested objects to whatever depth the image has. Nothing is kept between calls,
 * and the live-world form first builds a complete image through UnversioningConverter.
 */
#include "CorvaneTools/ECSGame/Save/UnversionedJson.h"

#include <charconv>
#include <cmath>

#include "CorvaneTools/ECSGame/Save/UnversioningConverter.h"

namespace CorvaneTools::ECSGame {
namespace {

nlohmann::json MapToJson(const UnversionedMap& map) {
  nlohmann::json object = nlohmann::json::object();
  // Assignment by key means that of two entries with one name the later wins, whereas
  // UnversionedMap::Find returns the first. nlohmann::json sorts object keys, so the field order
  // of the map is not kept.
  for (const UnversionedField& f : map.entries) object[f.name] = UnversionedJson::ValueToJson(f.value);
  return object;
}

// 0.1f shows as 0.1 rather than as the double nearest to the float.
double ShortestDouble(float value) {
  // Infinities and NaN have no decimal digits to shorten; nlohmann::json prints such numbers as
  // null.
  if (!std::isfinite(value)) return double(value);
  char text[32];
  // The shortest float text is parsed again as a double: 0.1f gives "0.1" and then 0.1, where a
  // plain cast would show 0.10000000149011612.
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  double result = 0;
  std::from_chars(text, end, result);
  return result;
}

}  // namespace

nlohmann::json UnversionedJson::ValueToJson(const UnversionedValue& value) {
  return std::visit(
      [&](const auto& v) -> nlohmann::json {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, std::monostate>) return nullptr;
        else if constexpr (std::is_same_v<V, bool> || std::is_same_v<V, double> || std::is_same_v<V, int32_t> ||
                           std::is_same_v<V, int64_t> || std::is_same_v<V, std::string>)
          return v;
        else if constexpr (std::is_same_v<V, uint8_t>) return int(v);
        else if constexpr (std::is_same_v<V, float>) return ShortestDouble(v);
        else if constexpr (std::is_same_v<V, UnversionedMap>) return MapToJson(v);
        else return PrimitiveToString(value);
      },
      static_cast<const UnversionedVariant&>(value));
}

nlohmann::json UnversionedJson::EntityToJson(const UnversionedEntity& entity) {
  nlohmann::json components = nlohmann::json::object();
  for (const auto& [name, map] : entity.components) components[name] = MapToJson(map);
  nlohmann::json buffers = nlohmann::json::object();
  for (const auto& [name, elements] : entity.buffers) {
    // Made as an array from the start so that a buffer without elements shows as [] and not as
    // null.
    nlohmann::json list = nlohmann::json::array();
    for (const UnversionedMap& element : elements) list.push_back(MapToJson(element));
    buffers[name] = std::move(list);
  }
  return {{"components", std::move(components)}, {"buffers", std::move(buffers)}};
}

nlohmann::json UnversionedJson::WorldToJson(const UnversionedWorldData& world) {
  nlohmann::json entities = nlohmann::json::array();
  for (const UnversionedEntity& e : world.entities) entities.push_back(EntityToJson(e));
  return entities;
}

nlohmann::json UnversionedJson::LiveWorldToJson() { return WorldToJson(UnversioningConverter::VersionedToUnversioned()); }

}  // namespace CorvaneTools::ECSGame
