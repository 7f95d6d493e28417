#include "files/lzss.h"

#include <gtest/gtest.h>

#include <random>

namespace tv {
namespace {

std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<uint8_t> out;
  for (int v : values) out.push_back(static_cast<uint8_t>(v));
  return out;
}

std::vector<uint8_t> Expand(const std::vector<uint8_t>& code, uint32_t size, bool* ok = nullptr) {
  std::vector<uint8_t> out(size, 0xEE);
  bool result = LzssExpand(code, out.data(), size);
  if (ok != nullptr) *ok = result;
  return out;
}

TEST(Lzss, FlagBitsMarkLiteralsFromTheLowestBit) {
  EXPECT_EQ(Expand(Bytes({0xFF, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'}), 8), Bytes({'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'}));
  // 0b01: a literal, then a reference to the ring where it went (4078),
  // 3 + 2 bytes long, which overlaps what it writes.
  EXPECT_EQ(Expand(Bytes({0x01, 'x', 0xEE, 0xF2}), 6), Bytes({'x', 'x', 'x', 'x', 'x', 'x'}));
  // Ring positions never written hold zeros.
  EXPECT_EQ(Expand(Bytes({0x00, 0x00, 0x0F}), 18), std::vector<uint8_t>(18, 0));
}

TEST(Lzss, StopsAtTheOutputSizeAndNeverReadsPastTheCode) {
  bool ok = false;
  // The reference would give 18 bytes; only 2 are wanted, the rest of the
  // code is never looked at.
  EXPECT_EQ(Expand(Bytes({0x00, 0x00, 0x0F}), 2, &ok), Bytes({0, 0}));
  EXPECT_TRUE(ok);
  Expand({}, 0, &ok);
  EXPECT_TRUE(ok);
  for (const auto& shortCode : {Bytes({}), Bytes({0xFF}), Bytes({0xFF, 'a'}), Bytes({0x00, 0x00})}) {
    Expand(shortCode, 3, &ok);
    EXPECT_FALSE(ok);
  }
}

TEST(Lzss, CompressedDataExpandsToItself) {
  std::mt19937 random(7);
  std::vector<std::vector<uint8_t>> inputs;
  inputs.push_back({});
  inputs.push_back({42});
  inputs.push_back(std::vector<uint8_t>(10000, 0));  // zeros match the initial ring
  inputs.push_back(std::vector<uint8_t>(10000, 'a'));
  std::vector<uint8_t> text;
  for (int i = 0; i < 2000; ++i) {
    std::string word = "line " + std::to_string(i % 37) + " of the scenario\r\n";
    text.insert(text.end(), word.begin(), word.end());
  }
  inputs.push_back(text);
  std::vector<uint8_t> noise(50000);
  for (auto& b : noise) b = static_cast<uint8_t>(random());
  inputs.push_back(noise);
  // Repeats exactly a ring apart and just beyond it.
  std::vector<uint8_t> far(noise.begin(), noise.begin() + 4096);
  far.insert(far.end(), noise.begin(), noise.begin() + 100);
  far.insert(far.end(), noise.begin() + 1, noise.begin() + 4097);
  inputs.push_back(far);

  for (const auto& input : inputs) {
    std::vector<uint8_t> code = LzssCompress(input);
    bool ok = false;
    EXPECT_EQ(Expand(code, static_cast<uint32_t>(input.size()), &ok), input) << input.size();
    EXPECT_TRUE(ok);
    EXPECT_LE(input.size(), LzssMaxExpandedSize(code.size()));
  }
  EXPECT_LT(LzssCompress(text).size(), text.size() / 4);
  EXPECT_LT(LzssCompress(inputs[2]).size(), inputs[2].size() / 8);  // near the best the code allows
}

}  // namespace
}  // namespace tv
