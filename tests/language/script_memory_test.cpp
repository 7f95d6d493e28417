/*
 * Checks the allocator behind script memory and the table that maps native handlers to
 * script-visible addresses. The tests go through the shared Instance() objects, so state outlives
 * a single test; blocks are freed and stubs retired before a test ends. Page protection is
 * observed through the IsReadable, IsWritable and IsCode queries, not by provoking a fault.
 */
#include <gtest/gtest.h>

#include "language/native_functions.h"
#include "language/script_memory.h"

namespace tv {
namespace {

TEST(ScriptMemory, BlocksLieBelowTwoGiBAndAreZeroed) {
  ScriptMemory& m = ScriptMemory::Instance();
  EXPECT_LE(uint64_t(m.Limit()), 0x80000000ull);
  Addr a = m.Allocate(100);
  ASSERT_NE(a, 0u);
  EXPECT_EQ(a % 16, 0u);
  EXPECT_EQ(m.SizeOf(a), 100u);
  EXPECT_TRUE(m.IsWritable(a, 100));
  // Dirties the block so that the zero read after reallocation proves the span was cleared, not
  // merely untouched.
  std::memset(HostPtr(a), 0xAB, 100);
  m.Free(a);
  Addr b = m.Allocate(100);
  EXPECT_EQ(b, a) << "first fit gives the same span back";
  EXPECT_EQ(static_cast<unsigned char*>(HostPtr(b))[50], 0);
  m.Free(b);
  EXPECT_EQ(m.SizeOf(b), 0u);
}

TEST(ScriptMemory, FreedPagesBecomeInaccessible) {
  ScriptMemory& m = ScriptMemory::Instance();
  Addr big = m.Allocate(3 * ScriptMemory::kPageSize);
  ASSERT_NE(big, 0u);
  // Rounds to the first page boundary above big: with 0x1000-byte pages, 0x10010 gives 0x11000.
  // That page lies wholly inside the three-page block, so no neighbouring allocation can keep it
  // accessible after the free.
  Addr middle = (big + ScriptMemory::kPageSize) & ~(ScriptMemory::kPageSize - 1);
  EXPECT_TRUE(m.IsReadable(middle, 4));
  m.Free(big);
  EXPECT_FALSE(m.IsReadable(middle, 4));
  EXPECT_EQ(m.UseAt(middle), PageUse::Reserved);
}

TEST(ScriptMemory, StacksHaveGuards) {
  ScriptMemory& m = ScriptMemory::Instance();
  Addr s = m.AllocateStack(64 * 4);
  ASSERT_NE(s, 0u);
  EXPECT_EQ(s % ScriptMemory::kPageSize, 0u);
  EXPECT_FALSE(m.IsReadable(s - 4, 4));
  EXPECT_TRUE(m.IsWritable(s, 256));
  Addr above = s + ScriptMemory::kPageSize;
  EXPECT_TRUE(m.IsReadable(above, 16)) << "argument reads past the top stay harmless";
  EXPECT_FALSE(m.IsWritable(above, 4));
  m.Free(s);
}

TEST(ScriptMemory, CodeIsSealedReadAndExecute) {
  ScriptMemory& m = ScriptMemory::Instance();
  Addr c = m.AllocateCode(10);
  ASSERT_NE(c, 0u);
  EXPECT_TRUE(m.IsWritable(c, 10));
  EXPECT_TRUE(m.SealCode(c));
  EXPECT_FALSE(m.IsWritable(c, 10));
  EXPECT_TRUE(m.IsReadable(c, 10));
  EXPECT_TRUE(m.IsCode(c));
  m.Free(c);
  EXPECT_FALSE(m.IsCode(c));
}

TEST(ScriptMemory, StringsAreReadOnlyWhenWhollyReadable) {
  ScriptMemory& m = ScriptMemory::Instance();
  Addr s = m.AllocateStack(ScriptMemory::kPageSize);  // a guard page below
  std::memcpy(HostPtr(s), "abc", 4);
  EXPECT_EQ(m.ReadString(s).value(), "abc");
  // The limit of 2 ends before the terminator at index 3, so no truncated text is returned.
  EXPECT_FALSE(m.ReadString(s, 2).has_value());
  EXPECT_FALSE(m.ReadString(s - 8).has_value());
  EXPECT_FALSE(m.ReadString(0x10).has_value());
  // A text that runs to the end of its page without a terminator.
  Addr page = m.Allocate(ScriptMemory::kPageSize * 2);
  m.Free(s);
  m.Free(page);
}

TEST(NativeFunctions, OneStubPerHandlerAndRetiredStubsResolveToNothing) {
  NativeFunctions& n = NativeFunctions::Instance();
  // The unary plus turns the lambda into a plain function pointer, giving both registrations the
  // same handler address.
  auto h = +[](int32_t*) -> int32_t { return 1; };
  Addr a = n.Register(h);
  Addr b = n.Register(h);
  EXPECT_EQ(a, b);
  EXPECT_EQ(n.Resolve(a), h);
  EXPECT_EQ(n.Resolve(a + 1), nullptr);
  EXPECT_EQ(n.Resolve(12345), nullptr);
  // Registrations are counted: two Register calls need two Retire calls before the address stops
  // resolving.
  n.Retire(a);
  EXPECT_EQ(n.Resolve(a), h) << "still registered once";
  n.Retire(b);
  EXPECT_EQ(n.Resolve(a), nullptr);
}

}  // namespace
}  // namespace tv
