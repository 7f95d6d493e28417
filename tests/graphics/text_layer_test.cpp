// Text layers, fonts and the overlays over the fake device: what a frame
// shows is read from the secondary after DrawFrame. Text is checked by what
// every rasteriser shares (where the ink lies, its colours, shadow and line
// offsets, blends over a flat colour, extents), never by glyph pixels.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "files/shift_jis.h"
#include "base/pointer_source.h"
#include "graphics/device_context.h"
#include "graphics/font_face.h"
#include "graphics/layer.h"
#include "graphics/layer_builtins.h"
#include "graphics/mouse_input_hooks.h"
#include "graphics/overlays.h"
#include "graphics/surface_blit.h"
#include "graphics/text_layer.h"
#include "language/script_memory.h"
#include "tests/graphics/graphics_fixture.h"

namespace tv::testing {
namespace {

constexpr uint32_t kWhite = 0xFFFFFF, kGrey = 0x808080;
const uint32_t kFill = MakeRgb(40, 80, 120);

// The secondary as colours, after a frame.
struct Shot {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
  // The box of every pixel that is not `ground`.
  Rect Ink(uint32_t ground) const {
    Rect r{width, height, 0, 0};
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x)
        if (At(x, y) != ground) r = {std::min(r.left, x), std::min(r.top, y), std::max(r.right, x + 1), std::max(r.bottom, y + 1)};
    return r;
  }
  int Count(uint32_t colour) const { return static_cast<int>(std::count(pixels.begin(), pixels.end(), colour)); }
};

class FakePointer : public PointerSource {
 public:
  int32_t x = 0, y = 0;
  bool Position(int32_t* px, int32_t* py) override {
    *px = x;
    *py = y;
    return true;
  }
  void MoveTo(int32_t nx, int32_t ny) override { x = nx, y = ny; }
};

class TextLayers : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    TextLayerPool::Recreate(4);
  }
  void TearDown() override {
    DestroyOverlays();
    TextLayerPool::Destroy();
    SetSharedPointer(nullptr);
    MouseInput() = {};
    GraphicsTest::TearDown();
  }
  TextLayer& L(int i) { return *TextLayerPool::At(i); }

  // Clears to the fill colour, runs the frame and reads the secondary.
  Shot Frame(uint32_t fill = kFill) {
    display->SetFillColorRGB(fill);
    display->ClearSecondary();
    display->DrawFrame();
    Shot s;
    s.width = Secondary().Width();
    s.height = Secondary().Height();
    std::unique_ptr<DeviceContext> dc = display->MakeContext(display->Secondary());
    for (int y = 0; y < s.height; ++y)
      for (int x = 0; x < s.width; ++x) s.pixels.push_back(dc->GetPixel(x, y));
    return s;
  }
  void Show(TextLayer& l, int x, int y, std::string_view text) {
    LayerList::Add(&l);
    l.SetPos(x, y);
    l.SetText(text);
  }
};

TEST_F(TextLayers, EveryNameGivesAFaceOfTheCellHeightAskedFor) {
  const std::string names[] = {FontTableName(0), FontTableName(1), FontTableName(2), FontTableName(3), "",
                               "Arial", Sjis("存在しない書体")};
  for (const std::string& name : names) {
    for (int h : {12, 16, 30}) {
      Font* f = FindFont(name, h);
      ASSERT_NE(f, nullptr) << Utf8FromSjis(name) << " " << h;
      EXPECT_EQ(f->Height(), h) << Utf8FromSjis(name);
      EXPECT_GT(f->Ascent(), h / 2);
      EXPECT_LT(f->Ascent(), h);
    }
  }
  // Japanese text in a face without Japanese glyphs comes from the default face.
  Font* latin = FindFont("Arial", 16);
  EXPECT_GT(latin->GlyphOf(U'あ', GlyphMode::kSmooth).width, 8);
  EXPECT_EQ(FindFont("", 5000), nullptr);
}

TEST_F(TextLayers, OpaqueTextIsWhiteWithAGreyShadowTwoPixelsRightAndDown) {
  Start(32);
  Show(L(0), 10, 20, "H");
  Shot shadowed = Frame();
  EXPECT_GT(shadowed.Count(kWhite), 4);
  EXPECT_GT(shadowed.Count(kGrey), 4);
  L(0).SetBackColor(-1);
  Shot plain = Frame();
  EXPECT_EQ(plain.Count(kGrey), 0);
  Rect text = plain.Ink(kFill), all = shadowed.Ink(kFill);
  // The letter lies in its 16-pixel cell at the layer's position.
  EXPECT_GE(text.left, 10);
  EXPECT_GE(text.top, 20);
  EXPECT_LE(text.right, 10 + 16);
  EXPECT_LE(text.bottom, 20 + 16);
  EXPECT_EQ(all, (Rect{text.left, text.top, text.right + 2, text.bottom + 2}));
  L(0).SetBackColor(kGrey);
  EXPECT_EQ(Frame().pixels, shadowed.pixels);
}

TEST_F(TextLayers, LinesStepByTheLineHeight) {
  Start(32);
  struct Case {
    const char* what;
    void (*set)(TextLayer&);
    int step;
  } cases[] = {
      {"default", [](TextLayer&) {}, 20},
      {"TextHeight 30", [](TextLayer& l) { l.SetLineHeight(30); }, 30},
      {"TextSize 24", [](TextLayer& l) { l.SetSize(24); }, 24},
  };
  for (const Case& c : cases) {
    TextLayerPool::Recreate(1);
    Show(L(0), 5, 7, "H\nH");
    c.set(L(0));
    Shot s = Frame();
    Rect ink = s.Ink(kFill);
    EXPECT_GT(ink.bottom, 7 + c.step) << c.what;
    // The second line is the first moved down by one step.
    for (int y = 7; y < 7 + c.step; ++y)
      for (int x = 0; x < 60; ++x) ASSERT_EQ(s.At(x, y), s.At(x, y + c.step)) << c.what << " at " << x << ", " << y;
    EXPECT_NE(s.At(ink.left, ink.top), kFill);
  }
}

TEST_F(TextLayers, TextGetSizeIsTheExtentPlusThreeWhateverTheLineHeight) {
  Start(32);
  auto size = [&](std::string_view text) {
    L(0).SetText(text);
    int32_t w = -1, h = -1;
    EXPECT_EQ(L(0).GetTextSize(&w, &h), 0);
    return std::pair{w, h};
  };
  auto [w2, h2] = size("HH");
  EXPECT_EQ(h2, 16 + 3);
  EXPECT_EQ(size("HHHH").first, 2 * (w2 - 3) + 3);
  L(0).SetLineHeight(40);
  EXPECT_EQ(size("HH\nH"), (std::pair{w2, 2 * 16 + 3}));
  // A line is cut at 255 bytes; a double-byte character cut in half is left out.
  const int half = w2 - 3;  // two half-width letters
  EXPECT_EQ(size(std::string(254, 'a') + Sjis("あ")).first, 127 * half + 3);
  EXPECT_EQ(size(std::string(253, 'a') + Sjis("あ")).first, 253 * half / 2 + half + 3);
  EXPECT_EQ(size(std::string(300, 'a')).first, 255 * half / 2 + 3);

  // A font that cannot be made: 1 with 0 x 0, and nothing drawn.
  L(0).SetSize(5000);
  int32_t w = -1, h = -1;
  EXPECT_EQ(L(0).GetTextSize(&w, &h), 1);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);
  Show(L(0), 0, 0, "HH");
  EXPECT_EQ(Frame().Ink(kFill).Empty(), true);
}

TEST_F(TextLayers, BlendedTextIsHalfStrengthWithoutADarkFringe) {
  Start(32);
  Show(L(0), 30, 30, Sjis("Hあ"));
  L(0).SetBackColor(-1);
  Shot opaque = Frame();
  L(0).SetBlendRate(128);
  Shot blended = Frame();
  const uint32_t half = MakeRgb((40 + 255) / 2, (80 + 255) / 2, (120 + 255) / 2);
  int full = 0;
  for (size_t i = 0; i < opaque.pixels.size(); ++i) {
    uint32_t p = blended.pixels[i];
    if (opaque.pixels[i] == kWhite) {
      ++full;
      EXPECT_EQ(p, half);
    }
    // White over the fill only brightens, and never past half way.
    EXPECT_GE(RgbRed(p), 40u);
    EXPECT_GE(RgbGreen(p), 80u);
    EXPECT_GE(RgbBlue(p), 120u);
    EXPECT_LE(RgbRed(p), RgbRed(half));
  }
  EXPECT_GT(full, 10);
  // In the same place (the faintest edge may round away at half strength).
  Rect b = blended.Ink(kFill), o = opaque.Ink(kFill);
  EXPECT_TRUE(b.left >= o.left && b.top >= o.top && b.right <= o.right && b.bottom <= o.bottom);
  EXPECT_LE(o.Width() - b.Width() + o.Height() - b.Height(), 2);
  // Black letters are blended too.
  L(0).SetColor(0);
  EXPECT_NE(Frame().Count(MakeRgb(20, 40, 60)), 0);
}

TEST_F(TextLayers, TheBlendPlaneRendersOnlyWhenSomethingChanges) {
  Start(32);
  Show(L(0), 0, 0, "abc");
  L(0).SetBlendRate(128);
  L(0).SetBlendRate(128);
  ASSERT_NE(L(0).BlendPlane(), nullptr);
  EXPECT_EQ(L(0).BlendPlane()->Renders(), 1);
  Shot first = Frame();
  Frame();
  EXPECT_EQ(Frame().pixels, first.pixels);
  L(0).SetText("abc");
  L(0).SetBlendRate(100);
  EXPECT_EQ(L(0).BlendPlane()->Renders(), 1);
  L(0).SetText("abcd");
  EXPECT_EQ(L(0).BlendPlane()->Renders(), 2);
  // The plane is as large as GetTextSize says.
  int32_t w = 0, h = 0;
  L(0).GetTextSize(&w, &h);
  EXPECT_EQ(L(0).BlendPlane()->Width(), w);
  EXPECT_EQ(L(0).BlendPlane()->Height(), h);
  L(0).SetBlendRate(256);
  EXPECT_EQ(L(0).BlendPlane(), nullptr);
  EXPECT_GT(Frame().Count(kWhite), 4);
}

TEST_F(TextLayers, TheBlendPlaneRendersAgainAfterADisplayChange) {
  Start(32);
  Show(L(0), 0, 0, "abc");
  L(0).SetBlendRate(128);
  Shot before = Frame();
  display->SetDisplay(1, 640, 480, 0);
  EXPECT_EQ(L(0).BlendPlane()->Renders(), 2);
  EXPECT_EQ(Frame().pixels, before.pixels);
}

// Switching a blended layer on and then opaque counts it as an opaque layer,
// so the device-context pass joins the frame and the text is drawn.
TEST_F(TextLayers, AnOpaqueLayerMadeFromABlendedOneIsDrawn) {
  Start(32);
  L(0).SetText("H");
  L(0).SetBlendRate(128);
  LayerList::Add(&L(0));
  EXPECT_EQ(LayerList::DeviceContextCount(), 0);
  L(0).SetBlendRate(256);
  EXPECT_EQ(LayerList::DeviceContextCount(), 1);
  EXPECT_GT(Frame().Count(kWhite), 4);
  LayerList::Remove(&L(0));
  EXPECT_EQ(LayerList::DeviceContextCount(), 0);
  EXPECT_EQ(Frame().Ink(kFill).Empty(), true);
}

TEST_F(TextLayers, TheListKeepsALayerOnceInTheOrderSwitchedOn) {
  Start(32);
  LayerList::Add(&L(0));
  LayerList::Add(&L(1));
  LayerList::Add(&L(0));
  EXPECT_EQ(LayerList::Layers(), (std::vector<Layer*>{&L(0), &L(1)}));
  EXPECT_EQ(LayerList::DeviceContextCount(), 2);
  LayerList::Remove(&L(0));
  LayerList::Add(&L(0));
  EXPECT_EQ(LayerList::Layers(), (std::vector<Layer*>{&L(1), &L(0)}));
  // Rebuilding the pool takes every layer out.
  TextLayerPool::Recreate(2);
  EXPECT_TRUE(LayerList::Layers().empty());
  EXPECT_EQ(LayerList::DeviceContextCount(), 0);
}

TEST_F(TextLayers, TheThreePassesDrawInTheirPlacesOfTheFrame) {
  Start(32);
  static std::vector<std::string> calls;
  calls.clear();
  struct Recorder : Layer {
    std::string name;
    Recorder(std::string n, bool dc, bool isLate) : name(std::move(n)) {
      drawsWithDC = dc;
      late = isLate;
    }
    void DrawWithDC(DeviceContext&) override { calls.push_back(name + " dc"); }
    void DrawDirect() override { calls.push_back(name + " direct"); }
  };
  Recorder late("late", false, true), opaque("opaque", true, false), never("both", true, true),
      blended("blended", false, false);
  for (Layer* l : std::initializer_list<Layer*>{&late, &opaque, &never, &blended}) LayerList::Add(l);
  Frame();
  EXPECT_EQ(calls, (std::vector<std::string>{"blended direct", "opaque dc", "late direct"}));
  // A snapshot frame ends before the late pass.
  calls.clear();
  display->EnableBackupPlane();
  display->SnapToBackupPlane();
  display->DrawFrame();
  EXPECT_EQ(calls, (std::vector<std::string>{"blended direct", "opaque dc"}));
}

TEST_F(TextLayers, EightBitTextIsSolidInPaletteColoursAndTakesTheBrightness) {
  Start(8);
  ASSERT_EQ(display->GetDepth(), 8);
  Show(L(0), 10, 10, Sjis("Hあ"));
  Shot s = Frame(0);
  std::unique_ptr<DeviceContext> dc = display->MakeContext(display->Secondary());
  const uint32_t white = dc->ColorOf(dc->Match(kWhite)), grey = dc->ColorOf(dc->Match(kGrey));
  const uint32_t black = dc->ColorOf(dc->Match(0));
  EXPECT_GT(s.Count(white), 10);
  EXPECT_GT(s.Count(grey), 10);
  EXPECT_EQ(s.Count(white) + s.Count(grey) + s.Count(black), 640 * 480);
  L(0).SetBackColor(-1);
  display->SetBrightness(128);
  Shot dark = Frame(0);
  EXPECT_EQ(dark.Count(white), 0);
  EXPECT_EQ(dark.Count(dc->ColorOf(dc->Match(0x7F7F7F))), s.Count(white));
}

TEST_F(TextLayers, TheFrameRateLayerShowsItsTextInItsColours) {
  Start(32);
  FPSLayer& fps = FrameRateLayer();
  LayerList::Add(&fps);
  fps.x = 20;
  fps.y = 10;
  Shot s = Frame(0);
  EXPECT_GT(s.Count(MakeRgb(224, 220, 165)), 10);
  EXPECT_GT(s.Count(MakeRgb(0, 0, 128)), 10);
  Rect ink = s.Ink(0);
  EXPECT_GE(ink.left, 20);
  EXPECT_GE(ink.top, 10);
  EXPECT_LE(ink.bottom, 10 + 30 + 2);
  // "FPS 0/60": eight characters of a 30-pixel face.
  EXPECT_GT(ink.Width(), 60);
  EXPECT_LT(ink.Width(), 8 * 30);
}

// The functions as scripts call them: words and texts in script memory.
TEST_F(TextLayers, TextBltDrawsALayerAtOnceAndWildArgumentsAreRefused) {
  Start(32);
  Addr block = ScriptMemory::Instance().Allocate(256);
  ASSERT_NE(block, 0u);
  auto* words = static_cast<int32_t*>(HostPtr(block));
  auto call = [&](int32_t (*f)(int32_t*), std::initializer_list<int32_t> args) {
    int i = 0;
    for (int32_t w : args) words[i++] = w;
    return f(words);
  };
  std::memcpy(HostPtr(block + 128), "H", 2);
  const auto text = static_cast<int32_t>(block + 128);
  EXPECT_EQ(call(graphics_script::TextOut, {1, text}), 0);
  display->SetFillColorRGB(kFill);
  display->ClearSecondary();
  EXPECT_EQ(call(graphics_script::TextBlt, {1}), 0);
  std::unique_ptr<DeviceContext> dc = display->MakeContext(display->Secondary());
  int white = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 12; ++x) white += dc->GetPixel(x, y) == kWhite;
  EXPECT_GT(white, 4);
  EXPECT_EQ(call(graphics_script::TextBlt, {99}), 1);
  // A text or an output that cannot be reached changes nothing.
  EXPECT_EQ(call(graphics_script::TextOut, {1, 12}), 0);
  EXPECT_EQ(L(1).Text(), "H");
  EXPECT_EQ(call(graphics_script::TextFont, {1, 5}), 0);
  EXPECT_EQ(call(graphics_script::TextGetSize, {1, 12, 16}), 1);
  EXPECT_EQ(call(graphics_script::TextGetSize, {1, text, text + 4}), 0);
  EXPECT_EQ(words[32], 8 + 3);
  EXPECT_EQ(words[33], 16 + 3);
  ScriptMemory::Instance().Free(block);
}

class MouseLayers : public TextLayers {
 protected:
  void SetUp() override {
    TextLayers::SetUp();
    SetSharedPointer(&pointer);
    MouseInput().create = [this] { ++created; };
    MouseInput().destroy = [this] { ++destroyed; };
    Start(32);
    Square(1, 0xFF0000);
    Square(2, 0x00FF00);
  }
  void Square(int plane, uint32_t rgb) {
    Plane(plane).CreatePlane(4, 4);
    FillRect(*Plane(plane).GetSurface(), nullptr, Raw(rgb));
  }
  // Where the frame shows a colour: the box of its pixels.
  Rect Where(uint32_t rgb) {
    Shot s = Frame(0);
    Rect r{640, 480, 0, 0};
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x)
        if (s.At(x, y) == rgb) r = {std::min(r.left, x), std::min(r.top, y), std::max(r.right, x + 1), std::max(r.bottom, y + 1)};
    return r;
  }
  FakePointer pointer;
  int created = 0, destroyed = 0;
};

TEST_F(MouseLayers, ThePlaneSitsWithItsHotSpotOnThePointer) {
  pointer.x = 100, pointer.y = 50;
  MouseLayerOn(1, 8, 8);
  EXPECT_FALSE(device.cursorShown);
  EXPECT_EQ(Where(MakeRgb(0, 0, 255)), (Rect{92, 42, 96, 46}));
  // A second call changes the plane and puts the hot spot at its top-left.
  MouseLayerOn(2, 8, 8);
  EXPECT_EQ(Where(MakeRgb(0, 255, 0)), (Rect{100, 50, 104, 54}));
  EXPECT_EQ(created, 1);
  // Over the title bar the system cursor shows instead.
  pointer.y = -1;
  EXPECT_TRUE(Where(MakeRgb(0, 255, 0)).Empty());
  EXPECT_TRUE(device.cursorShown);
  pointer.y = 0;
  EXPECT_EQ(Where(MakeRgb(0, 255, 0)), (Rect{100, 0, 104, 4}));
  EXPECT_FALSE(device.cursorShown);
  MouseLayerOff();
  EXPECT_TRUE(device.cursorShown);
  EXPECT_EQ(destroyed, 1);
  EXPECT_TRUE(Where(MakeRgb(0, 255, 0)).Empty());
}

TEST_F(MouseLayers, ARebuiltPlanePoolGivesTheLayerThePlaneOfTheSameIndex) {
  pointer.x = 10, pointer.y = 10;
  MouseLayerOn(2, 0, 0);
  PlanePool::Recreate(8);
  EXPECT_TRUE(Where(MakeRgb(0, 255, 0)).Empty());
  Square(2, 0xFF0000);
  EXPECT_EQ(Where(MakeRgb(0, 0, 255)), (Rect{10, 10, 14, 14}));
  PlanePool::Recreate(1);
  EXPECT_TRUE(Where(MakeRgb(0, 0, 255)).Empty());
  // The engine's end takes the layer and the mouse-input object away.
  DestroyOverlays();
  EXPECT_EQ(CurrentMouseLayer(), nullptr);
  EXPECT_EQ(destroyed, 1);
}

}  // namespace
}  // namespace tv::testing
