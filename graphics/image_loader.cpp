/*
 * Keeps one process-wide finder pointer and passes each lookup to it; until one is set, lookups
 * answer null.
 */
#include "graphics/image_loader.h"

namespace tv {
namespace {
ImageLoaderFinder g_finder = nullptr;
}  // namespace

void SetImageLoaderFinder(ImageLoaderFinder finder) { g_finder = finder; }

std::unique_ptr<ImageLoader> FindImageLoader(const uint8_t* data, uint32_t size, std::string_view fileName) {
  return g_finder != nullptr ? g_finder(data, size, fileName) : nullptr;
}

}  // namespace tv
