// The assembly listing "debug_asm.txt": source lines, instructions, storage
// and labels in emission order, as CP932 text with CR LF line ends.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace tv {

class Listing {
 public:
  Listing() = default;
  ~Listing() { Close(); }
  Listing(const Listing&) = delete;
  Listing& operator=(const Listing&) = delete;

  bool Open(std::string_view name);
  void Close();
  bool IsOpen() const { return file_ != nullptr; }

  void SourceLine(std::string_view line);
  // One line of text; the line break is added.
  void Line(std::string_view text);
  void Global(uint32_t address, std::string_view name);
  void String(uint32_t address, std::string_view text);
  void JoinedString(uint32_t address, std::string_view text);
  void LabelDefined(char kind, std::string_view name);
  void LabelReferred(char kind, std::string_view name);

 private:
  std::FILE* file_ = nullptr;
};

// "%.8X": how the listing prints every address and immediate.
std::string Hex8(uint32_t value);

}  // namespace tv
