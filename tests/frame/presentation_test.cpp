#include "frame/presentation.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

TEST(Presentation, WholeMultiplesWhenNearlyAsLargeElseFittedLetterboxed) {
  struct Case {
    int ow, oh;
    PresentRect want;
  } cases[] = {
      {640, 480, {0, 0, 640, 480}},        // the window at its own size
      {1280, 960, {0, 0, 1280, 960}},      // dragged to twice
      {1300, 1000, {10, 20, 1280, 960}},   // a little more: still x2, centred
      {1920, 1080, {320, 60, 1280, 960}},  // full screen: sharp x2 with bars
      {800, 480, {80, 0, 640, 480}},       // wider: bars left and right
      {1024, 768, {0, 0, 1024, 768}},      // x1 would be far too small: fitted
      {1200, 900, {0, 0, 1200, 900}},      // x1 is 53 %: fitted
      {320, 480, {0, 120, 320, 240}},      // smaller than the picture: fitted
      {639, 479, {0, 0, 638, 479}},
  };
  for (const Case& c : cases) {
    PresentRect r = FitPicture(c.ow, c.oh, 640, 480);
    EXPECT_EQ((std::array<int, 4>{r.x, r.y, r.w, r.h}), (std::array<int, 4>{c.want.x, c.want.y, c.want.w, c.want.h}))
        << c.ow << "x" << c.oh;
  }
  PresentRect none = FitPicture(0, 0, 640, 480);
  EXPECT_EQ(none.w, 0);
}

TEST(Presentation, OutputPointsMapBackOntoThePicture) {
  PresentRect r = FitPicture(1920, 1080, 640, 480);  // x2 at (320, 60)
  int x = -1, y = -1;
  EXPECT_TRUE(PictureFromOutput(r, 640, 480, 320, 60, &x, &y));
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_TRUE(PictureFromOutput(r, 640, 480, 320 + 1279, 60 + 959, &x, &y));
  EXPECT_EQ(x, 639);
  EXPECT_EQ(y, 479);
  EXPECT_TRUE(PictureFromOutput(r, 640, 480, 321, 63, &x, &y));
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 1);
  // In the bars: outside, clamped to the edge.
  EXPECT_FALSE(PictureFromOutput(r, 640, 480, 10, 59, &x, &y));
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_FALSE(PictureFromOutput(r, 640, 480, 1900, 1079, &x, &y));
  EXPECT_EQ(x, 639);
  EXPECT_EQ(y, 479);
}

}  // namespace
}  // namespace tv
