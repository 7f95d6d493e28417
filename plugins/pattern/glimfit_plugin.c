/* glimfit: IsGlimfit(text, pattern, outputs...) for scripts. Every address
 * a script hands over is checked with the engine's address entries before
 * it is read or written; without the engine's record nothing can be
 * checked, so IsGlimfit then answers 0 and writes nothing. */
#include <stdlib.h>
#include <string.h>

#include "glimfit_match.h"
#include "tamvero_plugin.h"

enum { PAGE = 4096 };

static uint32_t table;

typedef int32_t (*AddressCheck)(uint32_t address, uint32_t bytes);

static int32_t Check(uint32_t offset, uint32_t address, uint32_t bytes) {
  AddressCheck check = (AddressCheck)TV_PTR(((const uint32_t*)TV_PTR(table))[offset / 4]);
  return check(address, bytes);
}

/* A text whose every byte up to its NUL can be read: checked a page at a time. */
static const char* ReadableText(uint32_t address) {
  uint32_t at = address;
  for (;;) {
    uint32_t room = PAGE - at % PAGE;
    if (!Check(TV_SDK_IS_READABLE, at, room)) {
      /* The text may still end before an unreadable page: go byte by byte. */
      for (; room > 0; --room, ++at) {
        if (!Check(TV_SDK_IS_READABLE, at, 1)) return NULL;
        if (*(const char*)TV_PTR(at) == 0) return (const char*)TV_PTR(address);
      }
      continue;
    }
    if (memchr(TV_PTR(at), 0, room) != NULL) return (const char*)TV_PTR(address);
    if (at + room < at) return NULL;
    at += room;
  }
}

typedef struct Outputs {
  int32_t* words; /* the script's argument words; outputs from word 2 */
} Outputs;

/* The output address of output k, when its argument word can be read. */
static int OutputAddress(const Outputs* o, int index, uint32_t* address) {
  uint32_t at = TV_ADDR(o->words) + 4u * (2u + (uint32_t)index);
  if (!Check(TV_SDK_IS_READABLE, at, 4)) return 0;
  *address = *(const uint32_t*)TV_PTR(at);
  return 1;
}

static int WriteWord(void* context, int index, int32_t value) {
  uint32_t address;
  if (!OutputAddress(context, index, &address) || !Check(TV_SDK_IS_WRITABLE, address, 4)) return 0;
  memcpy(TV_PTR(address), &value, 4);
  return 1;
}

static int WriteText(void* context, int index, const char* bytes, size_t length) {
  uint32_t address;
  if (length >= 0x7fffffff || !OutputAddress(context, index, &address) ||
      !Check(TV_SDK_IS_WRITABLE, address, (uint32_t)length + 1))
    return 0;
  char* out = TV_PTR(address);
  memmove(out, bytes, length);
  out[length] = 0;
  return 1;
}

TV_EXPORT int32_t SetScriptSDK(int32_t* words) {
  uint32_t record = (uint32_t)words[0];
  table = record != 0 ? TV_SDK_WORD(record, TV_SDK_FUNCTIONS) : 0;
  return 0;
}

static int32_t IsGlimfit(int32_t* words) {
  if (table == 0) return 0;
  const char* text = ReadableText((uint32_t)words[0]);
  const char* pattern = ReadableText((uint32_t)words[1]);
  if (text == NULL || pattern == NULL) return 0;
  /* Private copies: an output may be written over either text. */
  char* t = strdup(text);
  char* p = strdup(pattern);
  int32_t r = 0;
  if (t != NULL && p != NULL) {
    Outputs o = {words};
    GlimfitOutputs out = {&o, WriteWord, WriteText};
    r = glimfit_match(t, p, &out);
  }
  free(t);
  free(p);
  return r;
}

static const TvFunction functions[] = {
    {"IsGlimfit", IsGlimfit},
    {0, 0},
};

TV_EXPORT const TvFunction* InquireFunction(void) { return functions; }
