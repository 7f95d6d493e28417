/*
 * Walks a text and a pattern side by side and hands converted values to the caller's writers.
 * Blanks in the text are skipped before each step. Outputs are written as they are met, so those
 * before a later mismatch stay written. There is no backtracking: %s and %* stop at the first
 * occurrence of the pattern character after them.
 */
#include "glimfit_match.h"

#include <math.h>
#include <stdbool.h>
#include <string.h>

static bool IsBlank(char c) { return c == ' ' || c == '\t'; }
static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
static bool IsLead(unsigned char c) { return (c >= 0x80 && c <= 0x9F) || c >= 0xE0; }
static unsigned char Upper(unsigned char c) { return c >= 'a' && c <= 'z' ? (unsigned char)(c - 'a' + 'A') : c; }

/* The end of what %s or %* takes: the first `until` of the text, or the
 * text's end when the pattern ends there; NULL when `until` never comes. */
static const char* Until(const char* t, char until) {
  if (until == 0) return t + strlen(t);
  return strchr(t, until);
}

/* Truncation toward zero as the machine's conversion does it: values out of
 * range give the lowest word. */
static int32_t Truncate(double v) {
  /* The negated test also catches NaN. The lower bound is one less than INT32_MIN because
     -2147483648.5 still truncates into range. */
  if (!(v > -2147483649.0 && v < 2147483648.0)) return INT32_MIN;
  return (int32_t)v;
}

int32_t glimfit_match(const char* text, const char* pattern, const GlimfitOutputs* out) {
  const char* t = text;
  const char* p = pattern;
  bool exact = false;
  int index = 0;
  for (;;) {
    while (IsBlank(*t)) ++t;
    if (*p == 0) return *t == 0 ? GLIMFIT_MATCH : GLIMFIT_MISMATCH;
    if (*p != '%') {
      unsigned char tc = (unsigned char)*t, pc = (unsigned char)*p;
      if (exact ? tc != pc : Upper(tc) != Upper(pc)) return GLIMFIT_MISMATCH;
      /* The second byte of a two-byte character can equal an ASCII letter, so it is compared
         exactly even when case is ignored. The test for NUL keeps a cut-off character from
         stepping past the end. */
      if (IsLead(tc) && t[1] != 0) {
        if (t[1] != p[1]) return GLIMFIT_MISMATCH;
        t += 2, p += 2;
      } else {
        t += 1, p += 1;
      }
      continue;
    }
    /* A pattern ending in a lone % gives NUL here and reaches the default case, so p never steps
       past the end. */
    const char directive = p[1];
    switch (directive) {
      case '%':
        if (*t != '%') return GLIMFIT_MISMATCH;
        ++t;
        break;
      case 'A':
        exact = true;
        break;
      case 'a':
        exact = false;
        break;
      case '*': {
        const char* end = Until(t, p[2]);
        if (end == NULL) return GLIMFIT_MISMATCH;
        t = end;
        break;
      }
      case 's': {
        const char* end = Until(t, p[2]);
        if (end == NULL) return GLIMFIT_MISMATCH;
        if (!out->text(out->context, index++, t, (size_t)(end - t))) return GLIMFIT_MISMATCH;
        t = end;
        break;
      }
      case 'c':
        if (*t == 0) return GLIMFIT_MISMATCH;
        if (!out->word(out->context, index++, (int32_t)(signed char)*t)) return GLIMFIT_MISMATCH;
        ++t;
        break;
      case 'd': {
        if (!IsDigit(*t) && *t != '-') return GLIMFIT_MISMATCH;
        const bool negative = *t == '-';
        if (negative) ++t;
        uint32_t value = 0;
        /* Unsigned arithmetic wraps without undefined behaviour: 4294967297 gives 1. */
        for (; IsDigit(*t); ++t) value = value * 10u + (uint32_t)(*t - '0');
        if (negative) value = 0u - value;
        if (!out->word(out->context, index++, (int32_t)value)) return GLIMFIT_MISMATCH;
        break;
      }
      case 'f': {
        if (!IsDigit(*t) && *t != '-' && *t != '.') return GLIMFIT_MISMATCH;
        const bool negative = *t == '-';
        if (negative) ++t;
        double value = 0;
        for (; IsDigit(*t); ++t) value = value * 10 + (*t - '0');
        if (*t == '.') {
          ++t;
          double weight = (double)0.1f;
          for (; IsDigit(*t); ++t) {
            value += (*t - '0') * weight;
            weight *= 0.1;
          }
          if (*t == '.') return GLIMFIT_MISMATCH;
        }
        if (negative) value = -value;
        /* The result is fixed point with five decimals: 1.5 gives 150000. From about 21474.84
           upwards it no longer fits and becomes INT32_MIN. */
        if (!out->word(out->context, index++, Truncate(value * 100000))) return GLIMFIT_MISMATCH;
        break;
      }
      default:
        return GLIMFIT_BAD_DIRECTIVE;
    }
    p += 2;
  }
}
