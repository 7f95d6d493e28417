/* Libraries that are not plug-ins: one without InquireFunction, and one
 * whose function list lies outside its own memory. */
#include <stdint.h>
#include <stdlib.h>

#include "tamvero_plugin.h"

#ifdef STRAY_LIST
static int32_t Stray(int32_t* w) { return 1; }
TV_EXPORT const TvFunction* InquireFunction(void) {
  TvFunction* list = calloc(2, sizeof *list);
  list[0].name = "Stray";
  list[0].function = Stray;
  return list;
}
#else
TV_EXPORT int32_t NotAPlugin(int32_t* w) { return 0; }
#endif
