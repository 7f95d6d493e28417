/*
 * Exercises the tables that resolve a script's names to native handlers and variable addresses,
 * matching names by exact bytes and length. Built-ins pile up and the first record wins, whereas a
 * variable registered again takes over its old slot. Plugin functions come after the built-ins and
 * are removed by module number, while NativeFunctions turns a record's stub back into its handler.
 */
#include <gtest/gtest.h>

#include "runtime/name_tables.h"

namespace tv {
namespace {

// The tests compare the addresses of these three; distinct results keep their bodies from being
// merged into one.
int32_t First(int32_t*) { return 1; }
int32_t Second(int32_t*) { return 2; }
int32_t Plugin(int32_t*) { return 3; }

TEST(NameTables, FunctionsKeepEveryRecordAndTheFirstWins) {
  NameTables t;
  t.RegisterFunction("Blt", First);
  t.RegisterFunction("Blt", Second);
  EXPECT_EQ(t.builtins().size(), 2u);
  EXPECT_EQ(t.FindFunction("Blt")->handler, First);
  EXPECT_EQ(t.FindFunction("blt"), nullptr) << "names are case-sensitive";
  EXPECT_EQ(t.FindFunction("Bl"), nullptr);
  EXPECT_EQ(t.FindFunction(std::string_view("Blt\0", 4)), nullptr) << "length counts";
}

TEST(NameTables, SharedHandlersShareOneIdentity) {
  NameTables t;
  t.RegisterFunction("StopMIDI", First);
  t.RegisterFunction("PauseMIDI", First);
  EXPECT_EQ(t.FindFunction("StopMIDI")->stub, t.FindFunction("PauseMIDI")->stub);
  EXPECT_EQ(NativeFunctions::Instance().Resolve(t.FindFunction("PauseMIDI")->stub), First);
}

TEST(NameTables, VariablesAreReplacedInPlace) {
  NameTables t;
  t.RegisterVariable("string", 0x1000);
  t.RegisterVariable("gameflag", 0x2000);
  t.RegisterVariable("string", 0x3000);
  ASSERT_EQ(t.variables().size(), 2u);
  EXPECT_EQ(t.variables()[0].name, "string");
  EXPECT_EQ(t.FindVariable("string")->address, 0x3000u);
}

TEST(NameTables, PluginFunctionsComeAfterBuiltinsAndLeaveWithTheirModule) {
  NameTables t;
  t.RegisterFunction("Rand", First);
  t.RegisterPluginFunction("Rand", Plugin, 0);
  t.RegisterPluginFunction("Sprite", Plugin, 1);
  EXPECT_EQ(t.FindFunction("Rand")->handler, First);
  ASSERT_NE(t.FindFunction("Sprite"), nullptr);
  // Kept because the record is gone after the removal; the stub still resolves, since module 0
  // registered the same handler for Rand.
  Addr stub = t.FindFunction("Sprite")->stub;
  t.RemovePluginFunctions([](int module) { return module >= 1; });
  EXPECT_EQ(t.FindFunction("Sprite"), nullptr);
  EXPECT_EQ(t.pluginFunctions().size(), 1u);
  EXPECT_EQ(NativeFunctions::Instance().Resolve(stub), Plugin) << "module 0 still holds the handler";
}

}  // namespace
}  // namespace tv
