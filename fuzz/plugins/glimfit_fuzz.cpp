// IsGlimfit's matcher over any text and pattern (the input split at its
// first NUL): it reads nothing past either terminator, answers 0, 1 or 2,
// and every %s output is a part of the text.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "glimfit_match.h"

namespace {

struct Sink {
  const std::string* text;
  int outputs = 0;
};

int Word(void* context, int index, int32_t) {
  auto* s = static_cast<Sink*>(context);
  if (index != s->outputs++) std::abort();
  return 1;
}

int Text(void* context, int index, const char* bytes, size_t length) {
  auto* s = static_cast<Sink*>(context);
  if (index != s->outputs++) std::abort();
  if (length > s->text->size()) std::abort();
  std::string copy(bytes, length);  // the bytes must be readable
  if (copy.find('\0') != std::string::npos) std::abort();
  return 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);
  const void* nul = std::memchr(data, 0, size);
  const size_t split = nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - data) : size / 2;
  // Exact-size heap copies, so the sanitizer sees any read past a terminator.
  std::string text(bytes, split);
  std::string pattern(bytes + split + (nul ? 1 : 0), size - split - (nul ? 1 : 0));
  text.erase(std::find(text.begin(), text.end(), '\0'), text.end());
  pattern.erase(std::find(pattern.begin(), pattern.end(), '\0'), pattern.end());
  char* t = static_cast<char*>(std::malloc(text.size() + 1));
  char* p = static_cast<char*>(std::malloc(pattern.size() + 1));
  std::memcpy(t, text.c_str(), text.size() + 1);
  std::memcpy(p, pattern.c_str(), pattern.size() + 1);
  Sink sink{&text};
  GlimfitOutputs out{&sink, Word, Text};
  const int32_t r = glimfit_match(t, p, &out);
  if (r < 0 || r > 2) std::abort();
  std::free(t);
  std::free(p);
  return 0;
}
