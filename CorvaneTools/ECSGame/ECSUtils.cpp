/*
 * Runs entity operations on whichever world is active and makes one when there is none, so callers
 * need not hold a world. Entity access goes through manager(). Text is kept as a buffer with one
 * StringChar per UTF-16 unit: AddString creates the buffer, ChangeString refills an existing one,
 * and SetString picks between them.
 */
#include "CorvaneTools/ECSGame/ECSUtils.h"

#include <memory>

#include "CorvaneTools/ECSGame/DurableProcess.h"
#include "platform/core/ProcessState.h"
#include "platform/core/Utf.h"

namespace CorvaneTools::ECSGame {

platform::ecs::EntityManager& ECSUtils::manager() {
  if (auto* w = platform::ecs::World::Active()) return w->EntityManager();
  static std::unique_ptr<platform::ecs::World> fallback;
  if (!fallback) {
    fallback = std::make_unique<platform::ecs::World>("Default World");
    // Its entities must not reach the next test or the restarted game.
    platform::ProcessState::RegisterReset("fallback world", [] { fallback.reset(); });
  }
  // Making it active lets later calls return at the first line, and other users of the active
  // world then see the same entities.
  platform::ecs::World::SetActive(fallback.get());
  return fallback->EntityManager();
}

void ECSUtils::DestroyAllEntities() {
  auto& m = manager();
  const auto all = m.GetAllEntities();
  m.DestroyEntities(all);
}

bool ECSUtils::IsInProcess(Entity e) {
  DurableProcess p;
  // A paused process still counts. One with duration 0 does not, because elapsed 0 already reaches
  // it.
  return TryGetComponent(e, p) && !p.finished();
}

Entity ECSUtils::Clone(Entity source) {
  if (source.IsNull()) return Entity::Null();
  auto& m = manager();
  Entity copy = m.CreateEntity();
  for (auto type : m.GetComponentTypes(source)) {
    // Buffers are copied as raw bytes, other components as one value each. Values are not
    // remapped: an Entity stored in a component still refers to the same entity in the clone.
    if (platform::ecs::TypeRegistry::Get(type).isBuffer)
      m.SetBufferBytes(copy, type, m.GetBufferBytes(source, type));
    else
      m.AddComponentData(copy, m.GetComponentData(source, type));
  }
  return copy;
}

bool ECSUtils::TryGetComponent(Entity e, platform::ecs::TypeIndex type,
                               std::optional<platform::ecs::ComponentValue>& data) {
  auto& m = manager();
  if (m.Exists(e) && m.HasComponent(e, type)) {
    data = m.GetComponentData(e, type);
    return true;
  }
  // Clears whatever an earlier call left in data, so that a stale value cannot pass for this
  // entity's.
  data.reset();
  return false;
}

void ECSUtils::ThrowSingle(const std::string& typeName, size_t count) {
  throw platform::ecs::StoreError("GetSingleEntity<" + typeName + ">() failed, its " + std::to_string(count) +
                                  " entities actually");
}

void ECSUtils::AddString(Entity e, const std::u16string& str) {
  AddBuffer<StringChar>(e);
  ChangeString(e, str);
}

void ECSUtils::ChangeString(Entity e, const std::u16string& str) {
  auto buffer = GetBuffer<StringChar>(e);
  buffer.Clear();
  // A character outside the basic plane takes two items, one per surrogate; GetString narrows each
  // item back, so the text survives the round trip.
  for (char16_t unit : str) buffer.Add(StringChar{static_cast<int32_t>(unit)});
}

void ECSUtils::SetString(Entity e, const std::u16string& str) {
  if (HasString(e))
    ChangeString(e, str);
  else
    AddString(e, str);
}

std::u16string ECSUtils::GetString(Entity e) {
  // One reused builder, as the text is read often and mostly short.
  static std::u16string builder;
  builder.clear();
  auto buffer = GetBuffer<StringChar>(e);
  const int n = buffer.Length();
  builder.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) builder.push_back(static_cast<char16_t>(buffer[i].charInt));
  // This returns a copy, so the caller's text is unaffected when the next call clears the builder.
  return builder;
}

void ECSUtils::SetString(Entity e, const std::string& utf8) { SetString(e, platform::Utf8ToUtf16(utf8)); }
std::string ECSUtils::GetStringUtf8(Entity e) { return platform::Utf16ToUtf8(GetString(e)); }

}  // namespace CorvaneTools::ECSGame
