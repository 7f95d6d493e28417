/*
 * Holds one shared output pointer, null until set, without owning it.
 */
#include "sound/audio_output.h"

namespace tv {
namespace {
AudioOutput* gOutput = nullptr;
}

AudioOutput* SharedAudioOutput() { return gOutput; }
void SetSharedAudioOutput(AudioOutput* output) { gOutput = output; }

}  // namespace tv
