#pragma once
#include <string>

#include "platform/ecs/EntityManager.h"

namespace platform::ecs {

/// A named world owning one entity manager.
class World {
 public:
  explicit World(std::string name) : name_(std::move(name)) {}
  /// Clears Active() when this is the active world.
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  [[nodiscard]] const std::string& Name() const { return name_; }
  [[nodiscard]] ecs::EntityManager& EntityManager() { return manager_; }
  [[nodiscard]] const ecs::EntityManager& EntityManager() const { return manager_; }

  /// The store's active world, on which the framework's entity operations act; may be nullptr.
  [[nodiscard]] static World* Active();
  static void SetActive(World* world);

 private:
  std::string name_;
  ecs::EntityManager manager_;
};

}  // namespace platform::ecs
