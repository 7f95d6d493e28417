/* The matcher of glimfit, apart from the plug-in's entry points so that it
 * can be tested and fuzzed on its own. */
#ifndef GLIMFIT_MATCH_H
#define GLIMFIT_MATCH_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Where the values go: output k is the k-th %c, %d, %f or %s of the
 * pattern. A writer returns 0 when it cannot write the output; matching
 * stops there with 0. */
typedef struct GlimfitOutputs {
  void* context;
  int (*word)(void* context, int index, int32_t value);
  int (*text)(void* context, int index, const char* bytes, size_t length);
} GlimfitOutputs;

enum { GLIMFIT_MISMATCH = 0, GLIMFIT_MATCH = 1, GLIMFIT_BAD_DIRECTIVE = 2 };

/* Both texts end with NUL. */
int32_t glimfit_match(const char* text, const char* pattern, const GlimfitOutputs* out);

#ifdef __cplusplus
}
#endif

#endif
