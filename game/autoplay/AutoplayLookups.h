#pragma once
#include <cstdint>
#include <algorithm>
#include <optional>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Ref.h"

namespace Keelhart {

/// The answer of a look-up by type, held until the scene could give another one: the bot asks for
/// the same few objects every frame, and a scan of every component with a dynamic_cast each was
/// most of a headless frame. The answer is asked again when the engine's lookup stamp or `key`
/// (what else the look-up reads, such as the screen's orientation) changed, or the object it
/// found was destroyed, so it is always the one the look-up itself would give.
template <class T>
class HeldLookup {
 public:
  template <class Find>
  T* Get(const platform::Engine& engine, Find&& find, uint64_t key = 0) {
    const platform::Engine::LookupStamp stamp = engine.lookupStamp();
    if (!stamp_ || !(*stamp_ == stamp) || key != key_ || (found_ && !held_)) {
      held_ = find();
      found_ = held_.get() != nullptr;
      stamp_ = stamp;
      key_ = key;
    }
    return held_.get();
  }
  /// The first active T, as Engine::FindObjectOfType finds it.
  T* Find(const platform::Engine& engine) {
    return Get(engine, [&engine] { return engine.FindObjectOfType<T>(); });
  }

 private:
  platform::Ref<T> held_;
  bool found_ = false;
  std::optional<platform::Engine::LookupStamp> stamp_;
  uint64_t key_ = 0;
};

/// The same for every active T, as Engine::FindObjectsOfType lists them.
template <class T>
class HeldListLookup {
 public:
  const std::vector<T*>& Find(const platform::Engine& engine) {
    const platform::Engine::LookupStamp stamp = engine.lookupStamp();
    const bool died = std::any_of(refs_.begin(), refs_.end(), [](const platform::Ref<T>& r) { return !r; });
    if (!stamp_ || !(*stamp_ == stamp) || died) {
      found_ = engine.FindObjectsOfType<T>();
      refs_.assign(found_.begin(), found_.end());
      stamp_ = stamp;
    }
    return found_;
  }

 private:
  std::vector<T*> found_;
  std::vector<platform::Ref<T>> refs_;
  std::optional<platform::Engine::LookupStamp> stamp_;
};

}  // namespace Keelhart
