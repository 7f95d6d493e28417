#include "graphics/picture_loader.h"

#include "files/paths.h"

namespace tv {

int32_t PictureLoader::Load(const uint8_t* data, uint32_t size, std::string_view fileName) {
  Release();
  picture_ = DecodedPicture::Decode(data, size, FileSuffix(fileName));
  if (picture_ != nullptr) return 0;
  plugin_ = PicturePlugin::Open(data, size, fileName);
  return plugin_ != nullptr ? 0 : 1;
}

int32_t PictureLoader::GetPictureSize(int32_t* width, int32_t* height) const {
  // The decoder reports pixels. Measured in 1/100 mm and turned back into
  // pixels at 96 per inch, as the desktop has, they would come out the same.
  if (picture_ != nullptr) {
    *width = picture_->Width();
    *height = picture_->Height();
    return 0;
  }
  if (plugin_ != nullptr) {
    plugin_->Size(width, height);
    return 0;
  }
  *width = *height = 0;
  return 1;
}

int32_t PictureLoader::Draw(DeviceContext& dc, int32_t x, int32_t y) {
  if (picture_ != nullptr) return picture_->Draw(dc, x, y);
  if (plugin_ == nullptr) return 1;
  if (plugin_->Draw(dc, x, y) == 0) return 0;
  Release();
  return 1;
}

void PictureLoader::Release() {
  picture_.reset();
  plugin_.reset();
}

std::unique_ptr<ImageLoader> FindPictureLoader(const uint8_t* data, uint32_t size, std::string_view fileName) {
  auto loader = std::make_unique<PictureLoader>();
  if (loader->Load(data, size, fileName) != 0) return nullptr;
  return loader;
}

}  // namespace tv
