// Where the finished picture goes in the window's drawable area: the one
// place that decides it, for showing frames and for mapping pointer
// positions back onto the picture.
#pragma once

namespace tv {

struct PresentRect {
  int x = 0, y = 0, w = 0, h = 0;
};

// The picture as large as the output allows with its aspect kept, centred
// and letterboxed; a whole multiple of it (sharp pixels) when that is nearly
// as large (85 % of the width), as in a window dragged to about twice the
// size or a 1920 x 1080 screen for 640 x 480.
PresentRect FitPicture(int outputWidth, int outputHeight, int pictureWidth, int pictureHeight);

// One coordinate of the output in picture pixels, rounded down, so points
// left of or above the picture map below 0 (saturated to the int range).
int PictureCoordinate(int v, int origin, int size, int picture);

// A point of the output in picture coordinates; false when it lies outside
// the picture (the point is then clamped to its nearest pixel).
bool PictureFromOutput(const PresentRect& target, int pictureWidth, int pictureHeight, int x, int y, int* px, int* py);

}  // namespace tv
