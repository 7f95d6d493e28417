#include "language/listing.h"

#include "files/paths.h"

namespace tv {
namespace {

// Label kinds: 'g' function, 'l' local, 'n' numbered.
std::string Bracketed(char kind, std::string_view name) {
  std::string s = kind == 'g' ? "<<" : "<";
  s += name;
  s += kind == 'g' ? ">>" : ">";
  return s;
}

}  // namespace

std::string Hex8(uint32_t value) {
  char buffer[9];
  std::snprintf(buffer, sizeof buffer, "%.8X", value);
  return buffer;
}

bool Listing::Open(std::string_view name) {
  Close();
  file_ = OpenSystemFile(name, "wb");
  return file_ != nullptr;
}

void Listing::Close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}

void Listing::Line(std::string_view text) {
  if (file_ == nullptr) return;
  // A line feed inside a text (an escaped \n) breaks the line as text files do.
  for (char c : text) {
    if (c == '\n') std::fputc('\r', file_);
    std::fputc(c, file_);
  }
  std::fputs("\r\n", file_);
}

void Listing::SourceLine(std::string_view line) { Line(std::string("// ").append(line)); }

void Listing::Global(uint32_t address, std::string_view name) {
  Line("(" + Hex8(address) + " : " + std::string(name) + " )");
}

void Listing::String(uint32_t address, std::string_view text) {
  Line("(" + Hex8(address) + " :\" " + std::string(text) + "\")");
}

void Listing::JoinedString(uint32_t address, std::string_view text) {
  Line("(" + Hex8(address) + " : \"" + std::string(text) + "\")");
}

void Listing::LabelDefined(char kind, std::string_view name) { Line("\t" + Bracketed(kind, name) + ":"); }

void Listing::LabelReferred(char kind, std::string_view name) { Line("\t\t\t" + Bracketed(kind, name)); }

}  // namespace tv
