/* What the probe plug-in records, as the probe writes it and the tests read
 * it. */
#ifndef TV_TESTS_PROBE_STATE_H
#define TV_TESTS_PROBE_STATE_H

#include <stdint.h>

typedef struct ProbeState {
  char order[32]; /* I S H C F per entry point call, in call order */
  int sdkCalls;
  uint32_t record;
  uint32_t window;
  char directory[260];
  char findPath[260];
  uint32_t keptPlane;
  char hubLog[64];
} ProbeState;

#endif
