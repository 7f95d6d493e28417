/*
 * Layers a text stream over a binary one, translating line ends in callbacks. The binary stream is
 * the cookie handed to each callback, and closing the outer stream closes it too.
 */
#include "files/text_stream.h"

namespace tv {
namespace {

ssize_t ReadText(void* cookie, char* buffer, size_t size) {
  auto* f = static_cast<std::FILE*>(cookie);
  size_t n = 0;
  while (n < size) {
    int c = getc_unlocked(f);
    if (c == EOF) break;
    if (c == '\r') {
      // Looks one byte past a CR; unless that is LF, the CR stays and the byte is pushed back for
      // the next read.
      int next = getc_unlocked(f);
      if (next == '\n') {
        c = '\n';
      } else if (next != EOF) {
        ungetc(next, f);
      }
    }
    buffer[n++] = static_cast<char>(c);
  }
  // Bytes gathered before an error are delivered first.
  return n == 0 && std::ferror(f) ? -1 : static_cast<ssize_t>(n);
}

ssize_t WriteText(void* cookie, const char* buffer, size_t size) {
  auto* f = static_cast<std::FILE*>(cookie);
  for (size_t i = 0; i < size; ++i) {
    if ((buffer[i] == '\n' && putc_unlocked('\r', f) == EOF) || putc_unlocked(buffer[i], f) == EOF) return -1;
  }
  // The outer stream decides when data leaves; pass it on at once so that a
  // flush of the text stream reaches the file.
  return std::fflush(f) == 0 ? static_cast<ssize_t>(size) : -1;
}

// Positions count the inner file's bytes, CRs included.
int SeekText(void* cookie, off64_t* position, int whence) {
  auto* f = static_cast<std::FILE*>(cookie);
  if (fseeko64(f, *position, whence) != 0) return -1;
  *position = ftello64(f);
  return 0;
}

int CloseText(void* cookie) { return std::fclose(static_cast<std::FILE*>(cookie)); }

}  // namespace

std::FILE* WrapTextStream(std::FILE* binary, const char* mode) {
  static const cookie_io_functions_t kText = {ReadText, WriteText, SeekText, CloseText};
  // On null the caller still owns the open binary stream.
  return fopencookie(binary, mode, kText);
}

}  // namespace tv
