// The graphics script functions as scripts call them: argument words in
// script memory, texts by address, pool indices unchecked by scripts.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>

#include "graphics/graphics_builtins.h"
#include "language/script_memory.h"
#include "runtime/engine_builtins.h"
#include "tests/graphics/bmp_builder.h"
#include "tests/graphics/graphics_fixture.h"

namespace tv::testing {
namespace {

namespace gs = graphics_script;

// Calls the graphics script functions the way a script does, through an array of 32-bit words, and
// checks their return codes against the display, the planes and the secondary surface. One
// 4096-byte block of script memory serves each test: argument words from byte 0, texts from 1024,
// and words for functions to write into from 2048. Args reuses the same words on every call, while
// texts pile up for the whole test. The last test stands apart and walks the engine's table of
// built-in names.
class ScriptFunctions : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    Start(32);
    block_ = ScriptMemory::Instance().Allocate(4096);
    ASSERT_NE(block_, 0u);
  }
  void TearDown() override {
    ScriptMemory::Instance().Free(block_);
    GraphicsTest::TearDown();
  }
  // Argument words at the start of the block.
  int32_t* Args(std::initializer_list<int32_t> words) {
    auto* out = static_cast<int32_t*>(HostPtr(block_));
    int i = 0;
    for (int32_t w : words) out[i++] = w;
    return out;
  }
  // A text in script memory, past the argument words.
  int32_t Text(const std::string& s) {
    // Texts of one test share the 1024 bytes below the output words, so their total length with
    // terminators must stay under that.
    Addr at = block_ + 1024 + next_;
    std::memcpy(HostPtr(at), s.c_str(), s.size() + 1);
    next_ += static_cast<uint32_t>(s.size() + 1);
    return static_cast<int32_t>(at);
  }
  int32_t Word(int i) { return static_cast<int32_t*>(HostPtr(block_ + 2048))[i]; }
  int32_t WordAddress(int i) { return static_cast<int32_t>(block_ + 2048 + 4 * i); }

  Addr block_ = 0;
  uint32_t next_ = 0;
};

TEST_F(ScriptFunctions, IndexOutsideThePoolIsRefused) {
  // One below the range, one just past it, and one whose product with a 4-byte element size wraps
  // to 0 in 32 bits.
  for (int32_t bad : {-1, 8, 1 << 30}) {
    EXPECT_EQ(gs::Blt(Args({bad, 0, 0})), -1);
    EXPECT_EQ(gs::BltFast(Args({bad, 0, 0})), 0);
    EXPECT_EQ(gs::BltFastRect(Args({bad, 0, 0, 0, 0, 4, 4})), -1);
    EXPECT_EQ(gs::BlendBlt(Args({bad, 0, 0, 1, 1, 1, 1, 1, 1})), -1);
    EXPECT_EQ(gs::LoadBitmap(Args({Text("a.bmp"), bad, 1})), 2);
    EXPECT_EQ(gs::CreateSurface(Args({bad, 4, 4})), 2);
    EXPECT_EQ(gs::SetColorKeyRGB(Args({bad, 0, 0, 0})), 1);
    EXPECT_EQ(gs::FlushBlt(Args({bad, 0, 0, 1, 1})), -1);
    EXPECT_EQ(gs::MosaicBlt(Args({bad, 0, 0, 1, 1, 2})), -1);
    EXPECT_EQ(gs::SwapToSecondary(Args({bad})), 0);
    EXPECT_EQ(gs::GetPlaneSize(Args({bad, WordAddress(0), WordAddress(1)})), 0);
    // GetPlaneSize returns 0 even for a bad index, so only the output word can show that no size
    // was reported.
    EXPECT_EQ(Word(0), 0);
  }
  EXPECT_EQ(display->ScreenWidth(), 640);
}

TEST_F(ScriptFunctions, WildAddressesAreRefused) {
  EXPECT_EQ(gs::LoadBitmap(Args({0x10, 0, 1})), 2);
  EXPECT_EQ(gs::SaveBitmap(Args({0x10, 0, 0, 0, 1, 1})), 2);
  EXPECT_EQ(gs::SaveBackupPlane(Args({0x10})), 2);
  // Plane 0 gets a real surface, so the next call has a size to write and only its output
  // addresses are bad.
  ASSERT_EQ(gs::CreateSurface(Args({0, 3, 2})), 0);
  EXPECT_EQ(gs::GetPlaneSize(Args({0, 0x10, 0x20})), 0);
}

TEST_F(ScriptFunctions, PlaneFunctionsThroughTheirArguments) {
  // Column 0 is magenta, the later colour key, and columns 1 to 4 are green, which the blits below
  // look for.
  std::string file = WriteFile("p.bmp", Bmp24(5, 3, [](int x, int) { return x == 0 ? 0xFF00FFu : 0x00FF00u; }));
  EXPECT_EQ(gs::LoadBitmap(Args({Text(file), 2, 1})), 0);
  EXPECT_EQ(gs::GetPlaneSize(Args({2, WordAddress(0), WordAddress(1)})), 0);
  EXPECT_EQ(Word(0), 5);
  EXPECT_EQ(Word(1), 3);
  EXPECT_EQ(gs::SetColorKeyRGB(Args({2, 0x100 + 0xFF, 0, 0x1FF})), 0);  // low 8 bits of each
  EXPECT_EQ(Plane(2).GetSurface()->ColorKey(), 0xFF00FFu);
  EXPECT_EQ(gs::SetFillColorRGB(Args({1, 2, 3})), 0);
  EXPECT_EQ(display->FillColor(), 0x010203u);
  // Position and size: the 2 x 2 fill from (10, 10) ends at pixel (11, 11), the one read back.
  EXPECT_EQ(gs::ClearSecondaryRect(Args({10, 10, 2, 2})), 0);
  EXPECT_EQ(Get(Secondary(), 11, 11), 0x010203u);
  // ClipBltRect: source (1, 0, 2, 3), then the clip (0, 0, 101, 640).
  EXPECT_EQ(gs::ClipBltRect(Args({2, 100, 0, 1, 0, 2, 3, 0, 0, 101, 640})), 0);
  EXPECT_EQ(Get(Secondary(), 100, 0), 0x00FF00u);
  EXPECT_EQ(Get(Secondary(), 101, 0), 0u);
  // BltR with 65536 units of scale: twice the size.
  EXPECT_EQ(gs::BltFastR(Args({2, 200, 0, 131072, -1})), 0);
  EXPECT_EQ(Get(Secondary(), 209, 5), 0x00FF00u);
  EXPECT_EQ(Get(Secondary(), 210, 5), 0u);
  // Weights come after both rectangles.
  EXPECT_EQ(gs::ClipBlendBltRect(Args({2, 300, 0, 1, 0, 1, 1, 0, 0, 640, 480, 128, 128, 128, 0, 0, 0})), 0);
  EXPECT_EQ(Get(Secondary(), 300, 0), 0x007F00u);
  EXPECT_EQ(gs::SaveBitmap(Args({Text("s.bmp"), 2, 0, 0, 2, 2})), 0);
  // 14 + 40 bytes of headers, then two rows of 6 bytes, each padded to 8.
  EXPECT_EQ(ReadFile("s.bmp").size(), 70u);
  EXPECT_EQ(gs::ReleaseBitmap(Args({2})), 0);
  EXPECT_EQ(gs::Blt(Args({2, 0, 0})), -1);
}

TEST_F(ScriptFunctions, DisplayFunctions) {
  EXPECT_EQ(gs::GetBpp(Args({})), 32);
  // Scripts count display modes from 1: 0 is refused, and 1 and 2 select modes 0 and 1.
  EXPECT_EQ(gs::ChangeDisplayMode(Args({0})), 1);
  EXPECT_EQ(gs::SetDisplayMode(Args({4, 0})), 0);
  EXPECT_EQ(gs::ChangeDisplayMode(Args({1})), 0);
  EXPECT_EQ(display->Mode(), 0);
  EXPECT_EQ(gs::ChangeDisplayMode(Args({2})), 0);
  EXPECT_EQ(display->Mode(), 1);
  EXPECT_EQ(gs::SetBrightness(Args({100})), 0);
  EXPECT_EQ(display->GetBrightness(), 100);
  EXPECT_EQ(gs::SetSecondaryOffset(Args({3, 4})), 0);
  EXPECT_EQ(gs::EnableBackupPlane(Args({})), 0);
  EXPECT_EQ(gs::SnapToBackupPlane(Args({})), 0);
  // No frame is drawn in this test, so the snapshot stays pending.
  EXPECT_TRUE(display->SnapshotPending());
  EXPECT_EQ(gs::BltFromBackupPlane(Args({})), 0);
  EXPECT_EQ(gs::SaveBackupPlane(Args({Text("b.bmp")})), 0);
  EXPECT_EQ(gs::DisableBackupPlane(Args({})), 0);
  EXPECT_EQ(gs::BltFromBackupPlane(Args({})), 1);
}

TEST(EngineBuiltins, GraphicsNamesHaveHandlers) {
  int graphics = 0;
  for (const EngineBuiltin& b : kEngineBuiltins) {
    // A std::string must not be built from a null name.
    if (b.name == nullptr) continue;
    std::string n = b.name;
    // Names that begin with Text are left out of the Blt match, so TextBlt is not counted.
    bool ours = (n.find("Blt") != std::string::npos && n.rfind("Text", 0) != 0) || n.find("Bitmap") != std::string::npos ||
                n.find("Backup") != std::string::npos || n == "GetBpp" || n == "ChangeDisplayMode";
    if (ours) {
      EXPECT_NE(b.handler, nullptr) << n;
      ++graphics;
    }
  }
  // Without a minimum count the test would pass even if no name matched.
  EXPECT_GE(graphics, 30);
}

}  // namespace
}  // namespace tv::testing
