// 256-entry palettes of 8-bit screens and planes. An entry marked explicit
// stands for the system palette's entry of the same index (its red byte
// holds the index), as the static colours of the window system do.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tv {

struct PaletteEntry {
  uint8_t red = 0, green = 0, blue = 0, flags = 0;
  bool operator==(const PaletteEntry&) const = default;
};

// Entry flags, in the values the system's palettes were written with.
constexpr uint8_t kPaletteReserved = 0x01;
constexpr uint8_t kPaletteExplicit = 0x02;
constexpr uint8_t kPaletteNoCollapse = 0x04;

// The range of entries a game may rewrite; the rest are the system's.
constexpr int kFirstGameEntry = 10;
constexpr int kLastGameEntry = 245;

using PaletteTable = std::array<PaletteEntry, 256>;

class Palette {
 public:
  Palette() = default;
  explicit Palette(const PaletteTable& entries) : entries_(entries) {}

  const PaletteTable& Entries() const { return entries_; }
  PaletteEntry& operator[](int i) { return entries_[static_cast<size_t>(i)]; }
  const PaletteEntry& operator[](int i) const { return entries_[static_cast<size_t>(i)]; }
  // Reads or writes `count` entries from `first`; false outside 0..255.
  bool GetEntries(int first, int count, PaletteEntry* out) const;
  bool SetEntries(int first, int count, const PaletteEntry* in);

 private:
  PaletteTable entries_{};
};

// An entry that refers to system entry `index`.
PaletteEntry SystemReference(int index);

// The window system's twenty static colours at 0-9 and 246-255; the entries
// between are black.
const PaletteTable& StaticSystemPalette();

// The colours a palette shows, as 0x00RRGGBB words: explicit entries are
// looked up in `system`.
void ResolvePalette(const PaletteTable& palette, const PaletteTable& system, uint32_t out[256]);

// Index of the entry nearest to an RGB colour among resolved colours
// (0x00RRGGBB); the first of equally near entries wins.
int NearestIndex(const uint32_t resolved[256], uint32_t rgb);

}  // namespace tv
