// The plane pool: the planes scripts address by index, one contiguous array
// for the process, re-created as a whole when its size setting changes.
#pragma once

#include <cstdint>

namespace tv {

class CPlane;

class PlanePool {
 public:
  // Destroys every plane of the pool and makes `count` empty ones (none for
  // a count below 1, or when the memory cannot be had).
  static void Recreate(int32_t count);
  static void Destroy() { Recreate(0); }
  // Plane `index`, or null outside the pool (scripts get a refusal then).
  static CPlane* At(int32_t index);
  static int32_t Count();
  static CPlane* Data();
};

}  // namespace tv
