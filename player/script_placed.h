// An object built in script memory, so that plug-ins can be handed its
// 32-bit address. Should script memory be exhausted it lives on the heap
// and has no address.
#pragma once

#include <memory>
#include <utility>

#include "language/script_objects.h"

namespace tv {

template <class T>
class ScriptPlaced {
 public:
  template <class... Args>
  explicit ScriptPlaced(Args&&... args) {
    // Nothing is taken from the arguments when no block is left.
    object_ = NewInScriptMemory<T>(std::forward<Args>(args)...);
    if (object_ != nullptr) {
      block_ = ScriptMemory::ToAddr(object_);
    } else {
      heap_ = std::make_unique<T>(std::forward<Args>(args)...);
      object_ = heap_.get();
    }
  }
  ~ScriptPlaced() {
    if (block_ != 0) DeleteInScriptMemory(object_);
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
