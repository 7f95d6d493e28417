// An object built in script memory, so that plug-ins can be handed its
// 32-bit address. Should script memory be exhausted it lives on the heap
// and has no address.
#pragma once

#include <memory>
#include <new>
#include <utility>

#include "language/script_memory.h"

namespace tv {

template <class T>
class ScriptPlaced {
 public:
  template <class... Args>
  explicit ScriptPlaced(Args&&... args) {
    static_assert(alignof(T) <= 16, "script memory blocks are aligned to 16 bytes");
    block_ = ScriptMemory::Instance().Allocate(sizeof(T));
    if (block_ != 0) {
      object_ = new (HostPtr(block_)) T(std::forward<Args>(args)...);
    } else {
      heap_ = std::make_unique<T>(std::forward<Args>(args)...);
      object_ = heap_.get();
    }
  }
  ~ScriptPlaced() {
    if (block_ == 0) return;
    object_->~T();
    ScriptMemory::Instance().Free(block_);
  }
  ScriptPlaced(const ScriptPlaced&) = delete;
  ScriptPlaced& operator=(const ScriptPlaced&) = delete;

  T* get() const { return object_; }
  T* operator->() const { return object_; }
  // The object's script address; 0 when it lives on the heap.
  Addr Address() const { return block_; }

 private:
  Addr block_ = 0;
  T* object_ = nullptr;
  std::unique_ptr<T> heap_;
};

}  // namespace tv
