/*
 * Stores per-entity data densely, with a SparseSet mapping each entity to a slot and the pools
 * keeping their data at the same slot. Removal fills the gap with the last element, so the set and
 * its pool must make the same move in step.
 */
#include "platform/ecs/ComponentPool.h"

#include <algorithm>

namespace platform::ecs::detail {

// Expects an entity that is not yet in the set, with a non-negative index; neither is checked
// here.
int32_t SparseSet::Insert(Entity e) {
  const auto at = static_cast<size_t>(e.index);
  if (at >= sparse_.size()) sparse_.resize(at + 1);
  if (!dense_.empty() && dense_.back().index > e.index) sorted_ = false;
  const auto slot = static_cast<int32_t>(dense_.size());
  dense_.push_back(e);
  sparse_[at] = {slot, e.version};
  return slot;
}

int32_t SparseSet::Remove(Entity e) {
  const int32_t slot = Find(e);
  const auto last = static_cast<int32_t>(dense_.size()) - 1;
  // Removing A from A, B, C leaves C, B: only the moved entity's slot changes, and index order can
  // no longer be assumed.
  if (slot != last) {
    const Entity moved = dense_[size_t(last)];
    dense_[size_t(slot)] = moved;
    sparse_[size_t(moved.index)].slot = slot;
    sorted_ = false;
  }
  dense_.pop_back();
  sparse_[size_t(e.index)] = {};
  if (dense_.empty()) sorted_ = true;
  return slot;
}

void SparseSet::AppendSorted(std::vector<Entity>& out) const {
  if (sorted_) {
    out.insert(out.end(), dense_.begin(), dense_.end());
    return;
  }
  // Walking the sparse array is linear in the highest index; sorting is n log n in the count.
  // Take whichever is cheaper for this set.
  if (sparse_.size() <= 8 * dense_.size()) {
    out.reserve(out.size() + dense_.size());
    for (size_t i = 0; i < sparse_.size(); ++i)
      if (sparse_[i].slot >= 0) out.push_back({int32_t(i), sparse_[i].version});
    return;
  }
  // Sorting starts at this offset, so entities already in out keep their places.
  const auto from = static_cast<std::ptrdiff_t>(out.size());
  out.insert(out.end(), dense_.begin(), dense_.end());
  std::sort(out.begin() + from, out.end());
}

std::byte* ComponentPool::Insert(Entity e) {
  const int32_t slot = set_.Insert(e);
  // The new slot is the last one, so this adds exactly one zeroed component. The returned pointer
  // holds only until the storage grows again.
  data_.resize((size_t(slot) + 1) * size_);
  return data_.data() + size_t(slot) * size_;
}

bool ComponentPool::Remove(Entity e) {
  if (!set_.Contains(e)) return false;
  const size_t last = set_.Size() - 1;
  const auto slot = static_cast<size_t>(set_.Remove(e));
  // last was taken before the set shrank. The data is still full length here, so the copy has to
  // come before the resize.
  if (slot != last) std::memcpy(data_.data() + slot * size_, data_.data() + last * size_, size_);
  data_.resize(last * size_);
  return true;
}

AlignedBytes& BufferPool::Insert(Entity e) {
  set_.Insert(e);
  buffers_.emplace_back(align_);
  return buffers_.back();
}

bool BufferPool::Remove(Entity e) {
  if (!set_.Contains(e)) return false;
  const size_t last = set_.Size() - 1;
  const auto slot = static_cast<size_t>(set_.Remove(e));
  // Hands over the last buffer's storage without copying its bytes; the emptied one is then
  // popped.
  if (slot != last) buffers_[slot] = std::move(buffers_[last]);
  buffers_.pop_back();
  return true;
}

}  // namespace platform::ecs::detail
