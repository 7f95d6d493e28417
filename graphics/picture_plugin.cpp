/*
 * Loads a shared library chosen by the file's suffix and uses it to measure and draw one picture.
 * Open gives an object only when the three entry points exist and the library accepts the data.
 * The object then owns the library handle but only borrows the data, which must stay valid for
 * Size and Draw. Nothing is decoded ahead: each Draw asks the library for the picture again.
 */
#include "graphics/picture_plugin.h"

#include <dlfcn.h>
#include <malloc.h>

#include <cstdlib>

#include "files/paths.h"
#include "graphics/picture_blocks.h"
#include "sdk/tamvero_picture_plugin.h"

namespace tv {

// Pointers into the loaded library, dead once it is closed. The header only names this type, so
// its users do not need the SDK's declarations.
struct PicturePlugin::Entries {
  TvIsSupportedFunction isSupported = nullptr;
  TvGetPictureInfoFunction getPictureInfo = nullptr;
  TvGetPictureFunction getPicture = nullptr;
};

namespace {

template <typename F>
F Lookup(void* library, const char* name) {
  return reinterpret_cast<F>(dlsym(library, name));
}

// The blocks of one GetPicture call, freed with the host's free.
struct Blocks {
  // Starting as null lets the destructor serve every way out of Draw, as free ignores null.
  void* info = nullptr;
  void* pixels = nullptr;
  ~Blocks() {
    std::free(info);
    std::free(pixels);
  }
};

}  // namespace

std::string PicturePlugin::LibraryName(std::string_view fileName) { return "spi/if" + FileSuffix(fileName) + ".spi"; }

std::unique_ptr<PicturePlugin> PicturePlugin::Open(const uint8_t* data, uint32_t size, std::string_view fileName) {
  std::string host = HostPathFromSystem(MakeFullPath(LibraryName(fileName)));
  // A path with a slash: dlopen never searches the library path for it.
  void* library = host.find('/') != std::string::npos ? dlopen(host.c_str(), RTLD_NOW | RTLD_LOCAL) : nullptr;
  if (library == nullptr) return nullptr;
  Entries e;
  e.isSupported = Lookup<TvIsSupportedFunction>(library, "IsSupported");
  e.getPictureInfo = Lookup<TvGetPictureInfoFunction>(library, "GetPictureInfo");
  e.getPicture = Lookup<TvGetPictureFunction>(library, "GetPicture");
  // Tested from left to right, so the library is asked only when its entry points exist and there
  // are enough bytes to look at.
  if (e.isSupported == nullptr || e.getPictureInfo == nullptr || e.getPicture == nullptr ||
      size < TV_PICTURE_PLUGIN_MIN_BYTES || data == nullptr || e.isSupported(nullptr, data) == 0) {
    dlclose(library);
    return nullptr;
  }
  // The constructor is private, which std::make_unique could not call.
  return std::unique_ptr<PicturePlugin>(new PicturePlugin(library, e, data, size));
}

PicturePlugin::PicturePlugin(void* library, const Entries& entries, const uint8_t* data, uint32_t size)
    : library_(library), entries_(std::make_unique<Entries>(entries)), data_(data), size_(size) {}

PicturePlugin::~PicturePlugin() { dlclose(library_); }

void PicturePlugin::Size(int32_t* width, int32_t* height) const {
  // Zeroed first, because the call's result is not looked at.
  TvPictureInfo info{};
  entries_->getPictureInfo(data_, size_, TV_PICTURE_FROM_MEMORY, &info);
  *width = info.width;
  *height = info.height;
}

int32_t PicturePlugin::Draw(DeviceContext& dc, int32_t x, int32_t y) const {
  Blocks b;
  if (entries_->getPicture(data_, size_, TV_PICTURE_FROM_MEMORY, &b.info, &b.pixels, nullptr, 0) != 0) return 1;
  if (b.info == nullptr || b.pixels == nullptr) return 1;
  // The blocks come from malloc: what it gave them bounds what is read,
  // whatever the header claims.
  int rows = DrawPictureBlocks(dc, x, y, static_cast<const uint8_t*>(b.info), malloc_usable_size(b.info),
                               static_cast<const uint8_t*>(b.pixels), malloc_usable_size(b.pixels));
  return rows > 0 ? 0 : 1;
}

}  // namespace tv
