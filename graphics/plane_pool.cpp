/*
 * Forwards each pool call to one file-local array of planes, so that users of the pool need not
 * see its container.
 */
#include "graphics/plane_pool.h"

#include "graphics/indexed_pool.h"
#include "graphics/plane.h"

namespace tv {
namespace {
IndexedPool<CPlane> g_planes;
}  // namespace

void PlanePool::Recreate(int32_t count) { g_planes.Recreate(count); }
CPlane* PlanePool::At(int32_t index) { return g_planes.At(index); }
int32_t PlanePool::Count() { return g_planes.Count(); }
CPlane* PlanePool::Data() { return g_planes.Data(); }

}  // namespace tv
