/*
 * Stores the shared source as a plain pointer and never deletes it.
 */
#include "base/pointer_source.h"

namespace tv {
namespace {
PointerSource* gPointer = nullptr;
}

PointerSource* SharedPointer() { return gPointer; }
void SetSharedPointer(PointerSource* pointer) { gPointer = pointer; }

}  // namespace tv
