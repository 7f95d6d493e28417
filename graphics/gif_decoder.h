// GIF pictures through giflib: the first image of the file, with its
// palette and transparent colour, as an 8-bit SDL surface. SDL2_image 2.6's
// own GIF reader writes out of bounds on some broken files; giflib is the
// decoder that is fuzzed for this.
#pragma once

struct SDL_Surface;
struct SDL_RWops;

namespace tv {

// Null when the data is not a GIF whose first image decodes whole.
SDL_Surface* DecodeGif(SDL_RWops* stream);

}  // namespace tv
