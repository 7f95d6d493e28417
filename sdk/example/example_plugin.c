/* A small script plug-in: `import "example"` gives scripts
 *   Twice(n)          -> 2 n
 *   PlaneCount()      -> the engine's plane count (-1 without the record)
 *   DrawPlane(n, x, y) -> Blt of plane n through the SDK table
 * Build:  cc -shared -fPIC -I<tamvero>/sdk (or -I<prefix>/include/tamvero) example_plugin.c -o example.so
 */
#include <stdint.h>

#include "tamvero_plugin.h"

static uint32_t record; /* the SdkRecord's script address, 0 without one */

TV_EXPORT int32_t SetScriptSDK(int32_t* words) {
  record = (uint32_t)words[0];
  return 0;
}

static int32_t Twice(int32_t* words) { return 2 * words[0]; }

static int32_t PlaneCount(int32_t* words) {
  return record != 0 ? (int32_t)TV_SDK_WORD(record, TV_SDK_PLANE_COUNT) : -1;
}

typedef int32_t (*BltEntry)(uint32_t plane, int32_t x, int32_t y);

static int32_t DrawPlane(int32_t* words) {
  if (record == 0 || words[0] < 0 || (uint32_t)words[0] >= TV_SDK_WORD(record, TV_SDK_PLANE_COUNT)) return -1;
  const uint32_t plane =
      TV_SDK_WORD(record, TV_SDK_PLANE_POOL) + (uint32_t)words[0] * TV_SDK_WORD(record, TV_SDK_PLANE_SIZE);
  return TV_SDK_CALLABLE(BltEntry, record, TV_SDK_BLT)(plane, words[1], words[2]);
}

static const TvFunction functions[] = {
    {"Twice", Twice},
    {"PlaneCount", PlaneCount},
    {"DrawPlane", DrawPlane},
    {0, 0},
};

TV_EXPORT const TvFunction* InquireFunction(void) { return functions; }
