// The plug-in interface through plug-ins written in C: where import finds a
// library, the order and arguments of the entry points, levels and release,
// the record and every table entry, the event hub, and the libraries
// scripts load themselves.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "files/paths.h"
#include "files/shift_jis.h"
#include "graphics/pixel_format.h"
#include "graphics/plane_pool.h"
#include "graphics/surface.h"
#include "input/input_devices.h"
#include "input/joystick.h"
#include "language/script_objects.h"
#include "runtime/plugin_module.h"
#include "runtime/sdk_record.h"
#include "runtime/script_engine.h"
#include "sound/music_devices.h"
#include "tests/graphics/bmp_builder.h"
#include "tests/plugins/plugin_fixture.h"

namespace tv::test {
namespace {

// The fixture zeroes the flags, so a 1 in gameflag[0] can only come from the imported plug-in's
// own ProbeId.
constexpr const char* kCallsProbe = "import \"probe\"\nvoid main()\n{\n  gameflag[0] = ProbeId();\n}\n";

// One arrangement of candidate files and the one import must settle on. `name` doubles as the
// test's suffix, so it has to be unique and made of letters, digits or underscores.
struct OrderCase {
  const char* name;
  std::vector<std::string> realFiles;   // copies of probe_a
  std::vector<std::string> windowsFiles;  // not ELF objects
  bool installed;                       // probe.so among the installed plug-ins
  const char* loaded;                   // what import takes, relative to the game folder; "" the installed one
};

// Adds the case parameter to the fixture; each case runs on a fixture object of its own.
class LoadOrder : public PluginTest, public ::testing::WithParamInterface<OrderCase> {};

// Each real candidate is a copy of the same probe_a, so ProbeId answers 1 whichever is taken. What
// tells the candidates apart is the path the engine holds the module under.
TEST_P(LoadOrder, ImportTakesTheFirstLoadableCandidate) {
  const OrderCase& c = GetParam();
  for (const std::string& f : c.realFiles) Place("probe_a", f);
  // The text starts with "MZ" instead of the ELF mark, so the file is there under a candidate's
  // name but cannot be loaded as a library here.
  for (const std::string& f : c.windowsFiles) folder.Write(f, "MZ\x90\x00 this program cannot be run in DOS mode");
  const std::filesystem::path installed = folder.Path("installed");
  if (c.installed) {
    std::filesystem::create_directories(installed);
    std::filesystem::copy_file(ProbePath("probe_a"), installed / "probe.so");
    // Replaces the folder the fixture set, which does not exist. Cases without an installed copy
    // keep that one, so plug-ins installed on the machine cannot satisfy the import.
    SetInstalledPluginFolders({installed.string()});
  }
  Script("script/gamestart.c", kCallsProbe);
  ASSERT_EQ(RunGame(), 0) << folder.Read("CompileError.txt");
  EXPECT_EQ(Flag(0), 1);
  // Modules are looked up by their system name. A game file gets its name from MakeFullPath; the
  // installed copy is known by its host path and has to be converted first.
  const std::string expected = *c.loaded ? MakeFullPath(c.loaded) : SystemNameFromHost((installed / "probe.so").string());
  EXPECT_NE(GameEngine()->FindPluginModule(expected), nullptr) << expected;
}

// Read together, the cases spell out the search order: the name as written, lib/<name>.dll,
// <name>.so, lib/<name>.so, then the installed folders. Each of the first four offers its expected
// file along with later candidates, so a changed order picks another path and fails. The last two
// put unloadable files in front and expect the search to go on past them.
INSTANTIATE_TEST_SUITE_P(
    Candidates, LoadOrder,
    ::testing::Values(OrderCase{"NameAsWritten", {"probe", "lib/probe.dll", "probe.so"}, {}, false, "probe"},
                      OrderCase{"LibDll", {"lib/probe.dll", "probe.so"}, {}, false, "lib/probe.dll"},
                      OrderCase{"NameSo", {"probe.so", "lib/probe.so"}, {}, true, "probe.so"},
                      OrderCase{"LibSo", {"lib/probe.so"}, {}, true, "lib/probe.so"},
                      OrderCase{"WindowsLibrariesAreSkipped", {"lib/probe.so"}, {"probe", "lib/probe.dll"}, false,
                                "lib/probe.so"},
                      OrderCase{"InstalledLast", {}, {"lib/probe.dll"}, true, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PluginTest, EntryPointsAreCalledInOrderWithTheRecordAndTheDirectory) {
  Place("probe_a", "probe.so");
  Script("script/gamestart.c", kCallsProbe);
  ASSERT_EQ(RunGame(), 0);
  // The pointer leads into the library's own data. It is valid only while the engine keeps the
  // library loaded, which it does here because RunGame leaves the game engine alive.
  const ProbeState* probe = LoadedProbe(folder.Path("probe.so"));
  ASSERT_NE(probe, nullptr);
  // The sizing pass and the emitting pass both import; the second finds it loaded.
  EXPECT_STREQ(probe->order, "ISHCF");
  EXPECT_EQ(probe->record, ScriptSdkRecord());
  EXPECT_EQ(probe->window, 0u) << "no window in process";
  EXPECT_EQ(probe->directory, folder.System());
  EXPECT_EQ(probe->findPath, folder.System());
}

// SetScriptSDK is still called once in this engine, which the count of 1 in gameflag[0] shows.
TEST_F(PluginTest, TheInitialisationScriptHandsNoRecord) {
  Place("probe_a", "probe.so");
  Script("script/gameinit.c", "import \"probe\"\nvoid main()\n{\n  gameflag[0] = ProbeSdkCalls();\n}\n");
  ASSERT_EQ(RunInitializationScript(), 0);
  EXPECT_EQ(Flag(0), 1);
  EXPECT_EQ(LoadedProbe(folder.Path("probe.so")), nullptr) << "released with the temporary engine";
}

// The caller imports probe_a; sub.c imports probe_b and then probe_a again. The test follows which
// of the two stay loaded, and whose ProbeId answers, while sub.c runs and after it has returned.
TEST_F(PluginTest, ACalledScriptsModulesGoWhenItReturnsAndTheFirstFunctionWins) {
  Place("probe_a", "probe_a.so");
  Place("probe_b", "probe_b.so");
  Script("script/gamestart.c", R"(import "probe_a"
void main()
{
  CallScript("script/sub.c");
  halt;
  gameflag[2] = ProbeId();
  gameflag[3] = GetBpp();
}
)");
  Script("script/sub.c", R"(import "probe_b"
import "probe_a"
void main()
{
  gameflag[0] = ProbeId();
  halt;
  gameflag[1] = 1;
}
)");
  // Driven by hand, since RunGame would run on to the end and the state at the halt inside sub.c
  // has to be seen.
  CScriptEngine& game = CreateGameEngine();
  ASSERT_EQ(game.LoadScript("script/gamestart.c", false), 0);
  // The first run stops with gameflag[0] set and gameflag[1] still 0. The second run goes on after
  // the halt and finishes both scripts.
  ASSERT_NE(game.RunScript(), 0);  // sub.c halted
  EXPECT_NE(LoadedProbe(folder.Path("probe_b.so")), nullptr);
  EXPECT_EQ(Flag(0), 1) << "probe_a's ProbeId came first in the table";
  EXPECT_EQ(game.RunScript(), 0);
  EXPECT_EQ(Flag(1), 1);
  EXPECT_EQ(LoadedProbe(folder.Path("probe_b.so")), nullptr) << "imported at level 1";
  ASSERT_NE(LoadedProbe(folder.Path("probe_a.so")), nullptr) << "imported by the caller first";
  EXPECT_EQ(LoadedProbe(folder.Path("probe_a.so"))->sdkCalls >= 1, true);
  EXPECT_EQ(Flag(2), 1);
  // The probe lists a function named GetBpp that answers 777. Reading 32 shows that the built-in
  // won over it.
  EXPECT_EQ(Flag(3), 32) << "a plug-in function named like a built-in is never called";
  // sub.c's import of probe_a met a library that was already loaded, so no entry point ran again
  // and the string has no second round of letters.
  EXPECT_STREQ(LoadedProbe(folder.Path("probe_a.so"))->order, "ISHCF") << "re-import added nothing";
}

// After a plain halt RunScript would answer non-zero; after Quit it answers 0. The engine object
// still exists at the last check, so it is Quit that let the library go, not the engine's
// destruction.
TEST_F(PluginTest, QuitReleasesEveryModule) {
  Place("probe_a", "probe.so");
  Script("script/gamestart.c", "import \"probe\"\nvoid main()\n{\n  Quit();\n  halt;\n  gameflag[0] = 1;\n}\n");
  CScriptEngine& game = CreateGameEngine();
  ASSERT_EQ(game.LoadScript("script/gamestart.c", false), 0);
  EXPECT_EQ(game.RunScript(), 0);
  EXPECT_EQ(LoadedProbe(folder.Path("probe.so")), nullptr);
}

// Calls LoadedPlugin::Load directly, without import's search, so that the result code can be seen.
// A library that opens but does not qualify gives kPluginNoInquire, and a file that is not there
// gives kPluginUnloadable.
TEST_F(PluginTest, LibrariesThatAreNoPluginsLoadNothing) {
  struct Case {
    const char* file;
    int result;
  };
  std::filesystem::copy_file(ProbePath("no_inquire"), folder.Path("no_inquire.so"));
  std::filesystem::copy_file(ProbePath("stray_list"), folder.Path("stray_list.so"));
  CScriptEngine& game = CreateGameEngine();
  for (const Case& c : {Case{"no_inquire.so", kPluginNoInquire}, Case{"stray_list.so", kPluginNoInquire},
                        Case{"missing.so", kPluginUnloadable}}) {
    const std::string host = folder.Path(c.file).string();
    EXPECT_EQ(LoadedPlugin::Load(game, host, MakeFullPath(c.file), 0, 0), c.result) << c.file;
    // A refused library must leave no module behind under its name, or a later import would take
    // it for loaded.
    EXPECT_EQ(game.FindPluginModule(MakeFullPath(c.file)), nullptr) << c.file;
  }
  // Nor may it leave function names in the engine's table, since scripts would then compile calls
  // into a library that is not there.
  EXPECT_TRUE(game.names().pluginFunctions().empty());
  folder.Write("text.so", "not a library");
  // The extension does not decide: text.so is plain text and is turned down for its content.
  EXPECT_FALSE(IsLoadableElf(folder.Path("text.so").string()));
  EXPECT_TRUE(IsLoadableElf(ProbePath("probe_a")));
}

// "absent" has no candidate file, while "no_inquire" has one that opens but is no plug-in. Both
// must end in the same message to the script's writer.
TEST_F(PluginTest, AnImportThatFindsNothingIsACompileError) {
  std::filesystem::copy_file(ProbePath("no_inquire"), folder.Path("no_inquire.so"));
  for (const char* name : {"absent", "no_inquire"}) {
    Script("script/gamestart.c", std::string("import \"") + name + "\"\nvoid main()\n{\n}\n");
    // A positive load result is the compile error. RunGame then runs no frame, so nothing of the
    // script is executed.
    EXPECT_GT(RunGame(), 0) << name;
    // CompileError.txt is written in Shift-JIS, so it is converted before it is compared with the
    // UTF-8 literal.
    EXPECT_NE(Utf8FromSjis(folder.Read("CompileError.txt")).find("importで示しているファイルが存在しない"),
              std::string::npos)
        << name;
  }
}

// The probe keeps the address of plane 0, made 5 x 3, and asks for its width before and after
// PLANEMAX rebuilds the pool. The width goes from 5 to -1, because the kept address belongs to the
// old pool.
TEST_F(PluginTest, APoolRebuildRefusesOldElementsAndSendsTheRecordAgain) {
  Place("probe_a", "probe.so");
  Script("script/gamestart.c", R"(import "probe"
void main()
{
  CreateSurface(0, 5, 3);
  ProbeKeepPlane(0);
  gameflag[0] = ProbeKeptWidth();
  gameflag[1] = ProbeSdkCalls();
  SetConstParam("PLANEMAX", 8);
  gameflag[2] = ProbeKeptWidth();
  gameflag[3] = ProbePlaneCount();
  gameflag[4] = ProbeSdkCalls() - gameflag[1];
}
)");
  StartDisplay();
  ASSERT_EQ(RunGame(), 0) << folder.Read("CompileError.txt");
  EXPECT_EQ(Flag(0), 5);
  EXPECT_EQ(Flag(2), -1) << "an element of the old pool is no plane";
  EXPECT_EQ(Flag(3), 8);
  // gameflag[4] is the count now less the count kept in gameflag[1], so only the calls made since
  // the rebuild are measured.
  EXPECT_GE(Flag(4), 1);
}

// The pixel's raw value in the surface's own format. Only BytesPerPixel bytes are copied into a
// zeroed word, so unused bytes compare as 0. The format may take at most four bytes, and (x, y)
// must lie on the surface.
uint32_t Pixel(const Surface& s, int x, int y) {
  PixelView v = s.View();
  uint32_t p = 0;
  std::memcpy(&p, v.At(x, y), static_cast<size_t>(v.format.BytesPerPixel()));
  return p;
}

// The script runs the probe's own checks, then the test looks at what they left behind: the hub's
// log, pixels on the secondary surface and two files in the game folder.
TEST_F(PluginTest, EveryTableEntryReachesItsOperation) {
  StartDisplay();
  Place("probe_a", "probe.so");
  testing::BmpSpec pic;
  pic.width = pic.height = 2;
  const uint32_t colours[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
  // Gives red and green in the upper row, blue and white in the lower. The probe makes the lower
  // right pixel, white, the colour key.
  pic.pixels = testing::PackRows(2, 2, 24, [&](int x, int y) { return colours[x + 2 * y]; });
  folder.Write("pic.bmp", testing::MakeBmp(pic));
  folder.Write("data.txt", "abc\r\n\"quoted\"\r\nEND");
  Script("script/gamestart.c", R"(import "probe"
void main()
{
  gameflag[0] = ProbeTable();
  gameflag[1] = ProbeHub();
}
)");
  ASSERT_EQ(RunGame(), 0) << folder.Read("CompileError.txt");
  // 0 when each check passed, -1 when the probe had no record; another value is a line number in
  // probe_plugin.c.
  EXPECT_EQ(Flag(0), 0) << "the line of the probe's first failing check";
  EXPECT_EQ(Flag(1), 0) << "the line of the probe's first failing check";
  const ProbeState* probe = LoadedProbe(folder.Path("probe.so"));
  ASSERT_NE(probe, nullptr);
  // The part between the first two bars lists the channel's calls by rising value; the next has a
  // "!" before each because the third operation was used. The last lacks a5 and b5, which were
  // removed by their value.
  EXPECT_STREQ(probe->hubLog, "bba|c1a3a5b5|!c1!a3!a5!b5!b7|c1a3b7");

  const Surface& s = *Display().Secondary();
  // 0xRRGGBB as the picture was written.
  auto raw = [&](uint32_t c) { return RawFromRgb(s.Format(), MakeRgb(c >> 16, c >> 8 & 0xFF, c & 0xFF)); };
  // Taken far from the drawing, which stays in the upper rows, so it holds what the clear left
  // there.
  const uint32_t background = Pixel(s, 0, 300);
  EXPECT_EQ(Pixel(s, 100, 10), raw(0xFF0000)) << "Blt";
  EXPECT_EQ(Pixel(s, 101, 11), background) << "Blt keeps the colour key";
  EXPECT_EQ(Pixel(s, 111, 11), raw(0xFFFFFF)) << "BltFast draws the key colour";
  EXPECT_EQ(Pixel(s, 120, 11), raw(0x0000FF)) << "BltRect";
  EXPECT_EQ(Pixel(s, 121, 10), background) << "BltRect's rectangle";
  // The 2 x 2 picture doubled at (130, 10) covers 130 to 133 across. Column 131 still shows the
  // red source pixel and column 132 is the first of the green one.
  EXPECT_EQ(Pixel(s, 131, 11), raw(0xFF0000)) << "BltR doubles";
  EXPECT_EQ(Pixel(s, 132, 10), raw(0x00FF00)) << "BltR doubles";
  EXPECT_TRUE(folder.Has("out.bmp")) << "SaveBitmap";
  EXPECT_EQ(folder.Read("written.txt"), "xyz") << "the file's Write";
}

TEST_F(PluginTest, TheRecordsWordsAreTheEnginesObjects) {
  StartDisplay();
  CreateGameEngine();
  const Addr record = ScriptSdkRecord();
  ASSERT_NE(record, 0u);
  // Reads through the address fetched once above and so does not refresh the record; only a call
  // of ScriptSdkRecord does that.
  auto word = [&](uint32_t offset) { return static_cast<uint32_t>(LoadWord(record + offset)); };
  EXPECT_EQ(word(TV_SDK_PLANE_COUNT), static_cast<uint32_t>(Settings().planeCount));
  // The sizes are written out as numbers because plug-ins step through the pools with them:
  // element 3 starts at the pool's address + 3 * 80 = 240.
  EXPECT_EQ(word(TV_SDK_PLANE_SIZE), 80u);
  EXPECT_EQ(word(TV_SDK_SOUND_SIZE), 32u);
  EXPECT_NE(word(TV_SDK_DISPLAY), 0u);
  EXPECT_EQ(SdkPlane(word(TV_SDK_PLANE_POOL) + 3 * 80), PlanePool::At(3));
  // One byte past an element's start names no plane; only exact element addresses are accepted.
  EXPECT_EQ(SdkPlane(word(TV_SDK_PLANE_POOL) + 3 * 80 + 1), nullptr);
  EXPECT_EQ(SdkDisplay(word(TV_SDK_DISPLAY)), &Display());
  const Addr table = word(TV_SDK_FUNCTIONS);
  EXPECT_NE(NativeFunctions::Instance().Resolve(static_cast<Addr>(LoadWord(table + TV_SDK_BLT))), nullptr)
      << "an entry is an entry stub";
  // Refreshed on each read: the display goes, its word follows.
  Display().Terminate();
  CDirectDraw::SetCurrent(nullptr);
  EXPECT_EQ(LoadWord(ScriptSdkRecord() + TV_SDK_DISPLAY), 0);
  // The address stays the same across refreshes, so a plug-in that kept it from SetScriptSDK reads
  // the new words there.
  EXPECT_EQ(ScriptSdkRecord(), record) << "one record for the process";
}

// The players and the joystick are made by hand in script memory, because the record holds 32-bit
// addresses and ToAddr has to find one for each object.
TEST_F(PluginTest, TheRecordNamesTheMusicPlayersAndTheInputDevicesThemselves) {
  CreateGameEngine();
  // Each read refreshes the record, as a plug-in's read of "SCRIPTSDK" does.
  auto word = [&](uint32_t offset) { return static_cast<Addr>(LoadWord(ScriptSdkRecord() + offset)); };
  EXPECT_EQ(word(TV_SDK_MIDI_OUTPUT), 0u);
  EXPECT_EQ(word(TV_SDK_KEYBOARD), 0u);
  Music().midi = NewInScriptMemory<CMIDIOutput>(std::make_unique<SilentMidiSink>());
  Music().cd = NewInScriptMemory<CCDDA>(nullptr, folder.Path().string());
  CJoyStick* joystick = NewInScriptMemory<CJoyStick>(2);
  Input().joystick1 = joystick;
  EXPECT_EQ(word(TV_SDK_MIDI_OUTPUT), ScriptMemory::ToAddr(Music().midi));
  EXPECT_EQ(word(TV_SDK_CD), ScriptMemory::ToAddr(Music().cd));
  EXPECT_EQ(word(TV_SDK_JOYSTICK), ScriptMemory::ToAddr(joystick));
  // The table's entries reach the players on those addresses only.
  const Addr table = word(TV_SDK_FUNCTIONS);
  // Resolves a table word to a host function and gives it the type of an entry whose one argument
  // is the object's address.
  auto method = [&](uint32_t offset) {
    return reinterpret_cast<int32_t (*)(uint32_t)>(NativeFunctions::Instance().Resolve(LoadWord(table + offset)));
  };
  EXPECT_EQ(method(TV_SDK_MIDI_PLAY)(word(TV_SDK_MIDI_OUTPUT)), 1) << "nothing loaded";
  EXPECT_EQ(method(TV_SDK_CD_SONG_MAX)(word(TV_SDK_CD)), 0) << "no disc open";
  EXPECT_EQ(method(TV_SDK_CD_OPEN)(word(TV_SDK_CD) + 4), 1) << "no player there";
  // Input() and Music() are not part of the fixture, so the objects are deleted and the pointers
  // cleared here; otherwise later tests could meet addresses of freed objects.
  Input().joystick1 = nullptr;
  DeleteInScriptMemory(joystick);
  DeleteInScriptMemory(Music().cd);
  DeleteInScriptMemory(Music().midi);
  Music() = {};
}

// ProbeAdd answers its first word * 100 + the second, so f(3, 40) gives 340, while swapped
// arguments would give 4003.
TEST_F(PluginTest, ScriptLoadedLibrariesAndTheirFunctions) {
  Place("probe_a", "probe_a.so");
  Script("script/gamestart.c", R"(int h;
int f;
void main()
{
  h = LoadLibrary("probe_a.so");
  f = GetFunction(h, "ProbeAdd");
  gameflag[0] = h;
  gameflag[1] = f(3, 40);
  gameflag[2] = GetFunction(h, "Missing");
  gameflag[3] = FreeLibrary(h);
  gameflag[4] = FreeLibrary(h);
  gameflag[5] = LoadLibrary("nothing.so");
  gameflag[6] = LoadLibrary("probe_a.so");
}
)");
  ASSERT_EQ(RunGame(), 0) << folder.Read("CompileError.txt");
  EXPECT_NE(Flag(0), 0);
  EXPECT_EQ(Flag(1), 340) << "two arguments as words 0 and 1";
  EXPECT_EQ(Flag(2), 0);
  EXPECT_EQ(Flag(3), 0);
  EXPECT_EQ(Flag(4), 1) << "the second FreeLibrary";
  EXPECT_EQ(Flag(5), 0);
  EXPECT_NE(Flag(6), 0);
  // The last LoadLibrary in the script is left without a FreeLibrary, so that the engine's
  // destruction has a library to let go.
  EXPECT_NE(LoadedProbe(folder.Path("probe_a.so")), nullptr);
  DestroyGameEngine();
  EXPECT_EQ(LoadedProbe(folder.Path("probe_a.so")), nullptr) << "freed with the engine";
}

// Runs the same script on the interpreter and on the translator, calling ProbeAdd once through the
// import and once through a variable: 102 + 304 = 406.
TEST_F(PluginTest, BothEnginesCallPlugInFunctionsAndFunctionsThroughVariables) {
  Place("probe_a", "probe.so");
  Script("script/gamestart.c", R"(import "probe"
int f;
void main()
{
  f = GetFunction(LoadLibrary("probe.so"), "ProbeAdd");
  gameflag[0] = ProbeAdd(1, 2) + f(3, 4);
}
)");
  for (Engine e : {Engine::Interpreter, Engine::Translator}) {
    // Both engines write the same flag bank. Without the reset the first engine's 406 could pass
    // for the second's.
    StoreWord(GameFlagBank(0), 0);
    CScriptEngine engine(e);
    // These engines do not come from CreateGameEngine, so the record is handed to them here.
    engine.SetSdk(ScriptSdkRecord());
    ASSERT_EQ(engine.LoadScript("script/gamestart.c", false), 0);
    EXPECT_EQ(engine.RunScript(), 0);
    EXPECT_EQ(Flag(0), 102 + 304) << (e == Engine::Interpreter ? "interpreter" : "translator");
  }
}

TEST_F(PluginTest, TheEngineFreesWhatPlugInsMadeThroughTheTable) {
  Place("probe_a", "probe.so");
  Script("script/gamestart.c", R"(import "probe"
void main()
{
  gameflag[0] = ProbeMakeTimer();
  gameflag[1] = ProbeAllocate();
}
)");
  ASSERT_EQ(RunGame(), 0) << folder.Read("CompileError.txt");
  // The addresses are taken out of the flags while the engine lives. SizeOf then answers non-zero
  // for a live block and 0 once it is freed.
  const Addr timer = static_cast<Addr>(Flag(0)), block = static_cast<Addr>(Flag(1));
  EXPECT_NE(ScriptMemory::Instance().SizeOf(timer), 0u);
  EXPECT_NE(ScriptMemory::Instance().SizeOf(block), 0u);
  DestroyGameEngine();
  EXPECT_EQ(ScriptMemory::Instance().SizeOf(timer), 0u);
  EXPECT_EQ(ScriptMemory::Instance().SizeOf(block), 0u);
}

// Runs the example plug-in from script to result. Plane 3 gets a surface so that DrawPlane has
// something to draw, and -1 checks that a number outside the pool is turned down.
TEST_F(PluginTest, TheSdkExampleLoadsAndDraws) {
  StartDisplay();
  Place("example", "example.so");
  Script("script/gamestart.c", R"(import "example"
void main()
{
  CreateSurface(3, 4, 4);
  gameflag[0] = Twice(21);
  gameflag[1] = PlaneCount();
  gameflag[2] = DrawPlane(3, 0, 0);
  gameflag[3] = DrawPlane(-1, 0, 0);
}
)");
  ASSERT_EQ(RunGame(), 0) << folder.Read("CompileError.txt");
  EXPECT_EQ(Flag(0), 42);
  EXPECT_EQ(Flag(1), Settings().planeCount);
  EXPECT_EQ(Flag(2), 0);
  EXPECT_EQ(Flag(3), -1);
}

}  // namespace
}  // namespace tv::test
