#include "graphics/plane_pool.h"

#include <memory>
#include <new>

#include "graphics/plane.h"

namespace tv {
namespace {
std::unique_ptr<CPlane[]> g_planes;
int32_t g_count = 0;
}  // namespace

void PlanePool::Recreate(int32_t count) {
  g_planes.reset();
  g_count = 0;
  if (count < 1) return;
  g_planes.reset(new (std::nothrow) CPlane[static_cast<size_t>(count)]);
  if (g_planes != nullptr) g_count = count;
}

CPlane* PlanePool::At(int32_t index) {
  return index >= 0 && index < g_count ? &g_planes[static_cast<size_t>(index)] : nullptr;
}

int32_t PlanePool::Count() { return g_count; }
CPlane* PlanePool::Data() { return g_planes.get(); }

}  // namespace tv
