// The size a picture file declares in its header, read before the decoder
// runs, so that a hostile header cannot make the decoder allocate and fill
// gigabytes only for the plane to refuse the size afterwards.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tv {

enum class PictureType { kPng, kJpeg, kGif, kPcx, kTiff, kWebp, kPnm, kSvg, kTga };

struct DeclaredSize {
  int64_t width = 0, height = 0;
};

// The size in the header of a file of that type; false when the header is
// cut short or malformed, or (SVG) declares no size.
bool ReadDeclaredSize(PictureType type, const uint8_t* data, size_t size, DeclaredSize* out);

// Whether a plane could take a picture of that size at all (sides of 1 to
// 32768, 64 Mi pixels).
bool PlaneCanHold(const DeclaredSize& size);

}  // namespace tv
