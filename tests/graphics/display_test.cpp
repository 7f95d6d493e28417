// The display over the fake device: mode changes and their fallback chains,
// the frame sequence, presentation with an offset, brightness, flipping,
// surface loss and the backup plane.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/device_context.h"
#include "graphics/surface_blit.h"
#include "tests/graphics/bmp_builder.h"
#include "tests/graphics/graphics_fixture.h"

namespace tv::testing {
namespace {

// No display exists until a test calls Start, so each test can choose its depth or, like
// InitializeWithoutPlatformFails, do without one.
class Display : public GraphicsTest {};

TEST_F(Display, StartsAsAWindowOfTheDesktopDepth) {
  Start(32);
  EXPECT_EQ(display->Mode(), 1);
  EXPECT_EQ(display->GetDepth(), 32);
  EXPECT_EQ(device.clientWidth, 640);
  EXPECT_EQ(device.clientHeight, 480);
  EXPECT_EQ(device.style, window_style::kGameWindow);
  EXPECT_TRUE(device.inputMethodAttached);
  EXPECT_EQ(Secondary().Width(), 640);
}

TEST_F(Display, ChangeDisplayModeChoicesAndChains) {
  Start(32);
  // Choices 1 and 2 select the first and second code given to SetDisplayModeCodes; 0 and 3 are
  // refused with 1 and leave the mode alone.
  EXPECT_EQ(display->ChangeDisplayMode(0), 1);
  EXPECT_EQ(display->ChangeDisplayMode(3), 1);
  EXPECT_EQ(display->Mode(), 1);

  // Each row gives a code, the depths the device accepts, and the mode and depth that must result.
  // Code 1 without 8 bits ends at 16, code 2 without 16 at 24. When every depth a code tries is
  // refused, as for code 2 with only 8 left, the display falls back to a window (mode 1) at the
  // desktop's 32 bits.
  struct Case {
    int code;
    std::set<int> depths;
    int mode, depth;
  } cases[] = {
      {1, {8, 16, 24, 32}, 0, 8}, {1, {16, 32}, 0, 16}, {2, {8, 24, 32}, 0, 24}, {3, {8, 16, 32}, 0, 32},
      {4, {8, 16, 24}, 1, 32},    {2, {8}, 1, 32},      {7, {32}, 0, 32},
  };
  for (const Case& c : cases) {
    device.fullScreenDepths = c.depths;
    display->SetDisplayModeCodes(c.code, 0);
    EXPECT_EQ(display->ChangeDisplayMode(1), 0) << c.code;
    EXPECT_EQ(display->Mode(), c.mode) << c.code;
    EXPECT_EQ(display->GetDepth(), c.depth) << c.code;
    EXPECT_EQ(display->ScreenWidth(), 640);
    EXPECT_EQ(device.style, c.mode == 0 ? window_style::kFullScreen : window_style::kGameWindow) << c.code;
    EXPECT_EQ(device.inputMethodAttached, c.mode == 1) << c.code;
    EXPECT_EQ(device.cursorShown, c.mode == 1) << c.code;
  }
  // Code 0 (choice 2 here) is a window at the current size.
  EXPECT_EQ(display->ChangeDisplayMode(2), 0);
  EXPECT_EQ(display->Mode(), 1);
}

TEST_F(Display, NothingWorksLeavesNoScreen) {
  Start(32);
  CPlane& p = Plane(0);
  ASSERT_EQ(p.CreatePlane(4, 4), 0);
  // With no full-screen depth and normal cooperation refused, the window fallback fails too, so
  // each stage logs its own message.
  device.fullScreenDepths = {};
  device.refuseNormal = true;
  display->SetDisplayModeCodes(1, 0);
  EXPECT_EQ(display->ChangeDisplayMode(1), 1);
  EXPECT_TRUE(WasLogged("DirectDrawのSetDisplayModeに失敗"));
  EXPECT_TRUE(WasLogged("DirectDrawのSetCooperativeLevelにDDSC_NORMALで失敗"));
  EXPECT_TRUE(WasLogged("BeginChangeDisplay～EndChangeDisplayに失敗"));
  EXPECT_EQ(display->Secondary(), nullptr);
  // Without a secondary, DrawFrame must return without presenting, so the count stays the same.
  int presents = device.presents;
  display->DrawFrame();
  EXPECT_EQ(device.presents, presents);
  EXPECT_EQ(p.Blt(0, 0), -1);
  EXPECT_EQ(display->ClearSecondary(), 1);
}

TEST_F(Display, SetDisplayKeepsWhatIsZero) {
  Start(32);
  // The arguments are mode, width, height and depth; here only the width changes, and the height
  // stays 480.
  EXPECT_EQ(display->SetDisplay(1, 320, 0, 0), 0);
  EXPECT_EQ(display->ScreenWidth(), 320);
  EXPECT_EQ(display->ScreenHeight(), 480);
  EXPECT_EQ(Secondary().Width(), 320);
  EXPECT_EQ(device.clientWidth, 320);
  // Full screen with the depth last given (32 from Start).
  EXPECT_EQ(display->SetDisplay(0, 0, 0, 0), 0);
  EXPECT_EQ(display->Mode(), 0);
  EXPECT_EQ(device.modeDepth, 32);
}

TEST_F(Display, OffsetShowsTheFrameShiftedWithFilledStrips) {
  Start(32);
  display->SetFillColor(0x00FF00);
  CPlane& p = Plane(0);
  ASSERT_EQ(p.CreatePlane(640, 480), 0);
  // Each pixel gets a value that tells its position: x fits in the low 12 bits and y lies above
  // them. The 1 added keeps pixel (0, 0) from being 0, the value of an untouched pixel.
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) Put(*p.GetSurface(), x, y, static_cast<uint32_t>(x | y << 12) + 1);
  p.BltFast(0, 0);
  // The picture moves 8 right and 4 up, so presented (8, 0) comes from (0, 4). Columns 0 to 7 and
  // rows 476 to 479 have no source and show the fill colour.
  display->SetSecondaryOffset(8, -4);
  display->DrawFrame();
  ASSERT_EQ(device.presentedWidth, 640);
  EXPECT_EQ(device.PresentedAt(8, 0), Get(Secondary(), 0, 4));
  EXPECT_EQ(device.PresentedAt(639, 475), Get(Secondary(), 631, 479));
  for (int y : {0, 200, 475}) EXPECT_EQ(device.PresentedAt(7, y), 0x00FF00u);
  for (int x : {0, 300, 639}) EXPECT_EQ(device.PresentedAt(x, 476), 0x00FF00u);
  EXPECT_EQ(device.PresentedAt(8, 475), Get(Secondary(), 0, 479));
  // The secondary itself is unchanged.
  EXPECT_EQ(Get(Secondary(), 0, 0), 1u);
}

TEST_F(Display, BrightnessDarkensThePresentedFrameOnly) {
  for (int depth : {16, 24, 32}) {
    Start(depth);
    // SetFillColor takes a raw pixel, so white is first converted to the format of the secondary,
    // for instance 0xFFFF at 16 bits.
    display->SetFillColor(RawFromRgb(Secondary().Format(), 0xFFFFFF));
    display->ClearSecondary();
    display->SetBrightness(128);
    display->DrawFrame();
    // 128 of 256 turns 255 into 127, or 0x7F. At 16 bits, 31 becomes 15 and widens to 0x7B, while
    // the six-bit green goes from 63 to 31 and widens to 0x7D.
    uint32_t expected = depth == 16 ? 0x7B7D7B : 0x7F7F7F;  // 5-6-5 halves widen with repeated bits
    EXPECT_EQ(device.PresentedAt(10, 10) & 0xFFFFFF, expected) << depth;
    display->ClearSecondary();
    display->SetBrightness(256);
    display->DrawFrame();
    EXPECT_EQ(device.PresentedAt(10, 10) & 0xFFFFFF, 0xFFFFFFu) << depth;
  }
}

TEST_F(Display, EightBitBrightnessRebuildsThePaletteFromThePalettePlane) {
  Start(8);
  ASSERT_EQ(display->GetDepth(), 8);
  const PaletteTable& t = display->ScreenPalette()->Entries();
  EXPECT_EQ(t[0].flags, kPaletteExplicit);
  EXPECT_EQ(t[255].flags, kPaletteExplicit);
  EXPECT_EQ(t[10 + 0x7F], (PaletteEntry{255, 255, 255, kPaletteReserved | kPaletteNoCollapse}));
  // Red has eight even levels here, and level 2 gives 510 / 7 = 72 in whole numbers.
  EXPECT_EQ(t[10 + 0x25].red, 2 * 255 / 7);
  // Index 140 lies past the white entry at 137; the OR is 0 only when all three parts are black.
  EXPECT_EQ(t[140].red | t[140].green | t[140].blue, 0);

  auto palette = std::make_shared<Palette>();
  for (int i = 10; i <= 245; ++i) (*palette)[i] = {200, 100, 50, kPaletteReserved};
  // Puts a palette straight into the plane's inherited member, so no picture file has to be loaded
  // for it.
  struct PalettePlaneTest : CPlane {
    void Give(std::shared_ptr<Palette> p) { palette_ = std::move(p); }
  } plane;
  plane.Give(palette);
  // The plane is a local and dies with the test body, while the display lives on until TearDown.
  display->RealizePalette(&plane);
  display->SetBrightness(128);
  display->DrawFrame();
  // The palette is scaled instead of the pixels: 200, 100, 50 at 128 of 256 become 100, 50, 25.
  // Entry 9 lies outside the range filled above and stays explicit.
  EXPECT_EQ(display->ScreenPalette()->Entries()[10], (PaletteEntry{100, 50, 25, kPaletteReserved}));
  EXPECT_EQ(display->ScreenPalette()->Entries()[9].flags, kPaletteExplicit);
  EXPECT_FALSE(display->BrightnessDirty());
  // Destroying the palette plane clears the selection.
}

TEST_F(Display, SwapToSecondaryTwiceRestores) {
  Start(32);
  CPlane& p = Plane(0);
  ASSERT_EQ(p.CreatePlane(100, 50), 0);
  // Held so that the surface itself can be recognised later: the swap exchanges surfaces rather
  // than copying pixels, and the screen size follows the surface.
  SurfacePtr before = display->Secondary();
  p.SwapToSecondary();
  EXPECT_EQ(display->ScreenWidth(), 100);
  EXPECT_EQ(display->ScreenHeight(), 50);
  EXPECT_EQ(p.GetSurface(), before);
  EXPECT_EQ(p.Width(), 640);
  p.SwapToSecondary();
  EXPECT_EQ(display->Secondary(), before);
  EXPECT_EQ(display->ScreenWidth(), 640);
  EXPECT_EQ(p.Width(), 100);
}

TEST_F(Display, PaintPresentsAgainWithoutTheFrameSequence) {
  Start(32);
  // Static so that the lambda can reach it without a capture, and set to 0 again because a
  // repeated run in one process would find the old count.
  static int calls = 0;
  calls = 0;
  display->AddDrawCallback([] { ++calls; });
  display->DrawFrame();
  int presents = device.presents;
  display->OnWindowMessage(wm::kPaint, 0);
  EXPECT_EQ(device.presents, presents + 1);
  EXPECT_EQ(calls, 1);
}

TEST_F(Display, FlipChainShowsTheBackBufferAndPaintFlipsAgain) {
  device.desktopDepth = 32;
  Start(32, true);
  ASSERT_TRUE(display->FlipInUse());
  display->SetFillColor(0x111111);
  display->ClearSecondary();
  display->DrawFrame();
  EXPECT_EQ(device.PresentedAt(0, 0), 0x111111u);
  display->SetFillColor(0x222222);
  display->ClearSecondary();
  display->DrawFrame();
  EXPECT_EQ(device.PresentedAt(0, 0), 0x222222u);
  // The chain has two buffers. After two frames the first one is the back buffer again, so one
  // more flip brings 0x111111 to the front.
  display->OnWindowMessage(wm::kPaint, 0);
  EXPECT_EQ(device.PresentedAt(0, 0), 0x111111u);
}

TEST_F(Display, FailedFlipChainFallsBackToOneScreen) {
  Start(32);
  display->SetSystemMemoryUse(true);
  // Video memory for one screen and a half: a chain of two cannot be made,
  // a screen with a secondary in system memory can.
  display->Device()->SetVideoMemoryLimit(640 * 4 * 480 * 3 / 2);
  EXPECT_EQ(display->SetDisplay(0, 640, 480, 32), 0);
  EXPECT_FALSE(display->FlipInUse());
  EXPECT_TRUE(WasLogged("DirectDrawのCreateSurfaceに失敗"));
  EXPECT_EQ(display->Secondary()->Memory(), MemoryKind::kSystem);
}

TEST_F(Display, DrawFrameRunsTheCallbacksInOrder) {
  Start(32);
  // Shared with the captureless callbacks, and cleared for the same reason as a static counter.
  static std::vector<std::string> order;
  order.clear();
  display->AddDrawCallback([] { order.push_back("draw"); });
  display->AddGdiCallback([](DeviceContext& dc) {
    order.push_back("gdi");
    dc.SetPixel(0, 0, 0xFFFFFF);
  });
  display->AddLateCallback([] { order.push_back("late"); });
  display->SetBrightness(128);
  display->DrawFrame();
  EXPECT_EQ(order, (std::vector<std::string>{"draw", "gdi", "late"}));
  // Text drawn through the context is darkened with the picture.
  EXPECT_EQ(device.PresentedAt(0, 0), 0x7F7F7Fu);
}

TEST_F(Display, CreatedPlanesLoseTheirSurfaceOnAChange) {
  Start(32);
  CPlane& p = Plane(0);
  ASSERT_EQ(p.CreatePlane(10, 10), 0);
  // Mode and size are the ones already in use, yet the call still drops the plane's surface.
  EXPECT_EQ(display->SetDisplay(1, 640, 480, 0), 0);
  EXPECT_EQ(p.GetSurface(), nullptr);
  EXPECT_EQ(p.Blt(0, 0), -1);
}

TEST_F(Display, RestoreSurfaceAfterLossReloadsPlanes) {
  Start(32);
  CPlane& p = Plane(0);
  // The left column is blue and the right one red, so a single pixel tells whether the picture
  // came back.
  ASSERT_EQ(p.LoadBitmap(WriteFile("a.bmp", Bmp24(2, 2, [](int x, int) { return x ? 0xFF0000u : 0x0000FFu; })), true), 0);
  display->Device()->LoseAll();
  EXPECT_TRUE(Secondary().IsLost());
  EXPECT_NE(p.Blt(0, 0), 0);
  // Activation of the application triggers the restore. The red pixel read afterwards shows that
  // the plane has its picture again, not just a usable surface. Calling RestoreSurface once more
  // with nothing lost also gives 0.
  EXPECT_EQ(display->OnWindowMessage(wm::kActivateApp, 1), 0);
  EXPECT_FALSE(Secondary().IsLost());
  EXPECT_EQ(Get(*p.GetSurface(), 1, 0), 0xFF0000u);
  EXPECT_EQ(display->RestoreSurface(), 0);
}

TEST_F(Display, UnrestorableScreenRebuildsTheDisplay) {
  Start(32);
  // Holding the old surface keeps its address from being used again, so the comparison below
  // proves that a new one was made.
  SurfacePtr old = display->Secondary();
  display->Device()->LoseAll(false);
  EXPECT_EQ(display->RestoreSurface(), 0);
  EXPECT_NE(display->Secondary(), old);
  EXPECT_FALSE(Secondary().IsLost());
}

TEST_F(Display, RestoreFailureRebuildsTheDisplay) {
  Start(32);
  SurfacePtr old = display->Secondary();
  // These four steps leave the screen restored and the secondary lost for good, the only state in
  // which the secondary's own failure is met. LoseAll(false) marks the surfaces unrestorable, and
  // restoring is allowed just long enough to bring back the screen.
  display->Device()->LoseAll(false);
  display->Device()->SetRestorable(true);
  display->Screen()->Restore();
  display->Device()->SetRestorable(false);
  // The screen restored, the secondary cannot be: the display is built anew.
  EXPECT_EQ(display->RestoreSurface(), 0);
  EXPECT_TRUE(WasLogged("RestoreSurface lpSecondaryがLostしてまっせー"));
  EXPECT_NE(display->Secondary(), old);
  EXPECT_FALSE(Secondary().IsLost());
}

TEST_F(Display, FillColorFromRgbIsMatchedToTheScreen) {
  Start(16);
  EXPECT_EQ(display->SetFillColorRGB(0xFFFFFF), 0xFFFFu);
  EXPECT_EQ(display->FillColorRGB(), 0xFFFFFF);
  // A raw value has no RGB origin, so the remembered RGB colour is dropped and FillColorRGB
  // answers -1.
  display->SetFillColor(5);
  EXPECT_EQ(display->FillColorRGB(), -1);
}

TEST_F(Display, AFillColourFromRgbKeepsItsColourAcrossADisplayChange) {
  Start(32, true);
  display->SetDisplay(0, 640, 480, 16);
  ASSERT_EQ(display->GetDepth(), 16);
  display->SetFillColorRGB(0x804020);
  // A window takes the desktop's 32 bits, not the 16 of the mode before it.
  display->SetDisplay(1, 0, 0, 0);
  ASSERT_EQ(display->GetDepth(), 32);
  // SetFillColorRGB has red in the low byte, so 0x804020 is red 0x20, green 0x40, blue 0x80. The
  // colour must be converted again from that RGB value: widening the 16-bit pixel would give
  // 0x214184.
  EXPECT_EQ(display->FillColor(), 0x204080u);
  EXPECT_EQ(Get(Secondary(), 0, 0), 0x204080u);  // the new secondary is cleared with it
  // A raw value stays as it was given.
  display->SetFillColor(0x1234);
  display->SetDisplay(0, 640, 480, 16);
  EXPECT_EQ(display->FillColor(), 0x1234u);
}

TEST_F(Display, ClearSecondaryRectClampsToTheScreen) {
  Start(32);
  display->SetFillColor(0xABCDEF);
  EXPECT_EQ(display->ClearSecondaryRect({-10, -10, 5, 5}), 0);
  EXPECT_EQ(Get(Secondary(), 0, 0), 0xABCDEFu);
  // The right and bottom edges are exclusive, so the clamped rectangle covers 0 to 4 in both
  // directions.
  EXPECT_EQ(Get(Secondary(), 5, 5), 0u);
  EXPECT_EQ(display->ClearSecondaryRect({630, 470, 9999, 9999}), 0);
  EXPECT_EQ(Get(Secondary(), 639, 479), 0xABCDEFu);
  // This rectangle starts right of column 639, so nothing is left after clamping, which has its
  // own result, 2.
  EXPECT_EQ(display->ClearSecondaryRect({700, 0, 800, 10}), 2);
}

TEST_F(Display, CursorCallsOnlyOnAChange) {
  Start(32);
  int calls = device.cursorCalls;
  // The cursor is already shown after Start, so this must not reach the device.
  display->SetCursorVisible(true);
  EXPECT_EQ(device.cursorCalls, calls);
  display->SetCursorVisible(false);
  display->SetCursorVisible(false);
  EXPECT_EQ(device.cursorCalls, calls + 1);
}

TEST_F(Display, PaintSecondaryNeedsASecondary) {
  Start(32);
  DeviceContext* dc = nullptr;
  EXPECT_EQ(display->BeginPaintSecondary(&dc), 0);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(display->EndPaintSecondary(), 0);
  display->SecondarySlot().reset();
  EXPECT_EQ(display->BeginPaintSecondary(&dc), 1);
  // The pointer still held the context of the first call; a failure has to overwrite it with null.
  EXPECT_EQ(dc, nullptr);
  EXPECT_TRUE(WasLogged("CDirectDraw::BeginPaintSecondaryでlpSecondaryがNULL"));
}

TEST_F(Display, InitializeWithoutPlatformFails) {
  // SetPlatform is not called on this display, and Initialize must report that instead of going
  // on.
  CDirectDraw d;
  EXPECT_EQ(d.Initialize(), 1);
  EXPECT_TRUE(WasLogged("CDirectDraw::InitializeでCoCreateInstanceに失敗"));
}

// Starts each test on a 32-bit window, where raw pixels read as 0x00RRGGBB. The base SetUp has to
// run first, as it clears the log and builds the plane pool.
class BackupPlane : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    Start(32);
  }
};

TEST_F(BackupPlane, SnapshotTakesTheFrameWithoutShowingIt) {
  display->SetFillColor(0x00AA00);
  display->ClearSecondary();
  display->DrawFrame();
  int presents = device.presents;
  ASSERT_EQ(display->EnableBackupPlane(), 0);
  display->SetFillColor(0x123456);
  display->ClearSecondary();
  // The fill colour changes after the clear, so the two can be told apart. DrawFrame leaves
  // 0x123456 in the backup plane and the secondary cleared to 0, while the device still shows the
  // earlier 0x00AA00.
  display->SetFillColor(0);
  display->SnapToBackupPlane();
  display->DrawFrame();
  EXPECT_EQ(device.presents, presents);
  EXPECT_EQ(device.PresentedAt(3, 3), 0x00AA00u);
  EXPECT_EQ(Get(*display->BackupPlane()->GetSurface(), 3, 3), 0x123456u);
  EXPECT_EQ(Get(Secondary(), 3, 3), 0u);
  EXPECT_FALSE(display->SnapshotPending());
  EXPECT_EQ(display->BltFromBackupPlane(), 0);
  EXPECT_EQ(Get(Secondary(), 3, 3), 0x123456u);
}

TEST_F(BackupPlane, MissingPlaneClearsAndReportsOne) {
  display->SetFillColor(0x777777);
  EXPECT_EQ(display->BltFromBackupPlane(), 1);
  EXPECT_EQ(Get(Secondary(), 0, 0), 0x777777u);
  // Saving without a backup plane has a result of its own, 2.
  EXPECT_EQ(display->SaveBackupPlane("x.bmp"), 2);
}

TEST_F(BackupPlane, EnablingTwiceKeepsTheContent) {
  display->EnableBackupPlane();
  CPlane* first = display->BackupPlane();
  // A pixel set by hand marks the content; a plane built again would not have it.
  Put(*first->GetSurface(), 1, 1, 0x424242);
  display->EnableBackupPlane();
  EXPECT_EQ(display->BackupPlane(), first);
  EXPECT_EQ(Get(*first->GetSurface(), 1, 1), 0x424242u);
  // After a display change it has no surface until enabled anew.
  display->SetDisplay(1, 0, 0, 0);
  display->SetFillColor(0x010101);
  EXPECT_EQ(display->BltFromBackupPlane(), 1);
  // Dropping the plane first forces the next call to build a new one, with a surface for the
  // present display.
  display->DisableBackupPlane();
  display->EnableBackupPlane();
  EXPECT_EQ(display->BltFromBackupPlane(), 0);
}

TEST_F(BackupPlane, SavedSnapshotIsAScreenSizedBmp) {
  display->EnableBackupPlane();
  display->SetFillColor(0x102030);
  display->ClearSecondary();
  display->SnapToBackupPlane();
  display->DrawFrame();
  EXPECT_EQ(display->SaveBackupPlane("snap.bmp"), 0);
  std::vector<uint8_t> bmp = ReadFile("snap.bmp");
  // A row is 640 * 3 = 1920 bytes, already a multiple of 4, so no padding is added.
  ASSERT_EQ(bmp.size(), 54u + 480u * 1920u);
  EXPECT_EQ(bmp[54], 0x30);  // blue, green, red of the bottom-left pixel
  EXPECT_EQ(bmp[55], 0x20);
  EXPECT_EQ(bmp[56], 0x10);
}

}  // namespace
}  // namespace tv::testing
