/*
 * Turns the Before and After relations declared between controller types into one order.
 * SortedCandidates gathers the types that can be instantiated, and Sort moves them while Compare
 * still finds a pair the wrong way round; Compare reads what a type declares itself plus what its
 * registered bases declare. The results point into the list's own entries, so the list must
 * outlive them.
 */
#include "CorvaneTools/ECSGame/detail/ControllerRegistry.h"

#include <algorithm>

namespace CorvaneTools::ECSGame {

bool ControllerType::IsOrDerives(std::type_index x) const {
  return type == x || std::find(bases.begin(), bases.end(), x) != bases.end();
}

const ControllerType* ControllerList::Find(std::type_index type) const {
  for (auto& t : types_)
    if (t.type == type) return &t;
  return nullptr;
}

std::vector<std::pair<UpdateOrder, std::type_index>> ControllerList::DeclarationsOf(const ControllerType& t) const {
  auto all = t.declarations;
  // A base that is not in the list adds nothing, and a base's own bases are not followed: t.bases
  // has to name every ancestor whose declarations should count.
  for (auto base : t.bases)
    if (const ControllerType* b = Find(base)) all.insert(all.end(), b->declarations.begin(), b->declarations.end());
  return all;
}

int ControllerList::Compare(const ControllerType& a, const ControllerType& b) const {
  const auto da = DeclarationsOf(a);
  const auto db = DeclarationsOf(b);
  auto declares = [](const auto& decls, UpdateOrder order, const ControllerType& other) {
    for (auto& [o, x] : decls)
      if (o == order && other.IsOrDerives(x)) return true;
    return false;
  };
  // Negative puts a first. Before is tested ahead of After, so it wins when the two contradict; 0
  // leaves the pair unordered.
  if (declares(da, UpdateOrder::Before, b)) return -1;
  if (declares(db, UpdateOrder::Before, a)) return 1;
  if (declares(da, UpdateOrder::After, b)) return 1;
  if (declares(db, UpdateOrder::After, a)) return -1;
  return 0;
}

void ControllerList::Sort(std::vector<const ControllerType*>& items) const {
  if (items.size() < 2) return;
  // The declarations are meant to be acyclic; a cycle would move items forever, so moves are
  // budgeted far above what any acyclic list needs.
  size_t budget = items.size() * items.size() * items.size() + 8;
  for (;;) {
    bool moved = false;
    for (size_t i = 0; i + 1 < items.size();) {
      size_t target = 0;
      for (size_t j = i + 1; j < items.size(); ++j)
        if (Compare(*items[i], *items[j]) > 0) {
          target = j;
          break;
        }
      if (target == 0) {
        ++i;
        continue;
      }
      // With A, B, C and A declared After B, i is 0 and target is 1. Once A is erased B sits at 0,
      // so inserting at 1 gives B, A, C: the item lands right behind the one it waits for.
      const ControllerType* item = items[i];
      items.erase(items.begin() + static_cast<long>(i));
      items.insert(items.begin() + static_cast<long>(target), item);
      moved = true;
      if (--budget == 0) return;
      // Position i now holds the next item: examine it again.
    }
    if (!moved) return;
  }
}

std::vector<const ControllerType*> ControllerList::SortedCandidates() const {
  std::vector<const ControllerType*> items;
  for (auto& t : types_)
    if (t.instantiable()) items.push_back(&t);
  Sort(items);
  return items;
}

}  // namespace CorvaneTools::ECSGame
