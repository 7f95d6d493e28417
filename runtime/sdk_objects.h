// Engine objects that plug-ins create through the SDK table. Each one is
// known to the plug-in by the address of a block of script memory that
// stands for it; the engine object itself stays on the host side, so a
// plug-in that writes over the block changes nothing of the engine's.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "language/script_memory.h"

namespace tv {

// Everything plug-ins made through the table; the engine's end frees it all.
class SdkOwned {
 public:
  SdkOwned();
  virtual ~SdkOwned();
  SdkOwned(const SdkOwned&) = delete;
  SdkOwned& operator=(const SdkOwned&) = delete;
  virtual void Clear() = 0;
};
void FreeSdkObjects();

template <class T>
class SdkObjects : public SdkOwned {
 public:
  SdkObjects() = default;
  ~SdkObjects() override { Clear(); }

  // The object's address; 0 (the object dropped) when no memory is left.
  Addr Add(std::unique_ptr<T> object, uint32_t blockSize) {
    Addr a = ScriptMemory::Instance().Allocate(blockSize < 16 ? 16 : blockSize);
    if (a != 0) objects_[a] = std::move(object);
    return a;
  }
  // Null for anything that is not a live object of this kind.
  T* Find(Addr a) const {
    auto it = objects_.find(a);
    return it != objects_.end() ? it->second.get() : nullptr;
  }
  void Remove(Addr a) {
    auto it = objects_.find(a);
    if (it == objects_.end()) return;
    objects_.erase(it);
    ScriptMemory::Instance().Free(a);
  }
  void Clear() override {
    while (!objects_.empty()) Remove(objects_.begin()->first);
  }
  size_t Count() const { return objects_.size(); }

 private:
  std::map<Addr, std::unique_ptr<T>> objects_;
};

}  // namespace tv
