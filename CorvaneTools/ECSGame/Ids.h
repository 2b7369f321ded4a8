#pragma once
#include <boost/describe.hpp>
#include <cstdint>

#include "CorvaneTools/ECSGame/Controller.h"
#include "platform/ecs/Entity.h"

namespace CorvaneTools::ECSGame {

/// Persistent id of the entity that carries it; ids start at 1, -1 stands for no id.
struct Id {
  int64_t id = 0;
};
BOOST_DESCRIBE_STRUCT(Id, (), (id))

/// On the single id-counter entity: the largest id handed out so far.
struct Ids {
  int64_t maxUsedId = 0;
};
BOOST_DESCRIBE_STRUCT(Ids, (), (maxUsedId))

/// Hands out persistent 64-bit ids for entities.
class IdsController : public Controller {
 public:
  IdsController() { instance = this; }
  ~IdsController() override {
    if (instance == this) instance = nullptr;
  }
  static inline IdsController* instance = nullptr;

  /// The next id; the counter entity is made on first use.
  Id CreateId();
  /// The last entity in store order whose Id is `id`; null for -1 or no match.
  [[nodiscard]] platform::ecs::Entity GetEntity(int64_t id) const;
  void RemoveEntity(int64_t id);
};

struct IdsUtils {
  /// -1 for the null entity or an entity without Id.
  static int64_t GetId(platform::ecs::Entity e);
};

}  // namespace CorvaneTools::ECSGame
