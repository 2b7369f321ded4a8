#pragma once
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/ecs/TypeRegistry.h"

namespace CorvaneTools::ECSGame {

class Controller;
class ViewControllerBase;
class GameRoot;

enum class UpdateOrder { Before, After };

/// One declared controller type: how to make it (none for abstract types), its base chain up to
/// but not including Controller, and the ordering declarations made on this type itself.
struct ControllerType {
  std::type_index type;
  std::string name;
  std::function<std::unique_ptr<Controller>()> factory;
  std::vector<std::type_index> bases;
  std::vector<std::pair<UpdateOrder, std::type_index>> declarations;

  template <class X>
  ControllerType& UpdateAfter() {
    declarations.push_back({UpdateOrder::After, typeid(X)});
    return *this;
  }
  template <class X>
  ControllerType& UpdateBefore() {
    declarations.push_back({UpdateOrder::Before, typeid(X)});
    return *this;
  }
  [[nodiscard]] bool instantiable() const { return static_cast<bool>(factory); }
  /// Whether this type is X or derives from X.
  [[nodiscard]] bool IsOrDerives(std::type_index x) const;
};

/// The program's controller types in declaration order, with the ordering rules between them.
class ControllerList {
 public:
  /// Declares T with its base chain, nearest base first, up to but not including Controller.
  template <class T, class... Bases>
  ControllerType& Add() {
    static_assert((std::is_base_of_v<Bases, T> && ...), "each listed base must be a base of the type");
    ControllerType t{typeid(T), platform::ecs::detail::DerivedTypeName<T>(), {}, {typeid(Bases)...}, {}};
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
      t.factory = [] { return std::unique_ptr<Controller>(new T()); };
    types_.push_back(std::move(t));
    return types_.back();
  }

  /// Declares a type that is never made (a framework base meant to be specialised).
  template <class T, class... Bases>
  ControllerType& AddNotInstantiable() {
    ControllerType& t = Add<T, Bases...>();
    t.factory = nullptr;
    return t;
  }

  [[nodiscard]] const std::vector<ControllerType>& types() const { return types_; }
  [[nodiscard]] const ControllerType* Find(std::type_index type) const;

  /// The ordering comparison for a pair: -1 when a must come before b, +1 after, 0 unrelated.
  /// Declarations made on a base type hold for every type derived from it.
  [[nodiscard]] int Compare(const ControllerType& a, const ControllerType& b) const;
  /// The instantiable types in declaration order, sorted by the declarations.
  [[nodiscard]] std::vector<const ControllerType*> SortedCandidates() const;
  /// The sort itself: repeated passes moving an item behind the first later item it must follow.
  void Sort(std::vector<const ControllerType*>& items) const;

 private:
  /// The declarations of a type and of every type in its base chain.
  [[nodiscard]] std::vector<std::pair<UpdateOrder, std::type_index>> DeclarationsOf(const ControllerType& t) const;
  std::vector<ControllerType> types_;
};

/// One declared view-controller type.
struct ViewControllerType {
  std::type_index type;
  std::vector<std::type_index> bases;  ///< up to but not including ViewControllerBase
  std::function<ViewControllerBase*()> ensureInstance;  ///< none for types that cannot be made
};

class ViewControllerList {
 public:
  template <class T, class... Bases>
  void Add();
  [[nodiscard]] const std::vector<ViewControllerType>& types() const { return types_; }

 private:
  std::vector<ViewControllerType> types_;
};

}  // namespace CorvaneTools::ECSGame
