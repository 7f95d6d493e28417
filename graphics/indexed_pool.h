// A pool of objects that scripts address by index: one contiguous array,
// re-created as a whole (every element destroyed) when its size changes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

namespace tv {

template <typename T>
class IndexedPool {
 public:
  // `count` new elements (none for a count below 1, or when the memory
  // cannot be had).
  void Recreate(int32_t count) {
    items_.reset();
    count_ = 0;
    if (count < 1) return;
    items_.reset(new (std::nothrow) T[static_cast<size_t>(count)]);
    if (items_ != nullptr) count_ = count;
  }
  // Element `index`, or null outside the pool.
  T* At(int32_t index) const { return index >= 0 && index < count_ ? &items_[static_cast<size_t>(index)] : nullptr; }
  int32_t Count() const { return count_; }
  T* Data() const { return items_.get(); }

 private:
  std::unique_ptr<T[]> items_;
  int32_t count_ = 0;
};

}  // namespace tv
